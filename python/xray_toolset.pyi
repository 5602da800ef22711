"""X-ray tube spectra, beam quality and a phantom Monte Carlo (type stub of the C++ module).

Units: kV, degrees, mm (of aluminium or copper as named), keV. Spectra are relative, per 0.5 keV
bin, 300 bins from 0.5 to 150 keV, as read-only numpy arrays. A figure the beam does not have is
nan.
"""
from os import PathLike
from typing import Callable, Literal, Mapping, Optional, Sequence, Union

import numpy as np
import numpy.typing as npt

__version__: str

Number = Union[int, float, str]
Path = Union[str, PathLike[str]]
FloatArray = npt.NDArray[np.float64]

class XrayError(ValueError):
    """Base of every failure of this module; reason names the engine's reason ('' for a wrong
    argument), file and line (from 1, 0 when none) the place concerned."""
    reason: str
    file: str
    line: int

class DataFileError(XrayError): ...
class ConditionsError(XrayError): ...
class SpectrumError(XrayError): ...
class MatchingError(XrayError): ...
class OutputFileError(XrayError): ...
class StudyError(XrayError): ...

def shipped_data() -> Optional[str]:
    """The folder of the shipped data files used when no data= is given."""

class Spectrum:
    """A tungsten-anode tube spectrum (Tucker's model), filtered."""
    energies: FloatArray  # keV, 0.5 ... 150.0 (class attribute)
    def __init__(
        self,
        kv: Number = 100,
        target_angle: Number = 12,
        rectification: Literal["constant potential", "three-phase", "single-phase"] = "constant potential",
        inherent_al: Number = 2.5,
        data: Optional[str] = None,
    ) -> None: ...
    def filter(self, material: str, mm: float) -> "Spectrum":
        """'Al' / 'Cu' add to the added filters; else a material file (.mix/.ele)."""
    def hvl(self, absorber: Literal["Al", "Cu"] = "Al") -> float:
        """First half-value layer, mm of the absorber."""
    def second_hvl(self, absorber: Literal["Al", "Cu"] = "Al") -> float:
        """Second half-value layer (50 % to 25 %), mm."""
    def homogeneity(self, absorber: Literal["Al", "Cu"] = "Al") -> float:
        """First HVL / second HVL."""
    def mean_energy(self, weighting: Literal["fluence", "exposure"] = "fluence") -> float:
        """Mean photon energy, keV."""
    def effective_energy(self) -> float:
        """Energy of the mono-energetic beam with the same first HVL in Al, keV."""
    def match_inherent(self, *, hvl_al: Optional[Number] = None, hvl_cu: Optional[Number] = None) -> float:
        """Takes the inherent filtration that gives the measured HVL; returns it in mm Al."""
    def write_exchange(self, path: str = "B_FLUEN.dat", edition: Literal["en", "ja"] = "en") -> None:
        """Writes the exchange file phantomrun reads (the bytes of the window and fluencalc)."""
    def to_csv(self, path: str, quantity: Literal["fluence", "exposure", "energy"] = "fluence") -> None:
        """Writes the spectrum as CSV (the format of fluencalc --csv)."""
    def copy(self) -> "Spectrum": ...
    def __copy__(self) -> "Spectrum": ...
    @property
    def fluence(self) -> FloatArray:
        """Relative photon number per bin (read-only view)."""
    @property
    def exposure(self) -> FloatArray:
        """Relative exposure per bin (read-only view)."""
    @property
    def energy(self) -> FloatArray:
        """Relative energy fluence per bin (read-only view)."""
    @property
    def kv(self) -> float: ...
    @property
    def target_angle(self) -> float: ...
    @property
    def inherent_al(self) -> float: ...
    @property
    def added_al(self) -> float: ...
    @property
    def added_cu(self) -> float: ...
    @property
    def rectification(self) -> str: ...
    @property
    def filters(self) -> list[tuple[str, float]]: ...
    @property
    def data(self) -> str: ...
    @property
    def beam(self) -> str: ...

class Estimate:
    """A figure of a run and its standard error; unpacks as (value, error)."""
    value: float
    error: float
    def __init__(self, value: float, error: float) -> None: ...
    def __iter__(self): ...
    def __float__(self) -> float: ...

class Run:
    """A run's values: maps in keV per history per cell (read-only views), summary figures."""
    summary: dict[str, Estimate]  # mean_film_open, mean_film_lead, lead_to_open, spr_*
    parameters: dict[str, object]
    histories_simulated: int
    wall_seconds: float
    written: str
    film_total: FloatArray  # 200 x 200, rows y, columns x
    film_total_error: FloatArray
    film_primary: FloatArray
    film_primary_error: FloatArray
    film_scattered: FloatArray
    film_scattered_error: FloatArray
    slice_primary: FloatArray  # 100 x 200, rows depth, columns x
    slice_primary_error: FloatArray
    slice_scattered: FloatArray
    slice_scattered_error: FloatArray

class ResultFile:
    """The result file phantomrun writes: raw sums (keV x weight) as written."""
    headers: list[bytes]
    parameters: dict[str, float]
    histories: float
    film: FloatArray  # 200 x 200
    primary: FloatArray  # 100 x 200
    scattered: FloatArray  # 100 x 200

def simulate(
    study: Union[Path, Mapping[str, object]],
    *,
    histories: Optional[float] = None,
    seed: int = 1,
    threads: int = 0,
    progress: Optional[Callable[[int, int], object]] = None,
    result: Optional[Path] = None,
) -> Run:
    """The seeded phantom Monte Carlo in this process, as phantomrun --seed."""

def read_result(path: Path) -> ResultFile: ...
def read_companion(path: Path) -> Run: ...
def merge(parts: Sequence[Path], *, result: Optional[Path] = None) -> Run:
    """Merges the partial files of a split seeded run, as phantomrun merge."""
