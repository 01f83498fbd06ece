# The types of the pursuit module, for editors and type checkers.
from typing import Callable, Dict, Optional, Sequence, Tuple, Union

import os

import numpy

__version__: str
PROGRAMS: Tuple[str, ...]
SETTINGS: Tuple[str, ...]
VARIABLES: Tuple[str, ...]

Number = Union[int, float]

class Result:
    sl1: numpy.float32
    sl2: numpy.float32
    dp: numpy.float32
    iterations: int
    evaluations: int
    stopped: str
    costates: Tuple[numpy.float32, ...]
    transcript: str
    history: numpy.ndarray
    paths: numpy.ndarray
    min_distance: numpy.float32
    t_min_distance: numpy.float32
    x1_end: numpy.float32
    y1_end: numpy.float32
    x2_end: numpy.float32
    y2_end: numpy.float32
    captured: Optional[bool]
    check: Optional["Check"]

class Check:
    verdict: str
    text: str
    sl1: numpy.float32
    sl2: numpy.float32
    gain1: numpy.float32
    gain2: numpy.float32
    costates: Tuple[numpy.float32, ...]
    pursuer: Tuple[numpy.float32, ...]
    evader: Tuple[numpy.float32, ...]
    transcript: str

class Solved:
    found: bool
    text: str
    sl1: numpy.float32
    sl2: numpy.float32
    gain1: numpy.float32
    gain2: numpy.float32
    costates: Tuple[numpy.float32, ...]
    rounds: int
    cycle: Tuple[Tuple[numpy.float32, ...], ...]
    transcript: str

def check(
    program: str,
    at: Optional[Sequence[Number]] = ...,
    tol: Optional[Number] = ...,
    start_turned: bool = ...,
    *,
    rho: Optional[Number] = ...,
    start: Optional[Sequence[Number]] = ...,
    tmax: Optional[Number] = ...,
    dpmin: Optional[Number] = ...,
    nmax: Optional[int] = ...,
    pursuer: Optional[Sequence[Number]] = ...,
    evader: Optional[Sequence[Number]] = ...,
    v1: Optional[Number] = ...,
    v2: Optional[Number] = ...,
    turn: Optional[Number] = ...,
) -> Check: ...

def solve(
    program: str,
    at: Optional[Sequence[Number]] = ...,
    leader: Optional[str] = ...,
    rounds: Optional[int] = ...,
    tol: Optional[Number] = ...,
    start_turned: bool = ...,
    *,
    rho: Optional[Number] = ...,
    start: Optional[Sequence[Number]] = ...,
    tmax: Optional[Number] = ...,
    dpmin: Optional[Number] = ...,
    nmax: Optional[int] = ...,
    pursuer: Optional[Sequence[Number]] = ...,
    evader: Optional[Sequence[Number]] = ...,
    v1: Optional[Number] = ...,
    v2: Optional[Number] = ...,
    turn: Optional[Number] = ...,
) -> Solved: ...

def run(
    program: str,
    jobs: int = ...,
    start_turned: bool = ...,
    capture: Optional[Number] = ...,
    check: bool = ...,
    *,
    rho: Optional[Number] = ...,
    start: Optional[Sequence[Number]] = ...,
    tmax: Optional[Number] = ...,
    dpmin: Optional[Number] = ...,
    nmax: Optional[int] = ...,
    pursuer: Optional[Sequence[Number]] = ...,
    evader: Optional[Sequence[Number]] = ...,
    v1: Optional[Number] = ...,
    v2: Optional[Number] = ...,
    turn: Optional[Number] = ...,
) -> Result: ...

def sweep(
    program: str,
    vary: Dict[str, Tuple[Number, Number, int]],
    jobs: int = ...,
    out: Optional[Union[str, "os.PathLike[str]"]] = ...,
    resume: bool = ...,
    progress: Optional[Callable[[int, int], object]] = ...,
    check: bool = ...,
    continued: bool = ...,
    start_turned: bool = ...,
    capture: Optional[Number] = ...,
    *,
    rho: Optional[Number] = ...,
    start: Optional[Sequence[Number]] = ...,
    tmax: Optional[Number] = ...,
    dpmin: Optional[Number] = ...,
    nmax: Optional[int] = ...,
    pursuer: Optional[Sequence[Number]] = ...,
    evader: Optional[Sequence[Number]] = ...,
    v1: Optional[Number] = ...,
    v2: Optional[Number] = ...,
    turn: Optional[Number] = ...,
) -> Dict[str, numpy.ndarray]: ...
