"""What several sections share: the report being written, the programs and the data files."""

import math
import os
import re
import shutil
import subprocess

import h5py
import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
DATA = os.path.join(ROOT, "data")
REFERENCE = os.path.join(os.path.dirname(HERE), "reference")

# The seeded runs of the report use SEED plus a number of their own, so that they rerun alike
# and are independent of each other (runs with one seed share their histories' random numbers).
SEED = 20261213
# The reference generator: 14-bit entries k = 0 ... 16383, uniforms k / 16384.1.
GENERATOR_MODULUS = 16384
GENERATOR_DIVISOR = 16384.1

# The kinds of check, the parts of the report in this order.
PHYSICS = "physics"
CONSISTENCY = "consistency"
PLAUSIBILITY = "plausibility"


class Report:
    """Collects the Markdown text, the pictures, the checks and the accuracy statements."""

    def __init__(self, out_dir, mode, settings):
        self.out_dir = out_dir
        self.picture_dir = os.path.join(out_dir, "validation")
        os.makedirs(self.picture_dir, exist_ok=True)
        self.mode = mode
        self.settings = settings
        self.section = ""  # the label of the section being written, e.g. "A1"
        self.kind = PHYSICS
        self.parts = {PHYSICS: [], CONSISTENCY: [], PLAUSIBILITY: []}
        self.checks = []  # (section, kind, what, passed, detail)
        self.statements = []  # (section, text)

    def add(self, text):
        self.parts[self.kind].append(text)

    def check(self, what, passed, detail):
        self.checks.append((self.section, self.kind, what, bool(passed), detail))
        return bool(passed)

    def quote(self, text):
        """An accuracy statement a user can quote, from a check of this section."""
        self.statements.append((self.section, text))

    def picture(self, figure, name, alt):
        path = os.path.join(self.picture_dir, name)
        figure.savefig(path, dpi=90)
        plt.close(figure)
        return f"![{alt}](validation/{name})"

    def failed(self):
        return [c for c in self.checks if not c[3]]


def table(header, rows):
    lines = ["| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
    lines += ["| " + " | ".join(str(c) for c in row) + " |" for row in rows]
    return "\n".join(lines) + "\n"


def run(args, cwd, what):
    result = subprocess.run(args, cwd=cwd, capture_output=True, text=True, stdin=subprocess.DEVNULL)
    if result.returncode != 0:
        raise RuntimeError(f"{what} failed ({' '.join(args)}):\n{result.stdout}{result.stderr}")
    return result


def work_folder(tmp, name, files):
    folder = os.path.join(tmp, name)
    os.makedirs(folder, exist_ok=True)
    for f in files:
        shutil.copy(os.path.join(DATA, f), folder)
    return folder


def read_csv(path):
    with open(path) as f:
        header = f.readline().strip().split(",")
        rows = [dict(zip(header, line.strip().split(","))) for line in f if line.strip()]
    return rows


# ---------------------------------------------------------------------------------------------
# fluencalc
# ---------------------------------------------------------------------------------------------

FIGURES = [("matched", r"Matched inherent filtration: (\S+) mm Al"),
           ("hvl1", r"^HVL(?: \([^)]*\))?: (\S+) mm Al"),
           ("hvl1_cu", r"^HVL(?: \([^)]*\))?: (\S+) mm Cu"),
           ("hvl2", r"^Second HVL(?: \([^)]*\))?: (\S+) mm Al"),
           ("h", r"^Homogeneity coefficient(?: \([^)]*\))?(?:, Al)?: (\S+)"),
           ("air_hvl1", r"^Air-kerma HVL[^:]*: (\S+) mm Al"),
           ("air_hvl2", r"^Air-kerma HVL[^:]*: \S+ mm Al, second (\S+) mm Al"),
           ("mean_fluence", r"^Mean photon energy \(fluence-weighted\): (\S+) keV"),
           ("mean_exposure", r"^Mean photon energy \(exposure-weighted\): (\S+) keV")]


def fluencalc(build, folder, *options):
    """Runs fluencalc in `folder`; its labelled figures (nan where it shows -----) and, under
    "warnings", the warning lines of standard error."""
    result = run([os.path.join(build, "bin", "fluencalc"), *options], folder, "fluencalc")
    values = {}
    for key, pattern in FIGURES:
        m = re.search(pattern, result.stdout, re.MULTILINE)
        values[key] = float(m.group(1)) if m and m.group(1) != "-----" else float("nan")
    values["warnings"] = [line for line in result.stderr.splitlines() if ": warning: " in line]
    return values


def spectrum_folder(build, tmp, name, kv):
    folder = work_folder(tmp, name, ["Mus-KV.dat", "Water.mix", "Water.xfs", "PbMus.dat"])
    fluencalc(build, folder, "--kv", str(kv))
    return folder


# ---------------------------------------------------------------------------------------------
# The simulator's data files and runs
# ---------------------------------------------------------------------------------------------


def read_water_mix():
    """Water.mix as the simulator reads it: density and rows of energy (keV) and the coherent,
    incoherent and photoelectric mass coefficients (cm^2/g)."""
    with open(os.path.join(DATA, "Water.mix")) as f:
        lines = f.read().splitlines()
    density = float(lines[1].split()[0])
    count = int(lines[2].split()[0])
    rows = [[float(v) for v in line.split()[:4]] for line in lines[3:3 + count]]
    return density, [(r[0] * 1000.0, r[1], r[2], r[3]) for r in rows]


def water_coefficients(energy):
    """(coherent, incoherent, photoelectric) in cm^2/g at `energy` keV, interpolated log-log
    between the first row above the energy and the one before it, as the transport does."""
    _, rows = read_water_mix()
    i = next(k for k in range(1, len(rows)) if rows[k][0] > energy)
    lo, hi = rows[i - 1], rows[i]
    f = (math.log(energy) - math.log(lo[0])) / (math.log(hi[0]) - math.log(lo[0]))
    return tuple(math.exp((math.log(hi[j]) - math.log(lo[j])) * f + math.log(lo[j]))
                 for j in (1, 2, 3))


def water_scatter_x():
    with open(os.path.join(DATA, "Water.xfs")) as f:
        return [float(line[:10]) for line in f.read().splitlines()[:45]]


def shipped_phantom():
    with open(os.path.join(DATA, "Phantom.dat")) as f:
        values = [float(v.split()[0]) for v in f.read().splitlines()[:4]]
    return dict(lead=values[0], water=values[1], field=values[2], ffd=values[3])


def write_mono_spectrum(folder, energy):
    """B_FLUEN.dat with all photons in the bin of `energy` (keV)."""
    target = int(round(energy / 0.5))
    lines = [f" Mono-energetic {energy:g} keV"] + [" Narrow-beam transmission"] * 8
    lines += [f"{0.5 * i:06.1f}  {1.0 if i == target else 0.0:.5f}" for i in range(1, 301)]
    lines.append("1000")
    with open(os.path.join(folder, "B_FLUEN.dat"), "w", newline="") as f:
        f.write("\r\n".join(lines) + "\r\n")


def write_phantom(folder, lead_mm, water_cm, field_cm, ffd_cm, histories, result):
    with open(os.path.join(folder, "Phantom.dat"), "w", newline="") as f:
        f.write("\r\n".join([f"{lead_mm:g}", f"{water_cm:g}", f"{field_cm:g}", f"{ffd_cm:g}",
                              f"{histories:.6E}", result]) + "\r\n")


def phantomrun(build, folder, histories, result, seed=None):
    """A run of phantomrun in `folder`: seeded on every core, or with the reference generator
    when `seed` is None. Returns its companion file, open."""
    args = [os.path.join(build, "bin", "phantomrun"), "--no-wait", "--histories", str(histories),
            "--result", result]
    if seed is not None:
        args += ["--seed", str(seed)]
    run(args, folder, "phantomrun")
    return h5py.File(os.path.join(folder, os.path.splitext(result)[0] + ".h5"), "r")


def region_mean(mean, error, n, columns=slice(None), rows=slice(None)):
    """Mean per history of the sum over a block of film cells, and its standard error.

    A history reaches the film in one cell at most, so the per-history sum of the block is one
    cell's value or 0: its second moment is the sum of the cells' second moments, which each
    cell's mean m and standard error s give as s^2 (n - 1) + m^2. The error is exact, not that
    of independent cells."""
    m = mean[rows, columns]
    s = error[rows, columns]
    total = m.sum()
    second = (s * s * (n - 1) + m * m).sum()
    return total, math.sqrt(max(second - total * total, 0.0) / (n - 1)), second
