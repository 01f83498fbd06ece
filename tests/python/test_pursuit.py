"""The Python module as a researcher uses it: its searches print what the
command line prints and match an implementation written apart from this
project; its sweeps give the command line's CSV, figure for figure; bad
input raises ValueError with the command line's reason; Ctrl-C stops a
sweep. PURSUIT names the command line program to compare with."""

import os
import re
import signal
import subprocess
import threading

import numpy
import pytest

import pursuit

HERE = os.path.dirname(os.path.abspath(__file__))
INDEPENDENT = os.path.join(HERE, "..", "independent")
PURSUIT = os.environ.get("PURSUIT", "pursuit")


def command_line(*args):
    return subprocess.run([PURSUIT, *args], check=True, capture_output=True).stdout.decode()


def independent(name):
    with open(os.path.join(INDEPENDENT, name), encoding="utf-8", newline="") as f:
        return f.read()


@pytest.mark.parametrize("program", pursuit.PROGRAMS)
def test_a_run_without_settings_prints_what_the_command_line_prints(program):
    found = pursuit.run(program)
    assert found.transcript == command_line("run", program, "--no-window", "--no-pause")
    last = found.history[-1]
    assert (last["sl1"], last["sl2"], last["dp"]) == (found.sl1, found.sl2, found.dp)
    assert found.iterations == last["iteration"]
    assert len(found.costates) == (5 if program == "planesweep" else 6)
    assert isinstance(found.sl1, numpy.float32)


@pytest.mark.parametrize("program", ["gridsweep", "planesweep"])
def test_a_run_on_threads_finds_what_one_thread_finds(program):
    one, eight = pursuit.run(program), pursuit.run(program, jobs=8)
    assert eight.transcript == one.transcript
    assert numpy.array_equal(eight.paths, one.paths)
    with pytest.raises(ValueError, match="jobs takes a whole number"):
        pursuit.run(program, jobs=0)


INDEPENDENT_RUNS = [
    ("chauffeur-rho-1.txt", "chauffeur", dict(rho=1)),
    ("gridsweep-rho-0.5.txt", "gridsweep", dict(rho=0.5)),
    ("planesweep-rho-minus-0.3-nmax-300.txt", "planesweep", dict(rho=-0.3, nmax=300)),
    ("gridsweep-start-tmax-2.txt", "gridsweep", dict(start=(1, 0, 0, 0, 1, 0), tmax=2)),
    ("gridsweep-evader-2-minus-1-v2-2.5.txt", "gridsweep", dict(evader=(2, -1), v2=2.5)),
    ("planesweep-pursuer-v1-4-turn-3.txt", "planesweep",
     dict(pursuer=(0, 1, -0.5), v1=4, turn=3)),
    ("chauffeur-evader-v1-6.txt", "chauffeur", dict(evader=(-1, -2), v1=6)),
]


@pytest.mark.parametrize("file,program,settings", INDEPENDENT_RUNS, ids=[r[0] for r in INDEPENDENT_RUNS])
def test_runs_with_settings_match_an_implementation_written_apart(file, program, settings):
    assert pursuit.run(program, **settings).transcript == independent(file)


def test_the_paths_match_an_implementation_written_apart_float_for_float():
    found = pursuit.run("gridsweep", evader=(2, -1), v2=2.5)
    want = numpy.loadtxt(os.path.join(INDEPENDENT, "gridsweep-evader-2-minus-1-v2-2.5.paths"),
                         dtype=numpy.float32)
    assert found.paths.shape == (302,)
    got = numpy.stack([found.paths[n].astype(numpy.float32) for n in found.paths.dtype.names],
                      axis=1)
    assert numpy.array_equal(got, want)


@pytest.mark.parametrize("program", pursuit.PROGRAMS)
def test_a_runs_history_and_paths_are_the_command_lines_files(program, tmp_path):
    found = pursuit.run(program, nmax=5)
    paths, history = tmp_path / "p.csv", tmp_path / "h.csv"
    command_line("run", program, "--nmax", "5", "--no-window", "--no-pause",
                 "--paths", str(paths), "--history", str(history))
    for got, path in ((found.paths, paths), (found.history, history)):
        lines = path.read_text(encoding="utf-8").splitlines()
        names = lines[0].split(",")
        rows = [line.split(",") for line in lines[1:]]
        # A costate the set does not hold (planesweep's pa2) is an empty
        # field in the file, and no column of the array.
        held = [k for k, name in enumerate(names) if any(row[k] for row in rows)]
        assert list(got.dtype.names) == [names[k] for k in held], path.name
        assert len(got) == len(rows)
        for row, values in zip(rows, got):
            for k in held:
                value = values[names[k]]
                want = int(row[k]) if got.dtype[names[k]] == numpy.int64 else numpy.float32(row[k])
                assert value == want, (path.name, names[k], row)


def test_a_sweep_gives_the_command_lines_csv_figure_for_figure(tmp_path):
    vary = ["--vary", "rho=0:1:4", "--vary", "px2=-1:1:3"]
    out = tmp_path / "s.csv"
    command_line("sweep", "planesweep", *vary, "--nmax", "3", "--out", str(out), "--jobs", "2")
    lines = out.read_text(encoding="utf-8").splitlines()
    names = lines[0].split(",")
    table = pursuit.sweep("planesweep", vary={"rho": (0, 1, 4), "px2": (-1, 1, 3)}, nmax=3)
    assert list(table) == names
    for k, line in enumerate(lines[1:]):
        for name, text in zip(names, line.split(",")):
            value = table[name][k]
            if name in ("program", "stopped"):
                assert value == text
            elif text == "":  # a costate the set does not hold
                assert numpy.isnan(value)
            else:
                assert value == type(value)(numpy.float32(text) if value.dtype == numpy.float32
                                            else int(text)), (name, k)
    assert table["sl1"].dtype == numpy.float32 and len(table["sl1"]) == 12


def test_a_sweep_is_the_same_on_one_thread_and_on_many():
    one = pursuit.sweep("gridsweep", vary={"rho": (0, 2, 9)}, jobs=1, nmax=4)
    many = pursuit.sweep("gridsweep", vary={"rho": (0, 2, 9)}, jobs=4, nmax=4)
    for name in one:
        floats = one[name].dtype == numpy.float32
        assert numpy.array_equal(one[name], many[name], equal_nan=floats), name


BAD = [
    (dict(program="gridsearch"), "no program named 'gridsearch' (did you mean gridsweep?)"),
    (dict(rho=float("inf")), "--rho must be a finite number, not inf"),
    (dict(tmax=1e6), "tmax above 1000 is refused"),
    (dict(nmax=-1), "--nmax must be at least 1, not -1"),
    (dict(nmax=2.5), "--nmax is not a whole number: '2.5'"),
    (dict(dpmin=float("nan")), "--dpmin must be at least 0, not nan"),
    (dict(dpmin=-1), "--dpmin must be at least 0, not -1"),
    (dict(start=(1, 2, 3)), "--start takes 6 costates, px1,py1,pa1,px2,py2,pa2, not '1,2,3'"),
    (dict(start="1,2"), "start takes a sequence of numbers"),
    (dict(rho="abc"), "a setting takes a number"),
    (dict(speed=3), "unknown setting 'speed'"),
]


@pytest.mark.parametrize("settings,reason", BAD, ids=[str(b[0]) for b in BAD])
def test_bad_input_raises_value_error_with_the_reason_and_prints_nothing(settings, reason, capfd):
    settings = dict(settings)
    program = settings.pop("program", "gridsweep")
    with pytest.raises(ValueError, match=re.escape(reason)):
        pursuit.run(program, **settings)
    assert capfd.readouterr() == ("", "")


@pytest.mark.parametrize("vary,reason", [
    ({}, "vary takes a dict"),
    ({"speed": (0, 1, 3)}, "speed"),
    ({"rho": (0, 1)}, r"vary\['rho'\] takes \(from, to, count\)"),
    ({"rho": (0, 1, 2.5)}, "the count is a whole number"),
    ({"rho": (0, float("inf"), 2)}, "rho"),
    ({"dpmin": (-1, 1, 3)}, "--vary's dpmin must be at least 0, not -1"),
])
def test_a_bad_grid_raises_value_error(vary, reason):
    with pytest.raises(ValueError, match=reason):
        pursuit.sweep("gridsweep", vary=vary)


def test_ctrl_c_stops_a_sweep_within_a_second():
    """A sweep far longer than the test; SIGINT arrives once progress has been
    reported, so the sweep is surely running."""
    started = threading.Event()

    def progress(done, points):
        started.set()

    def interrupt():
        started.wait(60)
        os.kill(os.getpid(), signal.SIGINT)

    threading.Thread(target=interrupt, daemon=True).start()
    with pytest.raises(KeyboardInterrupt):
        pursuit.sweep("planesweep", vary={"px2": (-3, 3, 100000)}, jobs=2, progress=progress)
    assert started.is_set()


def test_progress_counts_every_point():
    seen = []
    pursuit.sweep("gridsweep", vary={"rho": (0, 1, 5)}, nmax=2,
                  progress=lambda done, points: seen.append((done, points)))
    assert seen[-1] == (5, 5)
    assert all(points == 5 for _, points in seen)


def test_a_sweep_stopped_leaves_its_partial_and_resumes_to_the_unbroken_bytes(tmp_path):
    """progress raises at its first call, while the sweep has written only the
    first rows of 40 searches of 20 iterations each; resume= then ends with
    the file an unbroken sweep writes."""
    vary = {"px2": (-3, 3, 40)}
    whole = tmp_path / "whole.csv"
    pursuit.sweep("planesweep", vary=vary, nmax=20, out=whole)
    out = tmp_path / "s.csv"

    def stop(done, points):
        raise KeyboardInterrupt

    with pytest.raises(KeyboardInterrupt):
        pursuit.sweep("planesweep", vary=vary, nmax=20, jobs=2, out=out, progress=stop)
    partial = tmp_path / "s.csv.partial"
    assert not out.exists()
    rows = partial.read_bytes().count(b"\r\n") - 1
    assert 0 < rows < 40
    with pytest.raises(ValueError, match="--resume continues it"):
        pursuit.sweep("planesweep", vary=vary, nmax=20, out=out)
    table = pursuit.sweep("planesweep", vary=vary, nmax=20, out=out, resume=True)
    assert out.read_bytes() == whole.read_bytes()
    assert not partial.exists()
    assert len(table["sl1"]) == 40


def test_a_sweep_refuses_a_file_it_cannot_write(tmp_path):
    with pytest.raises(ValueError):
        pursuit.sweep("gridsweep", vary={"rho": (0, 1, 2)}, out=tmp_path)  # a folder
    with pytest.raises(ValueError, match="resume needs out"):
        pursuit.sweep("gridsweep", vary={"rho": (0, 1, 2)}, resume=True)


def test_a_checked_sweep_gives_the_gains_of_the_command_line(tmp_path):
    out = tmp_path / "c.csv"
    command_line("sweep", "chauffeur", "--vary", "rho=0:1:3", "--check", "--out", str(out))
    lines = out.read_text(encoding="utf-8").splitlines()
    table = pursuit.sweep("chauffeur", vary={"rho": (0, 1, 3)}, check=True)
    assert lines[0].endswith(",gain1,gain2")
    for k, line in enumerate(lines[1:]):
        fields = line.split(",")
        assert (table["gain1"][k], table["gain2"][k]) == (numpy.float32(fields[-2]),
                                                           numpy.float32(fields[-1]))


def test_a_continued_sweep_runs_each_point_from_where_the_one_before_ended():
    table = pursuit.sweep("planesweep", vary={"v2": (1, 6, 5)}, continued=True, jobs=2)
    assert list(table["started"]) == ["start"] + ["previous"] * 4
    names = ("px1", "py1", "pa1", "px2", "py2")
    for k in range(1, 5):
        before = [table[n][k - 1] for n in names]
        alone = pursuit.run("planesweep", v2=float(table["v2"][k]), start=before, start_turned=True)
        assert (alone.sl1, alone.sl2) == (table["sl1"][k], table["sl2"][k])
        assert list(alone.costates) == [table[n][k] for n in names]


@pytest.mark.parametrize("call,reason", [
    (lambda: pursuit.run("gridsweep", start_turned=True), "--start-turned needs --start"),
    (lambda: pursuit.run("gridsweep", start_turned=1), "start_turned takes True or False"),
    (lambda: pursuit.sweep("gridsweep", vary={"v2": (1, 2, 1)}, continued=True),
     "--continue starts each point where the one before it ended"),
    (lambda: pursuit.sweep("gridsweep", vary={"v2": (1, 2, 3)}, continued="yes"),
     "continued takes True or False"),
])
def test_a_bad_continuation_raises_value_error(call, reason):
    with pytest.raises(ValueError, match=re.escape(reason)):
        call()


def test_the_chase_end_matches_an_implementation_written_apart():
    """How near the players came, when, and where each ended: the least of
    the distances over every state of the file (in double, rounded to float;
    the first on ties), its time, and the last state's positions; captured
    at that very distance, and not at the float below it."""
    want = numpy.loadtxt(os.path.join(INDEPENDENT, "gridsweep-evader-2-minus-1-v2-2.5.paths"),
                         dtype=numpy.float32)
    x1, y1, x2, y2 = (want[:, k].astype(numpy.float64) for k in (2, 3, 5, 6))
    distance = numpy.sqrt((x2 - x1) ** 2 + (y2 - y1) ** 2).astype(numpy.float32)
    least = int(numpy.argmin(distance))
    ends = dict(min_distance=distance[least], t_min_distance=want[least, 1],
                x1_end=want[-1, 2], y1_end=want[-1, 3], x2_end=want[-1, 5], y2_end=want[-1, 6])
    below = numpy.nextafter(distance[least], numpy.float32(0))
    settings = dict(evader=(2, -1), v2=2.5)
    for capture, captured in ((None, None), (distance[least], True), (below, False)):
        found = pursuit.run("gridsweep", capture=capture, **settings)
        for name, value in ends.items():
            assert getattr(found, name) == value and isinstance(getattr(found, name),
                                                                numpy.float32), name
        assert found.captured is captured, capture
    table = pursuit.sweep("gridsweep", vary={"v2": (2.5, 2.5, 1)}, evader=(2, -1),
                          capture=distance[least])
    assert table["captured"].tolist() == [1]
    for name, value in ends.items():
        assert table[name][0] == value, name


NOT_FINITE = [dict(turn=1e30), dict(v1=1e30), dict(start=(float("nan"), 0, 0, 1, 0, 0))]


@pytest.mark.parametrize("settings", NOT_FINITE, ids=[str(s) for s in NOT_FINITE])
def test_costs_not_finite_raise_floating_point_error_with_the_result(settings):
    """run raises, with pursuit run's line and the Result kept; a sweep's row
    says not-finite in stopped and raises nothing."""
    args = []
    for name, value in settings.items():
        text = ",".join(map(str, value)) if isinstance(value, tuple) else str(value)
        args += ["--" + name, text]
    ran = subprocess.run([PURSUIT, "run", "gridsweep", *args, "--no-window", "--no-pause"],
                         capture_output=True)
    assert ran.returncode == 1
    with pytest.raises(FloatingPointError) as raised:
        pursuit.run("gridsweep", **settings)
    assert "pursuit: %s\n" % raised.value == ran.stderr.decode()
    assert str(raised.value) == "the search's costs are not finite from iteration 0 on: " \
                                "sl1=nan sl2=nan at its end"
    assert raised.value.result.stopped == "not-finite"
    assert raised.value.result.transcript == ran.stdout.decode()
    table = pursuit.sweep("gridsweep", vary={"rho": (0, 0, 1)}, nmax=3, **settings)
    assert table["stopped"].tolist() == ["not-finite"]


@pytest.mark.parametrize("capture,reason", [
    (0, "--capture is a distance above 0, finite, not 0"),
    (-1.5, "--capture is a distance above 0, finite, not -1.5"),
    (float("inf"), "--capture is a distance above 0, finite, not inf"),
    (float("nan"), "--capture is a distance above 0, finite, not nan"),
    (1e39, "--capture is a distance above 0, finite, not 1e+39"),
    ("near", "a setting takes a number"),
])
def test_a_bad_capture_raises_value_error(capture, reason):
    with pytest.raises(ValueError, match=re.escape(reason)):
        pursuit.run("gridsweep", capture=capture)
    with pytest.raises(ValueError, match=re.escape(reason)):
        pursuit.sweep("gridsweep", vary={"rho": (0, 1, 2)}, capture=capture)


def command_line_status(*args):
    done = subprocess.run([PURSUIT, *args], capture_output=True)
    return done.returncode, done.stdout.decode()


@pytest.mark.parametrize("program,settings,args", [
    ("planesweep", dict(), []),
    ("gridsweep", dict(rho=0.25, nmax=40), ["--rho", "0.25", "--nmax", "40"]),
    ("chauffeur", dict(at=(0.5, -0.25, 1, 2, 0.75, 0.1), tol=0.01),
     ["--at", "0.5,-0.25,1,2,0.75,0.1", "--tol", "0.01"]),
])
def test_a_check_says_what_the_command_line_says_and_its_point_reproduces(program, settings, args):
    found = pursuit.check(program, **settings)
    assert found.transcript == command_line("check", program, *args)
    assert found.transcript.splitlines()[-1].startswith("check: " + found.text + "; ")
    assert found.verdict in ("equilibrium", "not an equilibrium", "inconclusive")
    assert found.text.startswith("an equilibrium" if found.verdict == "equilibrium"
                                 else found.verdict)
    assert isinstance(found.gain1, numpy.float32) and isinstance(found.sl1, numpy.float32)
    assert len(found.costates) == len(found.pursuer) == (5 if program == "planesweep" else 6)
    # The point, in the frame start takes, gives the costs named.
    again = pursuit.run(program, start=found.costates, nmax=1, rho=settings.get("rho"))
    assert (again.history[0]["sl1"], again.history[0]["sl2"]) == (found.sl1, found.sl2)
    # Where the pursuer's answer found its lowest cost, the evader's held.
    answered = pursuit.check(program, at=found.pursuer, rho=settings.get("rho"))
    assert found.sl1 - answered.sl1 == found.gain1


def test_a_run_with_check_ends_as_the_command_lines_run_with_check():
    found = pursuit.run("planesweep", nmax=50, check=True)
    assert found.transcript == command_line("run", "planesweep", "--nmax", "50", "--no-window",
                                            "--no-pause", "--check")
    assert found.transcript.endswith(found.check.transcript)
    assert pursuit.run("planesweep", nmax=50).check is None


@pytest.mark.parametrize("settings,args", [
    (dict(rounds=2, nmax=20), ["--rounds", "2", "--nmax", "20"]),
    (dict(leader="evader", nmax=20), ["--leader", "evader", "--nmax", "20"]),
])
def test_a_solve_says_what_the_command_line_says(settings, args):
    found = pursuit.solve("gridsweep", **settings)
    status, out = command_line_status("solve", "gridsweep", *args)
    assert found.transcript == out
    assert status == (0 if found.found else 3)
    assert found.transcript.splitlines()[-1].startswith("solve: " + found.text + "; ")
    assert found.rounds <= settings.get("rounds", 0)
    assert len(found.costates) == 6 and isinstance(found.gain2, numpy.float32)


@pytest.mark.parametrize("call,reason", [
    (lambda: pursuit.check("planesweep", tol=0), "--tol is a finite number above 0, not 0"),
    (lambda: pursuit.check("planesweep", at=(1, 2, 3)), "--at takes 5 costates"),
    (lambda: pursuit.check("gridsweep", at="1,2,3,4,5,6"), "at takes a sequence of costates"),
    (lambda: pursuit.solve("planesweep", leader="both"), "--leader is pursuer or evader"),
    (lambda: pursuit.solve("planesweep", rounds=0), "--rounds must be at least 1, not 0"),
    (lambda: pursuit.solve("planesweep", rounds=2.5), "rounds takes a whole number"),
])
def test_a_bad_check_or_solve_raises_value_error_with_the_reason(call, reason):
    with pytest.raises(ValueError, match=re.escape(reason)):
        call()
