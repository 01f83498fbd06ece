"""The examples of docs/python.md run as written: each Python block, in a
folder of its own, with what it says it prints."""

import contextlib
import io
import os
import re

import pytest

DOCS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "docs", "python.md")


def blocks():
    with open(DOCS, encoding="utf-8") as f:
        return re.findall(r"```python\n(.*?)```", f.read(), re.S)


@pytest.mark.parametrize("code", blocks(), ids=lambda code: code.splitlines()[-1][:40])
def test_the_example_runs_as_written(code, tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    said = io.StringIO()
    with contextlib.redirect_stdout(said):
        exec(compile(code, DOCS, "exec"), {})
    # A comment "# X" after a print says what it prints.
    for line in code.splitlines():
        if line.startswith("print(") and "  # " in line:
            assert line.split("  # ", 1)[1] in said.getvalue(), line

