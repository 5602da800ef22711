#!/usr/bin/python3
"""The validation report: how close the spectrum model and the Monte Carlo come to physics.

Runs fluencalc, phantomrun and physicscheck from a build folder, writes the report (Markdown with
PNG plots) and exits with status 1 when a check leaves its stated tolerance. Every number in the
report comes from this run; nothing is typed into the document.

    /usr/bin/python3 tools/validation/validate.py --build build --out docs [--mode short|default|long]

--mode short is the quick version CI runs (reduced histories, looser bands), default what
`make validate` runs, long the 10^8-history comparison of the generators (VALIDATE_LONG=1).
Run it with Debian's system Python, which sees python3-numpy, python3-matplotlib and python3-h5py.
"""

import argparse
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile

import h5py
import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DATA = os.path.join(ROOT, "data")

# Histories and samples of each mode. The sampling histograms have 40 bins; the transport runs
# aim at a number of transmitted photons and stop at a cap; the generator comparison and the
# scatter runs use fixed numbers of histories.
MODES = {
    "short": dict(samples=50_000, reference_transport=False, transmitted=300, transport_cap=250_000, compare=200_000,
                  scatter=150_000, min_histories=10_000, chi_p=1e-4, profile_fraction=0.05, summary_z=5.0),
    "default": dict(samples=1_000_000, reference_transport=True, transmitted=4_000, transport_cap=4_000_000,
                    compare=10_000_000, scatter=2_000_000, min_histories=200_000, chi_p=1e-3, profile_fraction=0.02,
                    summary_z=4.0),
}
# The long run: the generators compared at 10^8 histories, everything else as by default.
MODES["long"] = dict(MODES["default"], compare=100_000_000)

# IEC 61267 RQR radiation qualities RQR2 ... RQR10: tube voltage (kV) and first half-value layer
# (mm Al) of the standard beams. These are the comparison's inputs, as the standard lists them.
RQR = [("RQR2", 40, 1.42), ("RQR3", 50, 1.78), ("RQR4", 60, 2.19), ("RQR5", 70, 2.58),
       ("RQR6", 80, 3.01), ("RQR7", 90, 3.48), ("RQR8", 100, 3.97), ("RQR9", 120, 5.00),
       ("RQR10", 150, 6.57)]
FIXED_INHERENT_MM = 2.5  # the calculator's start-up inherent filtration
TYPICAL_TOTAL_MM = (2.5, 5.0)  # total filtration of real diagnostic tubes, mm Al
MATCH_TOLERANCE_MM = 0.01  # matched HVL: three printed decimals and the read-back of 0.001 mm


class Report:
    """Collects the Markdown text, the pictures and the checks of the run."""

    def __init__(self, out_dir, mode):
        self.out_dir = out_dir
        self.picture_dir = os.path.join(out_dir, "validation")
        os.makedirs(self.picture_dir, exist_ok=True)
        self.mode = mode
        self.parts = []
        self.checks = []  # (section, what, passed, detail)

    def add(self, text):
        self.parts.append(text)

    def check(self, section, what, passed, detail):
        self.checks.append((section, what, bool(passed), detail))
        return passed

    def picture(self, figure, name, alt):
        path = os.path.join(self.picture_dir, name)
        figure.savefig(path, dpi=90)
        plt.close(figure)
        return f"![{alt}](validation/{name})"

    def failed(self):
        return [c for c in self.checks if not c[2]]


def table(header, rows):
    lines = ["| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
    lines += ["| " + " | ".join(str(c) for c in row) + " |" for row in rows]
    return "\n".join(lines) + "\n"


def run(args, cwd, what):
    result = subprocess.run(args, cwd=cwd, capture_output=True, text=True, stdin=subprocess.DEVNULL)
    if result.returncode != 0:
        raise RuntimeError(f"{what} failed ({' '.join(args)}):\n{result.stdout}{result.stderr}")
    return result.stdout


def work_folder(tmp, name, files):
    folder = os.path.join(tmp, name)
    os.makedirs(folder, exist_ok=True)
    for f in files:
        shutil.copy(os.path.join(DATA, f), folder)
    return folder


# ---------------------------------------------------------------------------------------------
# 1. Half-value layers against the RQR qualities
# ---------------------------------------------------------------------------------------------


def fluencalc(build, folder, *options):
    out = run([os.path.join(build, "bin", "fluencalc"), *options], folder, "fluencalc")
    values = {}
    # Labels may carry what the figure is weighted by: "HVL (exposure-weighted): 3.010 mm Al".
    weighting = r"(?: \([^)]*\))?"
    for key, pattern in [("matched", r"Matched inherent filtration: (\S+) mm Al"),
                         ("hvl1", rf"^HVL{weighting}: (\S+) mm Al"),
                         ("hvl2", rf"^Second HVL{weighting}: (\S+) mm Al"),
                         ("h", rf"^Homogeneity coefficient{weighting}(?:, Al)?: (\S+)")]:
        m = re.search(pattern, out, re.MULTILINE)
        values[key] = float(m.group(1)) if m and m.group(1) != "-----" else float("nan")
    return values


def section_rqr(report, build, tmp):
    folder = work_folder(tmp, "rqr", ["Mus-KV.dat"])
    rows, kv, rqr_hvl, fixed_hvl, matched = [], [], [], [], []
    for name, voltage, hvl in RQR:
        m = fluencalc(build, folder, "--kv", str(voltage), "--match-al", f"{hvl:.2f}")
        f = fluencalc(build, folder, "--kv", str(voltage), "--inherent", str(FIXED_INHERENT_MM))
        deviation = 100.0 * (f["hvl1"] - hvl) / hvl
        kv.append(voltage)
        rqr_hvl.append(hvl)
        fixed_hvl.append(f["hvl1"])
        matched.append(m["matched"])
        ok = report.check("1", f"{name}: matching reproduces the HVL {hvl:.2f} mm Al",
                          abs(m["hvl1"] - hvl) <= MATCH_TOLERANCE_MM,
                          f"{m['hvl1']:.3f} mm Al")
        plausible = TYPICAL_TOTAL_MM[0] <= m["matched"] <= TYPICAL_TOTAL_MM[1]
        rows.append([name, voltage, f"{hvl:.2f}", f"{m['matched']:.3f}" + ("" if plausible else " (!)"),
                     f"{m['hvl1']:.3f}" + ("" if ok else " FAIL"), f"{m['h']:.3f}",
                     f"{f['hvl1']:.3f}", f"{deviation:+.1f} %", f"{f['h']:.3f}"])

    fig, (a, b) = plt.subplots(1, 2, figsize=(10, 4))
    a.plot(kv, rqr_hvl, "o-", label="RQR (IEC 61267)")
    a.plot(kv, fixed_hvl, "s--", label=f"model, {FIXED_INHERENT_MM} mm Al inherent")
    a.set_xlabel("tube voltage (kV)")
    a.set_ylabel("first HVL (mm Al)")
    a.legend()
    a.grid(alpha=0.3)
    b.plot(kv, matched, "o-", label="inherent filtration found by matching")
    b.axhspan(*TYPICAL_TOTAL_MM, color="green", alpha=0.15, label="typical total filtration")
    b.set_ylim(0, max(max(matched), TYPICAL_TOTAL_MM[1]) + 1)
    b.set_xlabel("tube voltage (kV)")
    b.set_ylabel("mm Al")
    b.legend()
    b.grid(alpha=0.3)
    fig.tight_layout()
    picture = report.picture(fig, "rqr-hvl.png", "First HVL against the RQR qualities")

    deviations = [100.0 * (f - r) / r for f, r in zip(fixed_hvl, rqr_hvl)]
    inside = sum(TYPICAL_TOTAL_MM[0] <= m <= TYPICAL_TOTAL_MM[1] for m in matched)
    softer = all(d < 0 for d in deviations)
    # From the voltage with the smallest shortfall on, does it grow at every step?
    smallest = min(range(len(kv)), key=lambda k: abs(deviations[k]))
    grows = all(abs(deviations[k + 1]) > abs(deviations[k]) for k in range(smallest, len(kv) - 1))
    report.add(f"""## 1. Half-value layers against the RQR qualities

**Compared**: the first half-value layer (HVL) that `fluencalc` computes for a tungsten target at
12 degrees under constant potential against the first HVL of the IEC 61267 RQR qualities
RQR2 ... RQR10. Two ways: (a) matching (`fluencalc --kv V --match-al HVL`) searches the inherent
filtration at which the model gives the RQR HVL; (b) the model with the calculator's start-up
inherent filtration of {FIXED_INHERENT_MM} mm Al (`fluencalc --kv V --inherent {FIXED_INHERENT_MM}`).
The homogeneity coefficient h is the first HVL over the second (from 50 % to 25 % of the air
kerma), as `fluencalc` prints it.

{table(["quality", "kV", "RQR HVL (mm Al)", "matched inherent (mm Al)", "HVL after matching",
        "h after matching", f"HVL with {FIXED_INHERENT_MM} mm", "deviation from RQR",
        f"h with {FIXED_INHERENT_MM} mm"], rows)}
(!) marks a matched filtration outside the range {TYPICAL_TOTAL_MM[0]} ... {TYPICAL_TOTAL_MM[1]} mm Al
typical of real tubes. Check: the HVL after matching equals the RQR value within
{MATCH_TOLERANCE_MM} mm Al.

{picture}

**Result**: matching finds an inherent filtration between {min(matched):.2f} and
{max(matched):.2f} mm Al; {inside} of {len(matched)} qualities lie in the range
{TYPICAL_TOTAL_MM[0]} ... {TYPICAL_TOTAL_MM[1]} mm Al of real tube filtrations. With a fixed
{FIXED_INHERENT_MM} mm Al the model's HVL {"lies below" if softer else "differs from"} the RQR value
at every voltage, by {deviations[0]:+.1f} % at {kv[0]} kV and {deviations[-1]:+.1f} % at {kv[-1]} kV
(largest shortfall {min(deviations):+.1f} %).

**For a user**: {("the model's spectrum is softer than a real beam of the same nominal filtration, and its softness " + (f"grows with the tube voltage: the shortfall is smallest at {kv[smallest]} kV ({deviations[smallest]:+.1f} %) and grows at every step above to {deviations[-1]:+.1f} % at {kv[-1]} kV." if grows else "changes with the tube voltage as tabulated.")) if softer else "the model's HVL differs from the RQR values as tabulated above."}
The model has no tube ageing, no anode roughness and no window of its own: the inherent
filtration is the one free parameter that absorbs all of that. Do not take a nominal filtration
as it stands; match the measured HVL of your tube (the calculator's "Matching to", or
`fluencalc --match-al`), which reproduces the HVL by construction and gives a plausible inherent
filtration.
""")


# ---------------------------------------------------------------------------------------------
# 2. Data against reference tables
# ---------------------------------------------------------------------------------------------


def read_csv(path):
    with open(path) as f:
        header = f.readline().strip().split(",")
        rows = [dict(zip(header, line.strip().split(","))) for line in f if line.strip()]
    return rows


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


def section_data(report, build, tmp):
    folder = os.path.join(tmp, "data")
    os.makedirs(folder, exist_ok=True)
    run([os.path.join(build, "bin", "physicscheck"), "data", "--out", folder], folder,
        "physicscheck data")
    rows = read_csv(os.path.join(folder, "data-deviation.csv"))
    series = {}
    for r in rows:
        key = (r["quantity"], r["file"])
        deviation = float(r["shipped"]) / float(r["reference"]) - 1.0
        series.setdefault(key, []).append((float(r["energy_keV"]), deviation,
                                           float(r["tolerance"])))
    fig, ax = plt.subplots(figsize=(9, 4.5))
    summary = []
    for (quantity, file), points in series.items():
        e = [p[0] for p in points]
        d = [100.0 * p[1] for p in points]
        tolerance = points[0][2]
        worst = max(points, key=lambda p: abs(p[1]))
        ax.plot(e, d, "o-", label=f"{quantity} ({file})", markersize=4)
        ok = report.check("2", f"{quantity} in {file} within {100 * tolerance:.0f} % of NIST",
                          all(abs(p[1]) <= p[2] for p in points),
                          f"largest {100 * worst[1]:+.2f} % at {worst[0]:g} keV")
        summary.append([quantity, file, len(points), f"{min(e):g} ... {max(e):g}",
                        f"{100 * worst[1]:+.2f} % at {worst[0]:g} keV",
                        f"{100 * tolerance:.0f} %", "pass" if ok else "FAIL"])
    data_failed = [r for r in summary if r[-1] != "pass"]
    data_result = (
        "the coefficients behind the spectra, the HVLs and the simulation agree with the reference "
        f"tables within {max(abs(float(r[4].split()[0])) for r in summary):.2f} % at every reference "
        "point: at the level of the differences between cross-section databases, far below the "
        "model's own limits shown in section 1." if not data_failed else
        "the files marked FAIL differ from the reference tables beyond their tolerance.")
    ax.axhspan(-1, 1, color="grey", alpha=0.15, label="1 % band")
    ax.set_xscale("log")
    ax.set_xlim(9, 165)
    ax.set_xlabel("photon energy (keV)")
    ax.set_ylabel("shipped / NIST - 1 (%)")
    ax.legend(fontsize=7, ncol=2)
    ax.grid(alpha=0.3, which="both")
    fig.tight_layout()
    picture = report.picture(fig, "data-deviation.png", "Shipped coefficients against NIST")
    report.add(f"""## 2. Data against reference tables

**Compared**: the shipped attenuation coefficients (`Mus-KV.dat`: tungsten, aluminium, copper;
`PbMus.dat`: lead; the totals of `Water.mix`, `Al.ele` and `Pb.ele`, interpolated log-log as the
programs do) and the mass energy-absorption coefficient of air (`Mus-KV.dat`) against the NIST
reference values (Hubbell and Seltzer, NISTIR 5632) that the data tests hold
(`data/tests/nist_reference.h`). The reference values start at 10 keV, so the comparison covers
10 ... 150 keV; below 10 keV the files hold the database values without a reference point here.

{table(["quantity", "file", "points", "keV", "largest deviation", "tolerance", "result"], summary)}
{picture}

**For a user**: {data_result}
""")


# ---------------------------------------------------------------------------------------------
# 3. Sampling against the analytic distributions
# ---------------------------------------------------------------------------------------------


def section_sampling(report, build, tmp, settings):
    folder = os.path.join(tmp, "sampling")
    os.makedirs(folder, exist_ok=True)
    run([os.path.join(build, "bin", "physicscheck"), "sampling", "--xfs",
         os.path.join(DATA, "Water.xfs"), "--samples", str(settings["samples"]), "--out", folder],
        folder, "physicscheck sampling")
    summary = read_csv(os.path.join(folder, "sampling-summary.csv"))
    bins = read_csv(os.path.join(folder, "sampling-bins.csv"))
    p_limit = settings["chi_p"]
    rows = []
    for s in summary:
        label = (f"{s['interaction']} {'water' if s['table'] == 'water' else 'unit'} "
                 f"{float(s['energy_keV']):g} keV {s['generator']}")
        p = float(s["p"])
        if s["generator"] == "philox":
            report.check("3", f"{label}: chi-square p >= {p_limit:g}", p >= p_limit,
                         f"chi2 {float(s['chi2']):.1f} / {s['dof']} dof, p {p:.3g}")
        free = "—"
        if s["table"] == "unit":
            free = f"{float(s['chi2_free']):.1f} (p {float(s['p_free']):.2g})"
        rows.append([s["interaction"], "S = 1" if s["interaction"] == "incoherent" and s["table"] == "unit"
                     else "F = 1" if s["table"] == "unit" else "water", f"{float(s['energy_keV']):g}",
                     s["generator"], s["samples"], f"{float(s['chi2']):.1f}", s["dof"], f"{p:.3g}",
                     free])

    pictures = []
    for interaction in ("incoherent", "coherent"):
        fig, axes = plt.subplots(2, 3, figsize=(12, 6.5))
        for row, tab in enumerate(("unit", "water")):
            for col, energy in enumerate(("20", "60", "150")):
                ax = axes[row][col]
                for generator, style in (("philox", "o"), ("reference", "x")):
                    sel = [b for b in bins if b["interaction"] == interaction and b["table"] == tab
                           and b["energy_keV"] == energy and b["generator"] == generator]
                    lo = np.degrees(np.arccos([float(b["cos_high"]) for b in sel]))
                    hi = np.degrees(np.arccos([float(b["cos_low"]) for b in sel]))
                    width = hi - lo
                    n = np.array([float(b["observed"]) for b in sel])
                    total = n.sum()
                    centre = 0.5 * (lo + hi)
                    ax.errorbar(centre, n / total / width, yerr=np.sqrt(n) / total / width,
                                fmt=style, markersize=3, label=f"sampled ({generator})")
                    if generator == "philox":
                        expected = np.array([float(b["expected"]) for b in sel]) / width
                        freep = np.array([float(b["free"]) for b in sel]) / width
                        ax.stairs(expected[::-1], np.append(lo[::-1], hi[0]), color="black",
                                  label="expected from the table")
                        ax.stairs(freep[::-1], np.append(lo[::-1], hi[0]), color="red",
                                  linestyle="--",
                                  label="Klein-Nishina" if interaction == "incoherent" else "Thomson")
                ax.set_title(f"{interaction}, {'S = 1' if interaction == 'incoherent' and tab == 'unit' else 'F = 1' if tab == 'unit' else 'water'}, {energy} keV",
                             fontsize=9)
                ax.set_xlabel("scattering angle (degrees)", fontsize=8)
                ax.set_ylabel("probability per degree", fontsize=8)
                if interaction == "coherent" and tab == "water":
                    ax.set_xscale("log")
                ax.tick_params(labelsize=7)
                if row == 0 and col == 0:
                    ax.legend(fontsize=6)
        fig.tight_layout()
        pictures.append(report.picture(fig, f"sampling-{interaction}.png",
                                       f"Sampled {interaction} angles"))

    philox_bad = [s for s in summary if s["generator"] == "philox" and float(s["p"]) < p_limit]
    unit_incoherent = [s for s in summary if s["interaction"] == "incoherent"
                       and s["table"] == "unit" and s["generator"] == "philox"]
    sampling_result = (
        ("driven by the Philox generator, the samplers reproduce the distributions their tables "
         "define in every case. ") if not philox_bad else
        ("driven by the Philox generator, the samplers leave the band in " + ", ".join(
            f"{s['interaction']} {s['table']} at {float(s['energy_keV']):g} keV" for s in philox_bad)
         + ". "))
    sampling_result += ("With S = 1 the incoherent sampler follows Klein-Nishina."
                        if all(float(s["p_free"]) >= p_limit for s in unit_incoherent) else
                        "With S = 1 the incoherent sampler does not follow Klein-Nishina.")
    reference_bad = [s for s in summary if s["generator"] == "reference" and float(s["p"]) < p_limit]
    reference_text = ("every histogram of the reference generator passes as well"
                      if not reference_bad else
                      "the reference generator leaves the band in " + ", ".join(
                          f"{s['interaction']} {'unit' if s['table'] == 'unit' else 'water'} at "
                          f"{float(s['energy_keV']):g} keV (chi-square {float(s['chi2']):.0f})"
                          for s in reference_bad))
    coherent_unit = [s for s in summary if s["interaction"] == "coherent" and s["table"] == "unit"
                     and s["generator"] == "philox"]
    sawtooth = max(abs(float(b["expected"]) / float(b["free"]) - 1.0) for b in bins
                   if b["interaction"] == "coherent" and b["table"] == "unit"
                   and b["generator"] == "philox")
    # With F = 1 the cumulative table rises as the sum of (x_i - x_(i-1)) x_i; the part of it
    # below x = E / hc is all the sampler can use at energy E.
    x = water_scatter_x()
    steps = np.cumsum([0.0, 0.0] + [(x[i] - x[i - 1]) * x[i] for i in range(2, len(x))])
    usable = float(np.interp(20.0 / 12.4, x, steps / steps[-1]))
    shares = [water_coefficients(e) for e in (20.0, 60.0, 150.0)]
    coherent_share = [c[0] / sum(c) for c in shares]
    report.add(f"""## 3. Sampling against the analytic distributions

**Compared**: histograms of the scattering angle that the simulator's samplers
(`simulator/scattering.h`) produce for a photon of 20, 60 and 150 keV, {int(summary[0]['samples']):,}
samples each, against the distribution that the data define, in 40 bins of equal expected
probability; Pearson's chi-square with 39 degrees of freedom and its p-value. The samplers are
driven by the Philox generator of seeded runs and, for comparison, by the reference generator
(14 bits). Four kinds:

- *incoherent, S = 1*: the scattering function set to 1, so the sampler must follow
  Klein-Nishina;
- *incoherent, water*: the shipped S(x) of water, expected Klein-Nishina times S(x)/S_max with
  S linear between the table's rows (no thinning from x = 10 per Angstrom on);
- *coherent, F = 1*: the form factor set to 1; the expected distribution is the one the
  cumulative table implies, and the Thomson law is shown beside it;
- *coherent, water*: the shipped F(x) of water through the same cumulative table.

Check: for the Philox generator every p-value is at least {p_limit:g}. The column "against the
free law" gives the chi-square against pure Klein-Nishina or Thomson with the same bins.

{table(["interaction", "table", "keV", "generator", "samples", "chi-square", "dof", "p",
        "against the free law"], rows)}
{pictures[0]}

{pictures[1]}

**Result**: {sampling_result} The shipped S(x) of water suppresses forward
incoherent scattering most at low energy (chi-square against Klein-Nishina
{", ".join(f"{float(s['chi2_free']):.0f}" for s in summary if s['interaction'] == 'incoherent' and s['table'] == 'water' and s['generator'] == 'philox')}
at 20, 60, 150 keV). With F = 1 the coherent sampler does not follow Thomson exactly
(chi-square {", ".join(f"{float(s['chi2_free']):.0f}" for s in coherent_unit)}): the cumulative
table weighs each interval by F(x)^2 x at its upper end and samples x uniformly inside it, so
the density in x steps up at every row instead of rising as x: a sawtooth around the Thomson
curve as wide as the rows' relative spacing, which moves the probability of single bins here by
up to {100 * sawtooth:.1f} % (visible in the F = 1 panels). As for the generators,
{reference_text}. With F = 1 only the part of the cumulative table below x = E / hc can be used:
at 20 keV that is {100 * usable:.2f} % of its range, so the 14-bit generator reaches only about
{usable * 16384:.0f} distinct momentum transfers there and its angles fall on a coarse grid. With
the real form factor of water the momentum transfers that matter lie at the start of the table
and the whole range is used.

**For a user**: {"incoherent angles and energies are sampled correctly." if not philox_bad else "a sampler fails the cases listed above: its angular distribution is wrong there."} Coherent angles follow the
form-factor table to the resolution of its rows; the sawtooth is a property of the table's
construction, and coherent scattering is a small share of the interactions in water
({100 * coherent_share[0]:.1f} %, {100 * coherent_share[1]:.1f} % and {100 * coherent_share[2]:.1f} % of
the total coefficient at 20, 60 and 150 keV in `Water.mix`), mostly through small angles, so its
effect on the film and slice maps is small.
""")


# ---------------------------------------------------------------------------------------------
# 4. Transport against closed forms
# ---------------------------------------------------------------------------------------------

# The seeded runs of the report use SEED plus the number of the run, so that they rerun alike and
# are independent of each other (runs with one seed share their histories' random numbers).
SEED = 20261213
# The reference generator: 14-bit entries k = 0 ... 16383, uniforms k / 16384.1.
GENERATOR_MODULUS = 16384
GENERATOR_DIVISOR = 16384.1
NARROW_FIELD_CM = 1.0  # at the film, 100 cm from the focus: paths within 1.3e-5 of the slab's
NARROW_FFD_CM = 100.0  # thickness, far below the statistical errors
MONO_ENERGIES = (30.0, 60.0, 100.0)
WATER_CM = (1.0, 2.0, 5.0, 10.0, 20.0, 30.0)
LEAD_MM = (0.1, 0.5, 1.0)
LEAD_WATER_CM = 1.0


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
    when `seed` is None."""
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
    cell's mean m and standard error s give as s^2 (n - 1) + m^2."""
    m = mean[rows, columns]
    s = error[rows, columns]
    total = m.sum()
    second = (s * s * (n - 1) + m * m).sum()
    return total, math.sqrt(max(second - total * total, 0.0) / (n - 1)), second


def lead_coefficient(energy):
    """Lead's linear coefficient (1/cm) in the row of `energy` in PbMus.dat."""
    with open(os.path.join(DATA, "PbMus.dat")) as f:
        line = f.read().splitlines()[int(round(energy / 0.5)) - 1]
    return float(line[5:16])


def transport_histories(expected, settings):
    return int(min(settings["transport_cap"],
                   max(settings["min_histories"], math.ceil(settings["transmitted"] / expected))))


def section_transport(report, build, tmp, settings):
    density, _ = read_water_mix()
    rows, lead_rows, points = [], [], {}
    for energy in MONO_ENERGIES:
        mu = density * sum(water_coefficients(energy))
        for thickness in WATER_CM:
            folder = os.path.join(tmp, f"transport-{energy:g}-{thickness:g}")
            os.makedirs(folder, exist_ok=True)
            for f in ("Water.mix", "Water.xfs", "PbMus.dat"):
                shutil.copy(os.path.join(DATA, f), folder)
            write_mono_spectrum(folder, energy)
            expected = math.exp(-mu * thickness)
            histories = transport_histories(expected, settings)
            write_phantom(folder, 0.0, thickness, NARROW_FIELD_CM, NARROW_FFD_CM, histories,
                          "Mono.dat")
            found = {}
            for seeded in (True, False) if settings["reference_transport"] else (True,):
                seed = SEED + len(rows) if seeded else None
                with phantomrun(build, folder, histories, "Seeded.dat" if seeded else "Reference.dat",
                                seed) as h5:
                    n = int(h5.attrs["histories_simulated"])
                    p, error, _ = region_mean(h5["film/primary"][:], h5["film/primary_error"][:], n)
                    found[seeded] = (p / energy, error / energy, n)
            p, error, n = found[True]
            z = (p - expected) / error if error > 0 else float("inf")
            label = f"{energy:g} keV, {thickness:g} cm water"
            ok = report.check("4", f"{label}: primary transmission within 3 standard errors",
                              abs(z) <= 3.0, f"{p:.4g} +- {error:.2g} against {expected:.4g}, z = {z:+.2f}")
            pr, er, _ = found.get(False, (float("nan"), 0.0, 0))
            # The reference generator's uniforms are k / 16384.1 with k = 1 ... 16383 (an exact
            # 0 is redrawn): a free path reaches mu t mean free paths for the k up to
            # 16384.1 exp(-mu t).
            discrete = math.floor(GENERATOR_DIVISOR * expected) / (GENERATOR_MODULUS - 1)
            rows.append([f"{energy:g}", f"{thickness:g}", f"{mu * thickness:.2f}", f"{n:,}",
                         f"{expected:.4e}", f"{p:.4e} ± {error:.1e}", f"{z:+.2f}",
                         "pass" if ok else "FAIL",
                         f"{pr:.4e} ± {er:.1e}" if False in found else "not run", f"{discrete:.4e}",
                         f"{(pr - discrete) / er:+.2f}" if er > 0 else "—"])
            points.setdefault(energy, []).append((thickness, expected, p, error, pr, er))

        mu_lead = lead_coefficient(energy)
        for lead in LEAD_MM:
            folder = os.path.join(tmp, f"lead-{energy:g}-{lead:g}")
            os.makedirs(folder, exist_ok=True)
            for f in ("Water.mix", "Water.xfs", "PbMus.dat"):
                shutil.copy(os.path.join(DATA, f), folder)
            write_mono_spectrum(folder, energy)
            histories = transport_histories(1.0, settings) * 10
            write_phantom(folder, lead, LEAD_WATER_CM, NARROW_FIELD_CM, NARROW_FFD_CM, histories,
                          "Lead.dat")
            with phantomrun(build, folder, histories, "Lead.dat", SEED + 100 + len(lead_rows)) as h5:
                n = int(h5.attrs["histories_simulated"])
                mean, err = h5["film/primary"][:], h5["film/primary_error"][:]
                half = mean.shape[1] // 2  # cells from x = 20 cm on lie under the lead
                o, _, o2 = region_mean(mean, err, n, columns=slice(0, half))
                lm, _, l2 = region_mean(mean, err, n, columns=slice(half, None))
            # Per history the two halves exclude each other: the means' covariance is -O L / n
            # up to the factor n / (n - 1).
            var_o = (o2 - o * o) / (n - 1)
            var_l = (l2 - lm * lm) / (n - 1)
            ratio = lm / o
            error = ratio * math.sqrt(var_l / lm ** 2 + var_o / o ** 2 + 2.0 / (n - 1))
            expected = math.exp(-mu_lead * lead * 0.1)
            z = (ratio - expected) / error
            label = f"{energy:g} keV, {lead:g} mm lead"
            ok = report.check("4", f"{label}: transmission within 3 standard errors", abs(z) <= 3.0,
                              f"{ratio:.4g} +- {error:.2g} against {expected:.4g}, z = {z:+.2f}")
            lead_rows.append([f"{energy:g}", f"{lead:g}", f"{mu_lead:.4g}", f"{n:,}",
                              f"{expected:.4e}", f"{ratio:.4e} ± {error:.1e}", f"{z:+.2f}",
                              "pass" if ok else "FAIL"])

    fig, (a, b) = plt.subplots(1, 2, figsize=(11, 4.2))
    for energy, pts in points.items():
        t = np.array([q[0] for q in pts])
        line, = a.plot(t, [q[1] for q in pts], "-", label=f"exp(-mu t), {energy:g} keV")
        a.errorbar(t, [q[2] for q in pts], yerr=[q[3] for q in pts], fmt="o",
                   color=line.get_color(), markersize=4, label=f"Monte Carlo, {energy:g} keV")
        b.errorbar(t, [(q[2] - q[1]) / q[3] for q in pts], fmt="o-", color=line.get_color(),
                   markersize=4, label=f"{energy:g} keV")
    a.set_yscale("log")
    a.set_xlabel("water thickness (cm)")
    a.set_ylabel("primary transmission")
    a.legend(fontsize=7)
    a.grid(alpha=0.3, which="both")
    b.axhspan(-3, 3, color="green", alpha=0.12, label="pass band, 3 standard errors")
    b.set_xlabel("water thickness (cm)")
    b.set_ylabel("(Monte Carlo - exp(-mu t)) / standard error")
    b.legend(fontsize=7)
    b.grid(alpha=0.3)
    fig.tight_layout()
    picture = report.picture(fig, "transport-water.png", "Narrow-beam transmission through water")

    bad = [r for r in rows + lead_rows if r[7] != "pass"]
    transport_result = (
        f"the seeded transport reproduces exp(-mu t) within 3 standard errors over "
        f"{min(WATER_CM):g} ... {max(WATER_CM):g} cm of water at every energy, and the lead weight."
        if not bad else f"{len(bad)} cases leave the band of 3 standard errors (marked FAIL).")
    cut = -math.log(1.0 / GENERATOR_DIVISOR)
    beyond = [r for r in rows if float(r[2]) > cut]
    within = [r for r in rows if float(r[2]) <= cut]
    worst = min(within, key=lambda r: float(r[9]) / float(r[4]))
    worst_ratio = float(worst[9]) / float(worst[4]) - 1.0
    report.add(f"""## 4. Transport against closed forms

**Compared**: the primary transmission of a narrow mono-energetic beam through water, from
seeded `phantomrun` runs (seeds from {SEED} on, one per run, all cores), against exp(-mu t) with mu the total
attenuation coefficient of `Water.mix` at the beam's energy (log-log interpolation, density
{density:g} g/cm3, coherent scattering included). Each run reads a synthetic `B_FLUEN.dat` with
every photon in one energy bin and a `Phantom.dat` without lead and with a {NARROW_FIELD_CM:g} cm
field at {NARROW_FFD_CM:g} cm; the transmission is the energy that unscattered photons bring to
the film (`film/primary` of the companion file) over the photon energy, and its standard error
comes from the companion file's per-cell errors (a history reaches the film in one cell at most,
so the block's error is exact). The number of histories aims at {settings['transmitted']:,}
transmitted photons, at least {settings['min_histories']:,} and at most {settings['transport_cap']:,}. Check:
|z| = |MC - exp(-mu t)| / standard error <= 3. The same inputs run with the reference generator
(`--no-wait` without `--seed`; not in the short version) are shown beside, without a check, with the transmission that
its 14-bit uniforms allow: floor(16384.1 exp(-mu t)) / 16383, as only the uniforms k / 16384.1
with k = 1 ... 16383 (an exact 0 is drawn again) give a free path beyond mu t mean free paths.

{table(["keV", "water (cm)", "mu t", "histories", "exp(-mu t)", "Monte Carlo", "z", "result",
        "reference generator", "its 14-bit expectation", "z (reference)"], rows)}
{picture}

The lead sheet is a weight exp(-mu_Pb t) on photons entering at x >= 20 cm, with mu_Pb from
`PbMus.dat` at the photon's bin. A narrow beam centred on the sheet's edge (x = 20 cm) through
{LEAD_WATER_CM:g} cm of water: the ratio of the primary energy at the film under the lead to that
in the open half, with the error of a ratio of the two halves' means (they exclude each other in
every history, which the error includes).

{table(["keV", "lead (mm)", "mu_Pb (1/cm)", "histories", "exp(-mu_Pb t)", "Monte Carlo", "z",
        "result"], lead_rows)}

**Result**: {transport_result} The reference
generator cannot draw a free path longer than -ln(1 / 16384.1) = {cut:.2f} mean free paths
(its smallest non-zero uniform number), and its exponential tail comes in steps of 1/16383:
at {worst[0]} keV through {worst[1]} cm (mu t = {worst[2]}) its 14-bit expectation lies
{100 * worst_ratio:+.1f} % off exp(-mu t) (measured: {worst[8]}); {("at " + ", ".join(f"{r[0]} keV through {r[1]} cm (mu t = {r[2]})" for r in beyond) + " its primary transmission is " + ", ".join(r[8] for r in beyond) + ".") if beyond else "no case here is that thick."}

**For a user**: {"attenuation of the primary beam is right, in water and under the lead." if not bad else "the primary beam's attenuation is wrong in the cases marked FAIL."} With the
reference generator, the primary beam behind more than a few mean free paths is off by the
steps of its 14-bit uniforms, and missing beyond {cut:.1f} mean free paths; seeded runs (24-bit uniforms: up to {-math.log(2.0 ** -24):.1f} mean free paths) do not have
that limit in practice.
""")


# ---------------------------------------------------------------------------------------------
# 5. The reference generator against a modern one
# ---------------------------------------------------------------------------------------------

COMPARE_KV = (80, 120)
COMPARE_WATER_CM = (10.0, 20.0)
SUMMARY_FIGURES = [("mean_film_open", "film signal, open half"),
                   ("mean_film_lead", "film signal, under the lead"),
                   ("lead_to_open", "lead to open"),
                   ("scatter_to_primary_film_open", "SPR at the film, open half"),
                   ("scatter_to_primary_film_lead", "SPR at the film, under the lead"),
                   ("scatter_to_primary_slice_open", "SPR in the slice, open half"),
                   ("scatter_to_primary_slice_lead", "SPR in the slice, under the lead")]
BAND_CELLS = 10  # 2 cm of 0.2 cm cells, centred on the field's middle row


def shipped_phantom():
    with open(os.path.join(DATA, "Phantom.dat")) as f:
        values = [float(v.split()[0]) for v in f.read().splitlines()[:4]]
    return dict(lead=values[0], water=values[1], field=values[2], ffd=values[3])


def spectrum_folder(build, tmp, name, kv):
    folder = work_folder(tmp, name, ["Mus-KV.dat", "Water.mix", "Water.xfs", "PbMus.dat"])
    fluencalc(build, folder, "--kv", str(kv))
    return folder


def film_profile(h5):
    """Film signal across x in the band of rows at the field's middle, per cell of x: means per
    history and exact errors."""
    n = int(h5.attrs["histories_simulated"])
    mean, error = h5["film/total"][:], h5["film/total_error"][:]
    middle = mean.shape[0] // 2
    rows = slice(middle - BAND_CELLS // 2, middle + BAND_CELLS // 2)
    values = [region_mean(mean, error, n, columns=slice(ix, ix + 1), rows=rows)[:2]
              for ix in range(mean.shape[1])]
    return np.array([v[0] for v in values]), np.array([v[1] for v in values])


def slice_depth(h5, first, last):
    """Deposition in the slice (primary plus scattered) summed over the columns first..last-1,
    per depth cell; errors combined as if the cells were independent."""
    total = h5["slice/primary"][:, first:last] + h5["slice/scattered"][:, first:last]
    var = (h5["slice/primary_error"][:, first:last] ** 2
           + h5["slice/scattered_error"][:, first:last] ** 2)
    return total.sum(axis=1), np.sqrt(var.sum(axis=1))


def z_of(a, ea, b, eb):
    e = np.sqrt(ea ** 2 + eb ** 2)
    with np.errstate(divide="ignore", invalid="ignore"):
        return np.where(e > 0, (a - b) / e, np.nan)


def section_generators(report, build, tmp, settings):
    phantom = shipped_phantom()
    histories = settings["compare"]
    summary_rows, profile_rows, beyond_text = [], [], []
    fig, axes = plt.subplots(len(COMPARE_KV) * len(COMPARE_WATER_CM), 3, figsize=(13, 12))
    case = 0
    for kv in COMPARE_KV:
        for water in COMPARE_WATER_CM:
            folder = spectrum_folder(build, tmp, f"compare-{kv}-{water:g}", kv)
            write_phantom(folder, phantom["lead"], water, phantom["field"], phantom["ffd"],
                          histories, "Reference.dat")
            # The run without arguments: the console protocol, both Enter prompts answered.
            subprocess.run([os.path.join(build, "bin", "phantomrun")], cwd=folder, input="\n\n",
                           capture_output=True, text=True, check=True)
            label = f"{kv} kV, {water:g} cm"
            with h5py.File(os.path.join(folder, "Reference.h5"), "r") as ref, \
                    phantomrun(build, folder, histories, "Seeded.dat", SEED + 200 + case) as new:
                for key, name in SUMMARY_FIGURES:
                    a, b = ref["summary/" + key], new["summary/" + key]
                    va, vb = float(a[()]), float(b[()])
                    ea, eb = float(a.attrs["standard_error"]), float(b.attrs["standard_error"])
                    z = (va - vb) / math.sqrt(ea ** 2 + eb ** 2)
                    ok = report.check("5", f"{label}, {name}: |z| <= {settings['summary_z']:g}",
                                      abs(z) <= settings["summary_z"],
                                      f"reference {va:.5g} +- {ea:.2g}, seeded {vb:.5g} +- {eb:.2g}, z = {z:+.2f}")
                    summary_rows.append([label, name, f"{va:.5g} ± {ea:.2g}", f"{vb:.5g} ± {eb:.2g}",
                                         f"{100 * (va / vb - 1):+.2f} %" if vb else "—", f"{z:+.2f}",
                                         "pass" if ok else "FAIL"])
                n_ref = int(ref.attrs["histories_simulated"])
                fa, ea = film_profile(ref)
                fb, eb = film_profile(new)
                zf = z_of(fa, ea, fb, eb)
                half = fa.shape[0] // 2
                open_cols = (half // 2 - BAND_CELLS // 2, half // 2 + BAND_CELLS // 2)
                lead_cols = (half + half // 2 - BAND_CELLS // 2, half + half // 2 + BAND_CELLS // 2)
                so_a, so_ea = slice_depth(ref, *open_cols)
                so_b, so_eb = slice_depth(new, *open_cols)
                sl_a, sl_ea = slice_depth(ref, *lead_cols)
                sl_b, sl_eb = slice_depth(new, *lead_cols)
                depth_cells = int(round(min(water, 20.0) * 5))
                zo = z_of(so_a, so_ea, so_b, so_eb)[:depth_cells]
                zl = z_of(sl_a, sl_ea, sl_b, sl_eb)[:depth_cells]
                # Points that carry a signal in both runs.
                zs = np.concatenate([zf[np.isfinite(zf) & (fa > 0) & (fb > 0)],
                                     zo[np.isfinite(zo)], zl[np.isfinite(zl)]])
                outside = int(np.sum(np.abs(zs) > 3))
                fraction = outside / max(len(zs), 1)
                ok = report.check("5", f"{label}: profile points beyond 3 standard errors <= "
                                       f"{100 * settings['profile_fraction']:g} %",
                                  fraction <= settings["profile_fraction"],
                                  f"{outside} of {len(zs)} ({100 * fraction:.2f} %), largest |z| {np.nanmax(np.abs(zs)):.2f}")
                profile_rows.append([label, f"{n_ref:,}", f"{int(new.attrs['histories_simulated']):,}",
                                     len(zs), outside, f"{100 * fraction:.2f} %",
                                     f"{np.nanmax(np.abs(zs)):.2f}", "pass" if ok else "FAIL"])
                x = 0.2 * (np.arange(fa.shape[0]) + 0.5)
                for where, zv, values, ref_values in (("film", zf, fb, fa), ("slice, open", zo, so_b, so_a),
                                                      ("slice, lead", zl, sl_b, sl_a)):
                    for k in np.where(np.abs(np.nan_to_num(zv)) > 3)[0]:
                        position = (f"x = {x[k]:.1f} cm" if where == "film"
                                    else f"depth {0.2 * k + 0.1:.1f} cm")
                        rel = ref_values[k] / values[k] - 1 if values[k] else float("nan")
                        beyond_text.append(f"{label}, {where}, {position}: z = {zv[k]:+.2f}, "
                                           f"reference {100 * rel:+.1f} %")
                ax = axes[case][0]
                ax.fill_between(x, fb - eb, fb + eb, color="tab:blue", alpha=0.3,
                                label="seeded ± 1 sigma")
                ax.plot(x, fa, color="tab:red", linewidth=0.8, label="reference")
                ax.set_yscale("log")
                ax.set_ylim(bottom=1e-4 * fa.max())
                ax.set_title(f"{label}: film across x (2 cm band)", fontsize=9)
                ax.set_xlabel("x (cm)", fontsize=8)
                ax.set_ylabel("keV per history, band column", fontsize=8)
                ax.legend(fontsize=7)
                ax = axes[case][1]
                ax.plot(x, zf, ".", markersize=3)
                ax.axhspan(-3, 3, color="green", alpha=0.12)
                ax.set_title(f"{label}: film, (reference - seeded) / sigma", fontsize=9)
                ax.set_xlabel("x (cm)", fontsize=8)
                ax = axes[case][2]
                depth = 0.2 * (np.arange(depth_cells) + 0.5)
                ax.plot(depth, zo, "o-", markersize=3, label="open half (x 9-11 cm)")
                ax.plot(depth, zl, "s-", markersize=3, label="under the lead (x 29-31 cm)")
                ax.axhspan(-3, 3, color="green", alpha=0.12)
                ax.set_title(f"{label}: slice depth profiles, z", fontsize=9)
                ax.set_xlabel("depth (cm)", fontsize=8)
                ax.legend(fontsize=7)
                for a in axes[case]:
                    a.tick_params(labelsize=7)
            case += 1
    fig.tight_layout()
    picture = report.picture(fig, "generators.png", "Reference generator against seeded runs")
    beyond = ("\n".join(f"- {t}" for t in beyond_text[:40])
              + (f"\n- ... and {len(beyond_text) - 40} more" if len(beyond_text) > 40 else "")
              if beyond_text else "None.")
    failing = [r for r in summary_rows if r[-1] != "pass"]
    profile_failing = [r for r in profile_rows if r[-1] != "pass"]
    # Figures between 2 and the band: not a finding, but where a longer run would look first.
    leaning = [r for r in summary_rows if 2.0 <= abs(float(r[5])) and r[-1] == "pass"]
    hints = ("Summary figures with 2 <= |z| inside the band (about 1 in 22 by chance): " + "; ".join(
        f"{r[0]}, {r[1]} (reference {r[4]}, z = {r[5]})" for r in leaning) + "."
        if leaning else "Every summary figure has |z| < 2.")
    signs = {float(r[5]) > 0 for r in leaning}
    if not failing and not profile_failing and (len(leaning) < 3 or len(signs) > 1):
        agreement = (f"at {histories:,} histories the reference generator's coarse uniforms do "
                     "not show in the summary figures, film profiles and slice profiles of these "
                     "beams: their differences from the seeded runs are those of two independent "
                     "samples.")
    elif not failing and not profile_failing:
        agreement = (f"at {histories:,} histories every figure and profile stays inside its band, "
                     f"but the {len(leaning)} summary figures near the band's edge all lean one way "
                     f"(the reference run {'higher' if True in signs else 'lower'}, up to "
                     f"{max(abs(float(r[4].split()[0])) for r in leaning):.2f} %), where two "
                     "independent samples would lean either way. A small difference of that size "
                     "is possible; one candidate is the reference generator's steps in the "
                     "exponential tail (section 4), which thin out primary photons through thick "
                     "water and so raise the scatter-to-primary ratio. A longer run would settle it.")
    else:
        agreement = ("the reference generator's results differ from the seeded runs beyond the "
                     "bands in the figures and profiles marked FAIL above: for these beams its "
                     "coarse uniforms show at this number of histories.")
    report.add(f"""## 5. The reference generator against a modern one

**Compared**: the run without arguments (the reference generator: an additive lagged Fibonacci
generator of 14 bits, 16384 distinct uniforms, so free paths end at {-math.log(1 / GENERATOR_DIVISOR):.1f} mean free
paths and every angle drawn from one uniform comes from a grid of 16384 values) against seeded
runs of the same inputs (Philox4x32-10, 24-bit uniforms, independent streams per history), with
{histories:,} histories each{" (the `VALIDATE_LONG=1` run)" if histories >= 100_000_000 else f" (`make validate VALIDATE_LONG=1` runs 10^8)"}. Inputs: the shipped phantom
({phantom['lead']:g} mm lead, {phantom['field']:g} cm field, FFD {phantom['ffd']:g} cm), water of
{", ".join(f"{w:g}" for w in COMPARE_WATER_CM)} cm, spectra of `fluencalc --kv {"/".join(str(k) for k in COMPARE_KV)}` (12 degrees,
2.5 mm Al, constant potential). Both runs write their companion files; z = (reference - seeded)
/ sqrt(sigma_ref^2 + sigma_seeded^2). Checks: every summary figure within |z| <=
{settings['summary_z']:g}; of the profile points (film across x in a 2 cm band of rows at the field's
middle, per 0.2 cm cell; slice deposition per 0.2 cm of depth in 2 cm wide bands of columns in the
open half and under the lead), at most {100 * settings['profile_fraction']:g} % beyond 3 standard
errors (0.27 % expected by chance). Slice errors are combined as if the cells were independent.

{table(["case", "figure", "reference", "seeded", "reference / seeded - 1", "z", "result"], summary_rows)}
{table(["case", "histories (reference)", "histories (seeded)", "profile points", "beyond 3 sigma",
        "fraction", "largest abs(z)", "result"], profile_rows)}
{picture}

Profile points beyond 3 standard errors:

{beyond}

**Result**: {"every summary figure of the reference run agrees with the seeded run within the band" if not failing else str(len(failing)) + " summary figures leave the band: " + "; ".join(r[0] + ", " + r[1] + " (z = " + r[5] + ")" for r in failing)};
the profile points beyond 3 standard errors are listed above. {hints}

**For a user**: {agreement} Its limits matter where a result depends on photons that travel
more than about {-math.log(1 / GENERATOR_DIVISOR):.0f} mean free paths in one step or on the far tail of a
distribution (section 4). Use seeded runs for studies: they also give uncertainties and run on
all cores.
""")


# ---------------------------------------------------------------------------------------------
# 6. Scatter at the receptor
# ---------------------------------------------------------------------------------------------

SCATTER_KV = 80
SCATTER_WATER_CM = (10.0, 20.0, 30.0)
SCATTER_FIELDS_CM = (5.0, 10.0, 20.0, 30.0)
SCATTER_FIELD_TABLE_CM = 30.0


def section_scatter(report, build, tmp, settings):
    phantom = shipped_phantom()
    folder = spectrum_folder(build, tmp, "scatter", SCATTER_KV)
    histories = settings["scatter"]
    spr = {}
    run_number = 0
    for water in SCATTER_WATER_CM:
        for field in SCATTER_FIELDS_CM:
            write_phantom(folder, phantom["lead"], water, field, phantom["ffd"], histories,
                          "Scatter.dat")
            with phantomrun(build, folder, histories, "Scatter.dat", SEED + 300 + run_number) as h5:
                figure = h5["summary/scatter_to_primary_film_open"]
                spr[(water, field)] = (float(figure[()]), float(figure.attrs["standard_error"]),
                                       int(h5.attrs["histories_simulated"]))
            run_number += 1
    rows = []
    for water in SCATTER_WATER_CM:
        value, error, n = spr[(water, SCATTER_FIELD_TABLE_CM)]
        rows.append([f"{water:g}", f"{n:,}", f"{value:.3f} ± {error:.3f}"])
    # Physics sanity: scatter grows with the scattering volume, so the SPR rises with the field
    # size and with the thickness: from the smallest to the largest by more than 3 combined
    # standard errors, and no single step falls by more than 3.
    def rise(a, b):
        return (b[0] - a[0]) / math.sqrt(a[1] ** 2 + b[1] ** 2)

    for water in SCATTER_WATER_CM:
        a, b = spr[(water, SCATTER_FIELDS_CM[0])], spr[(water, SCATTER_FIELDS_CM[-1])]
        report.check("6", f"{water:g} cm water: SPR rises from a {SCATTER_FIELDS_CM[0]:g} to a "
                          f"{SCATTER_FIELDS_CM[-1]:g} cm field", rise(a, b) > 3,
                     f"{a[0]:.3f} -> {b[0]:.3f}, z = {rise(a, b):+.1f}")
    a = spr[(SCATTER_WATER_CM[0], SCATTER_FIELD_TABLE_CM)]
    b = spr[(SCATTER_WATER_CM[-1], SCATTER_FIELD_TABLE_CM)]
    report.check("6", f"{SCATTER_FIELD_TABLE_CM:g} cm field: SPR rises from {SCATTER_WATER_CM[0]:g} "
                      f"to {SCATTER_WATER_CM[-1]:g} cm water", rise(a, b) > 3,
                 f"{a[0]:.3f} -> {b[0]:.3f}, z = {rise(a, b):+.1f}")
    steps = [(w, f0, f1, rise(spr[(w, f0)], spr[(w, f1)])) for w in SCATTER_WATER_CM
             for f0, f1 in zip(SCATTER_FIELDS_CM, SCATTER_FIELDS_CM[1:])]
    steps += [(f"{w0:g}-{w1:g}", SCATTER_FIELD_TABLE_CM, SCATTER_FIELD_TABLE_CM,
               rise(spr[(w0, SCATTER_FIELD_TABLE_CM)], spr[(w1, SCATTER_FIELD_TABLE_CM)]))
              for w0, w1 in zip(SCATTER_WATER_CM, SCATTER_WATER_CM[1:])]
    lowest = min(steps, key=lambda t: t[3])
    report.check("6", "no step to a larger field or a thicker slab lowers the SPR by more than "
                      "3 standard errors", lowest[3] >= -3,
                 f"smallest step z = {lowest[3]:+.1f}")
    field_rows = [[f"{f:g}"] + [f"{spr[(w, f)][0]:.3f} ± {spr[(w, f)][1]:.3f}" for w in SCATTER_WATER_CM]
                  for f in SCATTER_FIELDS_CM]
    fig, ax = plt.subplots(figsize=(6.5, 4.2))
    for water in SCATTER_WATER_CM:
        ax.errorbar(SCATTER_FIELDS_CM, [spr[(water, f)][0] for f in SCATTER_FIELDS_CM],
                    yerr=[spr[(water, f)][1] for f in SCATTER_FIELDS_CM], fmt="o-", capsize=3,
                    label=f"{water:g} cm water")
    ax.set_xlabel("field size at the film (cm)")
    ax.set_ylabel("scatter-to-primary ratio at the film, open half")
    ax.legend()
    ax.grid(alpha=0.3)
    fig.tight_layout()
    picture = report.picture(fig, "scatter-spr.png", "Scatter-to-primary ratio against field size")
    report.add(f"""## 6. Scatter at the receptor

**Compared**: the scatter-to-primary ratio (SPR) of the energy reaching the film in the open
half of the field (`summary/scatter_to_primary_film_open` of the companion file: scattered over
primary energy, cells whose centre lies inside the field, x < 20 cm), from seeded runs of
{histories:,} histories, for the spectrum of `fluencalc --kv {SCATTER_KV}` (12 degrees, 2.5 mm Al,
constant potential), FFD {phantom['ffd']:g} cm, the shipped {phantom['lead']:g} mm lead over the
other half, and the film directly under the water (no air gap, no grid). Checks: the SPR rises
with the field size and with the water thickness, by more than 3 combined standard errors
from the smallest to the largest, and no single step lowers it by more than 3.

SPR in a {SCATTER_FIELD_TABLE_CM:g} cm field:

{table(["water (cm)", "histories", "SPR at the film, open half"], rows)}
Against field size:

{table(["field (cm)"] + [f"{w:g} cm water" for w in SCATTER_WATER_CM], field_rows)}
{picture}

**Published values**: no comparison was made. Published scatter-to-primary ratios for water
slabs depend on the receptor (energy, fluence or a detector's response), the air gap, the
spectrum and the region averaged over; none is reproduced here with values that could be
quoted reliably for this geometry.

**For a user**: the film signal in the open half is {"mostly" if spr[(SCATTER_WATER_CM[0], SCATTER_FIELD_TABLE_CM)][0] > 1 else "to a large part"} scatter already at
{SCATTER_WATER_CM[0]:g} cm of water in a {SCATTER_FIELD_TABLE_CM:g} cm field (SPR
{spr[(SCATTER_WATER_CM[0], SCATTER_FIELD_TABLE_CM)][0]:.2f}) and {spr[(SCATTER_WATER_CM[-1], SCATTER_FIELD_TABLE_CM)][0]:.1f} times the primary
at {SCATTER_WATER_CM[-1]:g} cm; narrowing the field lowers it. The values describe energy reaching
a bare film plane without a grid; a grid, an air gap or a detector with its own energy response
change them.
""")


# ---------------------------------------------------------------------------------------------


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--out", default=os.path.join(ROOT, "docs"))
    parser.add_argument("--mode", choices=sorted(MODES), default="default")
    parser.add_argument("--sections", default="1,2,3,4,5,6",
                        help="comma-separated section numbers to run")
    args = parser.parse_args()
    settings = MODES[args.mode]
    build = os.path.abspath(args.build)
    report = Report(os.path.abspath(args.out), args.mode)
    sections = {"1": lambda tmp: section_rqr(report, build, tmp),
                "2": lambda tmp: section_data(report, build, tmp),
                "3": lambda tmp: section_sampling(report, build, tmp, settings),
                "4": lambda tmp: section_transport(report, build, tmp, settings),
                "5": lambda tmp: section_generators(report, build, tmp, settings),
                "6": lambda tmp: section_scatter(report, build, tmp, settings)}
    with tempfile.TemporaryDirectory(prefix="validate-") as tmp:
        for number in args.sections.split(","):
            print(f"validate: section {number}", file=sys.stderr, flush=True)
            sections[number](tmp)
    failed = report.failed()
    header = f"""# Validation report

How close the spectrum model and the Monte Carlo simulation come to physics: generated by
`make validate` ({args.mode} mode{", `VALIDATE_LONG=1`" if args.mode == "long" else ""}); every
number and picture below comes from that run. Rerun it on your machine to regenerate this page
and the plots in `docs/validation/`; it exits with status 1 when a check leaves its tolerance.

Sizes of this run: {settings['samples']:,} samples per angular histogram; narrow-beam runs of
{settings['min_histories']:,} ... {settings['transport_cap']:,} histories; {settings['compare']:,}
histories per run in the generator comparison; {settings['scatter']:,} histories per scatter run.

**Checks**: {len(report.checks) - len(failed)} of {len(report.checks)} within their tolerance.
"""
    if failed:
        header += "\n" + table(["section", "check", "found"],
                               [[c[0], c[1], c[3]] for c in failed])
    text = header + "\n" + "\n".join(report.parts)
    text += "\n## All checks\n\n" + table(
        ["section", "check", "found", "result"],
        [[c[0], c[1], c[3], "pass" if c[2] else "FAIL"] for c in report.checks])
    path = os.path.join(report.out_dir, "validation.md")
    with open(path + ".tmp", "w") as f:
        f.write(text)
    os.replace(path + ".tmp", path)
    print(f"validate: {len(report.checks) - len(failed)} of {len(report.checks)} checks passed; "
          f"wrote {path}", file=sys.stderr)
    for c in failed:
        print(f"validate: FAIL section {c[0]}: {c[1]}: {c[3]}", file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
