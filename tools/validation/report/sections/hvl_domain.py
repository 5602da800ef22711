"""Where the calculator's HVL equals the air-kerma HVL within 1 %."""

import math
import os

import matplotlib.pyplot as plt
import numpy as np
from scipy import optimize

from ..common import CONSISTENCY, DATA, fluencalc, table, work_folder

TITLE = "The HVL's domain: where it is the air-kerma HVL"
KIND = CONSISTENCY

TOLERANCE = 0.01  # fluencalc warns beyond 1 %
RECTIFICATIONS = ("constant", "three-phase", "single-phase")
HIGHEST_MM = 5.0  # beams with this much aluminium are well inside at every voltage
RESOLUTION_MM = 0.01
FIRST_WEIGHTED_BIN = 11  # 5.5 keV, the first bin of the exposure weighting
# The HVL procedure steps through the absorber by 0.1 mm Al and interpolates the logarithm of the
# transmission between two steps; where the curve bends (soft beams) that is off the continuous
# root by up to about 0.2 %.
STEP_AGREEMENT = 0.003


def outside(build, folder, kv, inherent_mm, rectification):
    values = fluencalc(build, folder, "--kv", str(kv), "--inherent", f"{inherent_mm:.2f}",
                       "--rectification", rectification)
    return any("air-kerma HVL" in w and "mm Al" in w for w in values["warnings"])


def boundary(build, folder, kv, rectification):
    """The least inherent filtration (mm Al, to 0.01 mm) from which on fluencalc's HVL in Al
    lies within 1 % of the air-kerma HVL; 0 when it does already without filtration."""
    if not outside(build, folder, kv, 0.0, rectification):
        return 0.0
    lo, hi = 0.0, HIGHEST_MM
    if outside(build, folder, kv, hi, rectification):
        return float("nan")
    while hi - lo > RESOLUTION_MM * 1.01:
        mid = round(0.5 * (lo + hi) / RESOLUTION_MM) * RESOLUTION_MM
        if outside(build, folder, kv, mid, rectification):
            lo = mid
        else:
            hi = mid
    return hi


def coefficients():
    """Mus-KV.dat: per bin the energy, tungsten, aluminium, copper and the exposure weight."""
    with open(os.path.join(DATA, "Mus-KV.dat")) as f:
        numbers = np.array(f.read().replace(",", " ").split()[:1500], dtype=float)
    return numbers.reshape(300, 5)


def air_kerma_hvl(table_, csv_path):
    """The air-kerma HVL in mm Al of a photon spectrum, by root finding on the continuous
    transmission sum(w exp(-mu t)) / sum(w): independent of the calculator's steps."""
    with open(csv_path) as f:
        rows = [line.strip().split(",") for line in f
                if line.strip() and not line.startswith("#")][1:]
    photons = np.array([float(r[1]) for r in rows])
    bins = np.arange(1, 301)
    use = bins >= FIRST_WEIGHTED_BIN
    w = photons[use] * table_[use, 4] * 0.5 * bins[use]
    mu = table_[use, 2]

    def left(t_cm):
        return float((w * np.exp(-mu * t_cm)).sum() / w.sum()) - 0.5

    return 10.0 * optimize.brentq(left, 0.0, 3.0, xtol=1e-9)


def run(ctx):
    report, build, tmp, settings = ctx.report, ctx.build, ctx.tmp, ctx.settings
    folder = work_folder(tmp, "hvl-domain", ["Mus-KV.dat"])
    table_ = coefficients()
    voltages = settings["domain_kv"]
    rectifications = RECTIFICATIONS if len(voltages) > 3 else RECTIFICATIONS[:1]
    limits = {r: [boundary(build, folder, kv, r) for kv in voltages] for r in rectifications}
    rows, verify_rows = [], []
    for i, kv in enumerate(voltages):
        rows.append([kv] + [f"{limits[r][i]:.2f}" for r in rectifications])
    # The boundary tested with an independent air-kerma HVL: 0.05 mm below it the calculator's
    # HVL differs by more than 1 %, at it by at most 1 % (constant potential).
    for kv, limit in zip(voltages, limits["constant"]):
        if not limit > 0.0:
            continue
        for where, mm in (("below", max(limit - 0.05, 0.0)), ("at", limit)):
            path = f"beam-{kv}-{where}.csv"
            v = fluencalc(build, folder, "--kv", str(kv), "--inherent", f"{mm:.2f}", "--csv", path)
            independent = air_kerma_hvl(table_, os.path.join(folder, path))
            dev = v["hvl1"] / independent - 1.0
            # The HVL is printed to 0.001 mm: at 0.3 mm that is 0.17 % either way.
            slack = 0.0005 / independent
            ok = (abs(dev) <= TOLERANCE + slack) if where == "at" else (abs(dev) > TOLERANCE - slack)
            report.check(f"{kv} kV, {mm:.2f} mm Al ({where} the boundary): the HVL "
                         f"{'within' if where == 'at' else 'beyond'} 1 % of an independent "
                         "air-kerma HVL", ok,
                         f"{v['hvl1']:.3f} against {independent:.4f} mm Al ({100 * dev:+.2f} %)")
            agree = abs(v["air_hvl1"] / independent - 1.0) <= STEP_AGREEMENT
            report.check(f"{kv} kV, {mm:.2f} mm Al: fluencalc's air-kerma HVL equals the "
                         "independent one", agree,
                         f"{v['air_hvl1']:.3f} against {independent:.4f} mm Al")
            verify_rows.append([kv, f"{mm:.2f} ({where})", f"{v['hvl1']:.3f}",
                                f"{v['air_hvl1']:.3f}", f"{independent:.4f}",
                                f"{100 * dev:+.2f} %", "pass" if ok and agree else "FAIL"])

    fig, ax = plt.subplots(figsize=(6.5, 4))
    for r in rectifications:
        ax.plot(voltages, limits[r], "o-", label=r)
    ax.set_xlabel("tube voltage (kV)")
    ax.set_ylabel("least filtration (mm Al) for 1 %")
    ax.set_title("The calculator's HVL is the air-kerma HVL above the line", fontsize=10)
    ax.legend()
    ax.grid(alpha=0.3)
    fig.tight_layout()
    picture = report.picture(fig, "hvl-domain.png", "Domain of the HVL")
    worst = max(v for r in rectifications for v in limits[r] if not math.isnan(v))
    worst_cp = max(limits["constant"])
    report.quote(f"The calculator's HVL equals the air-kerma HVL within 1 % for beams with at least "
                 f"{worst_cp:.2f} mm Al of total filtration at 20-150 kV under constant potential "
                 f"({worst:.2f} mm Al for every rectification), 12 degrees; below that `fluencalc` "
                 "warns (an error with --strict).")
    report.add(f"""**Compared**: the calculator's HVL (exposure weights from 5.5 keV on, but divided by their
sum only from 10.5 keV on, so the bins of 5.5 ... 10 keV keep weights on the spectrum's own
scale) against the air-kerma HVL of the same spectrum (every weight divided by the same sum).
The calculator's value is kept as it is; `fluencalc` prints the air-kerma HVL beside it and
warns on standard error when the two differ by more than {100 * TOLERANCE:g} % (`--strict`: an
error). Below, the least inherent filtration (mm Al, to {RESOLUTION_MM} mm; the tungsten target at
12 degrees, no added filters) from which on `fluencalc` does not warn, found by bisection:

{table(["kV"] + [f"{r} (mm Al)" for r in rectifications], rows)}
{picture}

The boundary tested (constant potential): 0.05 mm Al below it the calculator's HVL must differ by
more than 1 % from an air-kerma HVL computed here independently (root finding on the continuous
transmission of the `--csv` photon spectrum with the coefficients of `Mus-KV.dat`), at it by at
most 1 % (both within the 0.001 mm the HVL is printed to); and `fluencalc`'s own air-kerma HVL
must equal the independent one within {100 * STEP_AGREEMENT:g} % (the procedure's 0.1 mm steps with
logarithmic interpolation against a continuous root).

{table(["kV", "filtration (mm Al)", "calculator HVL", "fluencalc air-kerma HVL",
        "independent air-kerma HVL", "calculator / independent - 1", "result"], verify_rows)}
**For a user**: with {worst_cp:.2f} mm Al or more (constant potential; {worst:.2f} mm Al for any
rectification) the HVL shown is the air-kerma HVL within 1 %; real diagnostic beams have 2.5 mm Al
or more. For lighter filtration read the air-kerma HVL that `fluencalc` prints beside it.
""")
