"""The costate search of a pursuit-evasion game, from Python.

``run`` searches once, as ``pursuit run PROGRAM ... --no-window --no-pause``
does; ``sweep`` searches every point of a grid of settings, as ``pursuit
sweep`` does, on every core; ``check`` asks whether a point is an
equilibrium and ``solve`` seeks one, as ``pursuit check`` and ``pursuit
solve`` do. The figures are the command line's, bit for
bit: each float is a ``numpy.float32``. Bad settings raise ``ValueError``
with the command line's reason; a run whose costs end not finite raises
``FloatingPointError`` with pursuit run's line, its Result kept.
"""

import os
import tempfile

import numpy

from . import _pursuit

__version__ = _pursuit.version
__all__ = ["run", "sweep", "check", "solve", "Result", "Check", "Solved", "PROGRAMS",
           "SETTINGS"]

# The programs, by their names, from the command line.
PROGRAMS = tuple(_pursuit.programs)

# Every setting of a search, by its keyword: the search's, then the game's,
# from the command line's table.
SETTINGS = tuple(_pursuit.settings)

# The settings a sweep may vary, in the command line's order.
VARIABLES = tuple(_pursuit.variables)

# The settings that take a sequence of numbers, each with its items' names.
_LISTS = dict(_pursuit.setting_lists)


def _kinds(table):
    """What each column of one of pursuit's files ("sweep", with --capture's
    captured and --check's gains; "paths"; "history"; "chase", the chase's
    end of a run) holds, by its name, as the compiled module's
    table says: "count", "word", "number" or "costate"."""
    return dict(_pursuit.columns[table])


def _number(value):
    """A setting's value as the command line reads it: the shortest text that
    gives the same double, so that the float it rounds to is the one the
    command line would take."""
    if isinstance(value, bool):
        raise ValueError("a setting takes a number, not %r" % (value,))
    if isinstance(value, (int, numpy.integer)):
        return str(int(value))
    try:
        return repr(float(value))
    except (TypeError, ValueError):
        raise ValueError("a setting takes a number, not %r" % (value,)) from None


def _settings(settings):
    """The command line's options for the keywords given."""
    args = []
    for name, value in settings.items():
        if name not in SETTINGS:
            raise ValueError("unknown setting %r (the settings: %s)" % (name, ", ".join(SETTINGS)))
        if value is None:
            continue
        if name in _LISTS:
            if isinstance(value, (str, bytes)):
                raise ValueError("%s takes a sequence of numbers, not %r" % (name, value))
            try:
                text = ",".join(_number(v) for v in value)
            except TypeError:
                raise ValueError("%s takes a sequence of numbers, not %r" % (name, value)) from None
        else:
            text = _number(value)
        args += ["--" + name, text]
    return args


def _program(program):
    if not isinstance(program, str):
        raise ValueError("the program is one of %s, not %r" % (", ".join(PROGRAMS), program))
    return program


def _array(found, table):
    """A structured array of the rows the module found of a table, a column
    per name: counts as int64, every other figure a float32."""
    kinds = _kinds(table)
    types = [(n, numpy.int64 if kinds[n] == "count" else numpy.float32)
             for n in found["columns"]]
    return numpy.array([tuple(r) for r in found["rows"]], dtype=types)


class Result:
    """What one search found.

    ``sl1``, ``sl2``: the pursuer's and the evader's costs; ``dp``: the trial
    step at the end; ``iterations``, ``evaluations``; ``stopped``: "step"
    (its step fell below dpmin), "iterations" (it reached nmax) or
    "not-finite" (its costs at the end are not finite numbers);
    ``costates``: the final costates (five for planesweep, six otherwise);
    ``transcript``: the text the command line prints; ``history``: every
    line's figures; ``paths``: every step of the final pair's integration.
    The chase's end, as a sweep's row says it: ``min_distance``, the least
    distance between the players over ``paths``, and ``t_min_distance``, the
    time of its first step; ``x1_end``, ``y1_end``, ``x2_end``, ``y2_end``,
    where each player ended; ``captured``: with capture=R, whether
    min_distance <= R, else None; ``check``: with check=True,
    the Check of the search's end, else None.
    """

    def __init__(self, found):
        self.sl1 = numpy.float32(found["sl1"])
        self.sl2 = numpy.float32(found["sl2"])
        self.dp = numpy.float32(found["dp"])
        self.iterations = int(found["iterations"])
        self.evaluations = int(found["evaluations"])
        self.stopped = found["stopped"]
        self.costates = tuple(numpy.float32(v) for v in found["costates"])
        self.transcript = found["transcript"]
        self.history = _array(found["history"], "history")
        self.paths = _array(found["paths"], "paths")
        for name in _kinds("chase"):  # min_distance ... y2_end, as a sweep's row ends them
            setattr(self, name, numpy.float32(found[name]))
        self.captured = found["captured"]
        self.check = Check(found["check"]) if "check" in found else None

    def __repr__(self):
        return "Result(sl1=%s, sl2=%s, dp=%s, iterations=%d, stopped=%r)" % (
            self.sl1, self.sl2, self.dp, self.iterations, self.stopped)


def _jobs(jobs):
    if isinstance(jobs, bool) or not isinstance(jobs, (int, numpy.integer)) or jobs < 1:
        raise ValueError("jobs takes a whole number of threads, at least 1, not %r" % (jobs,))
    return ["--jobs", str(int(jobs))]


def _start_turned(start_turned):
    if not isinstance(start_turned, bool):
        raise ValueError("start_turned takes True or False, not %r" % (start_turned,))
    return ["--start-turned"] if start_turned else []


def _capture(capture):
    """capture's text for the command line's --capture, or None."""
    return None if capture is None else _number(capture)


def _floats(values):
    return tuple(numpy.float32(v) for v in values)


class Check:
    """What a check found at its point.

    ``verdict``: "equilibrium" (neither player gains more than the tolerance
    of its cost alone: these searches found no gain, which is no proof),
    "not an equilibrium" (a gain found: a proof) or "inconclusive";
    ``text``: the verdict's words as the command line prints them;
    ``costates``: the point judged, in the frame ``start`` takes; ``sl1``,
    ``sl2``: its costs; ``gain1``, ``gain2``: how much lower each player's
    own cost came alone; ``pursuer``, ``evader``: the point where each
    player's answer found its lowest cost (the other's costates held);
    ``transcript``: the lines ``pursuit check`` prints.
    """

    def __init__(self, found):
        self.verdict = found["verdict"]
        self.text = found["text"]
        self.sl1 = numpy.float32(found["sl1"])
        self.sl2 = numpy.float32(found["sl2"])
        self.gain1 = numpy.float32(found["gain1"])
        self.gain2 = numpy.float32(found["gain2"])
        self.costates = _floats(found["costates"])
        self.pursuer = _floats(found["pursuer"])
        self.evader = _floats(found["evader"])
        self.transcript = found["transcript"]

    def __repr__(self):
        return "Check(verdict=%r, gain1=%s, gain2=%s)" % (self.verdict, self.gain1, self.gain2)


class Solved:
    """What a solve found.

    ``found``: whether it ended at an equilibrium; ``text``: its last line's
    words; ``costates``: the point it ended at, in the frame ``start``
    takes; ``sl1``, ``sl2``: its costs; ``gain1``, ``gain2``: the last gains
    alone; ``rounds``: the rounds of answers in turn (0 with a leader);
    ``cycle``: the points the answers cycled through (empty if they did
    not); ``transcript``: the lines ``pursuit solve`` prints.
    """

    def __init__(self, found):
        self.found = bool(found["found"])
        self.text = found["text"]
        self.sl1 = numpy.float32(found["sl1"])
        self.sl2 = numpy.float32(found["sl2"])
        self.gain1 = numpy.float32(found["gain1"])
        self.gain2 = numpy.float32(found["gain2"])
        self.costates = _floats(found["costates"])
        self.rounds = int(found["rounds"])
        self.cycle = tuple(_floats(p) for p in found["cycle"])
        self.transcript = found["transcript"]

    def __repr__(self):
        return "Solved(found=%r, rounds=%d, gain1=%s, gain2=%s)" % (
            self.found, self.rounds, self.gain1, self.gain2)


def _judging(at, tol):
    """The options of check and solve: --at's costates, --tol."""
    args = []
    if at is not None:
        if isinstance(at, (str, bytes)):
            raise ValueError("at takes a sequence of costates, not %r" % (at,))
        try:
            args += ["--at", ",".join(_number(v) for v in at)]
        except TypeError:
            raise ValueError("at takes a sequence of costates, not %r" % (at,)) from None
    if tol is not None:
        args += ["--tol", _number(tol)]
    return args


def check(program, at=None, tol=None, start_turned=False, **settings):
    """Whether a point is an equilibrium, as ``pursuit check`` says: the
    search's end (or the costates ``at``, in the frame ``start`` takes,
    with no search), each player's best answer to the other's costates
    there, within tol (1e-5) of each player's cost. The settings and
    start_turned are run's (with start_turned, at is already turned too).
    Returns a Check; raises ValueError where the command line refuses."""
    return Check(_pursuit.check([_program(program)] + _settings(settings) +
                                _start_turned(start_turned) + _judging(at, tol)))


def solve(program, at=None, leader=None, rounds=None, tol=None, start_turned=False, **settings):
    """An equilibrium sought as ``pursuit solve`` seeks it, from the search's
    end or ``at``: best answers in turn, at most rounds (20) of them, or with
    leader ("pursuer" or "evader") the leader's costates that serve it best
    against the other's best answers. Returns a Solved; raises ValueError
    where the command line refuses."""
    args = [_program(program)] + _settings(settings) + _start_turned(start_turned) + \
        _judging(at, tol)
    if leader is not None:
        args += ["--leader", str(leader)]
    if rounds is not None:
        if isinstance(rounds, bool) or not isinstance(rounds, (int, numpy.integer)):
            raise ValueError("rounds takes a whole number, at least 1, not %r" % (rounds,))
        args += ["--rounds", str(int(rounds))]
    return Solved(_pursuit.solve(args))


def run(program, jobs=1, check=False, start_turned=False, capture=None, **settings):
    """One search of program ("chauffeur", "gridsweep" or "planesweep") with
    the settings given as keywords: rho, start (a sequence of five or six
    costates), tmax, dpmin, nmax, pursuer (x1, y1, theta), evader (x2, y2),
    v1, v2, turn. jobs threads integrate its next candidates at once; the
    result is the same whatever jobs is. start_turned: start's costates are
    already turned by rho, as a Result's costates are, and are taken as they
    are (it needs start), so that the search starts exactly where another
    ended. capture: a distance (finite, above 0) that the Result's captured
    compares min_distance with. check: the check of its end too
    (Result.check), as ``pursuit run ... --check``. Returns a Result; raises ValueError for a
    setting that the command line refuses, with its reason, and
    FloatingPointError, with pursuit run's line and the Result as its
    ``result``, when the search's costs at its end are not finite numbers."""
    found = _pursuit.run([_program(program)] + _settings(settings) + _jobs(jobs) +
                         _start_turned(start_turned) + (["--check"] if check else []),
                         _capture(capture))
    result = Result(found)
    if found["not_finite"] is not None:
        error = FloatingPointError(found["not_finite"])
        error.result = result
        raise error
    return result


def _vary(vary):
    if not isinstance(vary, dict) or not vary:
        raise ValueError("vary takes a dict of settings to (from, to, count)")
    args = []
    for name, grid in vary.items():
        try:
            low, high, count = grid
        except (TypeError, ValueError):
            raise ValueError("vary[%r] takes (from, to, count), not %r" % (name, grid)) from None
        if not isinstance(count, (int, numpy.integer)) or isinstance(count, bool):
            raise ValueError("vary[%r]: the count is a whole number, not %r" % (name, count))
        args += ["--vary", "%s=%s:%s:%d" % (name, _number(low), _number(high), count)]
    return args


def _read_table(path):
    """The columns of a sweep's CSV file, by name, in grid order."""
    with open(path, encoding="utf-8", newline="") as f:
        lines = f.read().split("\r\n")
    names = lines[0].split(",")
    rows = [line.split(",") for line in lines[1:] if line]
    kinds = _kinds("sweep")
    table = {}
    for k, name in enumerate(names):
        column = [row[k] for row in rows]
        if kinds[name] == "word":
            table[name] = numpy.array(column, dtype=str)
        elif kinds[name] == "count":
            table[name] = numpy.array([int(v) for v in column], dtype=numpy.int64)
        else:  # an absent costate (pa2 of planesweep) is not a number
            table[name] = _pursuit.floats(column)
    return table


def sweep(program, vary, jobs=0, out=None, resume=False, progress=None, check=False,
          continued=False, start_turned=False, capture=None, **settings):
    """A search at every point of a grid, as ``pursuit sweep`` runs it.

    vary: {name: (from, to, count)} for each setting varied (see VARIABLES);
    several make a grid, the last varying fastest. jobs: threads (0: every
    core); the figures are the same whatever it is. out: the CSV file to
    write as well (through out + ".partial" while the sweep runs, as the
    command line does); resume: continue out's .partial. progress: called as
    progress(done, points) about ten times a second, and once at the end.
    check: the gains each player's cost would have alone (gain1, gain2).
    continued: each point after the first of a line (the points that differ
    only in the last setting of vary) starts where the point before it ended;
    a column started says which did ("start", "previous", or "turned" for
    the settings' start with start_turned). start_turned: as run's.
    capture: a distance (finite, above 0): a column captured, 1 where
    min_distance is at most it, else 0. A point whose costs end not finite
    raises nothing: its stopped says "not-finite", as in the CSV.

    Returns a dict of NumPy arrays, one per column of the sweep's CSV, in grid
    order (``pandas.DataFrame(table)`` takes it as it is). Ctrl-C stops it
    within a second with KeyboardInterrupt, leaving out's .partial to resume;
    so does an exception from progress."""
    if isinstance(jobs, bool) or not isinstance(jobs, (int, numpy.integer)) or jobs < 0:
        raise ValueError("jobs takes a whole number, 0 for every core, not %r" % (jobs,))
    if progress is not None and not callable(progress):
        raise ValueError("progress takes a function of (done, points)")
    args = [_program(program)] + _vary(vary) + _settings(settings)
    if jobs:
        args += ["--jobs", str(int(jobs))]
    if check:
        args.append("--check")
    if not isinstance(continued, bool):
        raise ValueError("continued takes True or False, not %r" % (continued,))
    if continued:
        args.append("--continue")
    args += _start_turned(start_turned)
    if capture is not None:
        args += ["--capture", _capture(capture)]
    if resume and out is None:
        raise ValueError("resume needs out, the file whose .partial it continues")
    if resume:
        args.append("--resume")
    if out is not None:
        path = os.fspath(out)
        _pursuit.sweep(args + ["--out", path], progress)
        return _read_table(path)
    with tempfile.TemporaryDirectory(prefix="pursuit-sweep-") as folder:
        path = os.path.join(folder, "sweep.csv")
        _pursuit.sweep(args + ["--out", path], progress)
        return _read_table(path)
