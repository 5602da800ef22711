"""The spectrum model and the HVL method against the published TG-195 spectra."""

import os
import shutil

import matplotlib.pyplot as plt
import numpy as np

from ..common import PHYSICS, REFERENCE, fluencalc, table, work_folder

TITLE = "Spectra and half-value layers against TG-195"
KIND = PHYSICS

TG195 = os.path.join(REFERENCE, "tg195")
TARGET_ANGLE = 11  # degrees, as the reference spectra
# The HVL method on the published spectra: the attenuation and energy-absorption data of
# Mus-KV.dat agree with NIST within about 1 % (the NIST section), and an HVL moves by about as
# much as the coefficients; the step of 0.1 mm Al with logarithmic interpolation adds well below
# 0.1 %. So the method must reproduce the published HVLs within 2 %.
HVL_METHOD_BAND = 0.02
# The published mean energies are given to 0.1 keV; the grid reads them to its 0.5 keV bins'
# middles, so the mean of the same spectrum agrees within the published rounding.
MEAN_ENERGY_BAND_KEV = 0.05
# The model is not the reference: its first HVL is known to fall short of the measured one (the
# accuracy statement below). The band catches a change of the model, not its known softness.
MODEL_BAND = (-0.20, 0.0)
BANDS_KEV = (15, 30, 45, 60, 75, 90, 105, 120)


def published():
    rows = []
    with open(os.path.join(TG195, "quality.csv")) as f:
        lines = [line for line in f if not line.startswith("#")]
    header = lines[0].strip().split(",")
    for line in lines[1:]:
        r = dict(zip(header, line.strip().split(",")))
        number = {k: (float(v) if v not in ("-", "") else float("nan"))
                  for k, v in r.items() if k != "spectrum"}
        number["spectrum"] = r["spectrum"]
        number["kvp"] = int(number["kvp"])
        number["hvl2_mm_al"] = number["qvl_mm_al"] - number["hvl1_mm_al"]
        number["h"] = number["hvl1_mm_al"] / number["hvl2_mm_al"]
        rows.append(number)
    return rows


def reference_spectrum(name):
    """Energies of the bins' middles (keV) and the photon fluence, normalised to a sum of 1."""
    data = np.loadtxt(os.path.join(TG195, name), delimiter=",", comments="#")
    return data[:, 0] + 0.25, data[:, 1] / data[:, 1].sum()


def model_spectrum(path):
    rows = read_csv_commented(path)
    e = np.array([float(r[0]) for r in rows])
    n = np.array([float(r[1]) for r in rows])
    return e, n / n.sum()


def read_csv_commented(path):
    with open(path) as f:
        lines = [line.strip() for line in f if line.strip() and not line.startswith("#")]
    return [line.split(",") for line in lines[1:]]


def share(e, n, lo, hi):
    return float(n[(e >= lo) & (e < hi)].sum())


def pct(value, reference):
    return 100.0 * (value / reference - 1.0)


def run(ctx):
    report, build, tmp = ctx.report, ctx.build, ctx.tmp
    folder = work_folder(tmp, "tg195", ["Mus-KV.dat"])
    for ref in published():
        shutil.copy(os.path.join(TG195, ref["spectrum"]), folder)
    quality_rows, method_rows, band_rows, model_devs = [], [], [], []
    fig, axes = plt.subplots(1, 2, figsize=(12, 4.2))
    for k, ref in enumerate(published()):
        kv, filtration = ref["kvp"], ref["total_filtration_mm_al"]
        model = fluencalc(build, folder, "--kv", str(kv), "--angle", str(TARGET_ANGLE),
                          "--inherent", f"{filtration:g}", "--csv", f"model-{kv}.csv")
        matched = fluencalc(build, folder, "--kv", str(kv), "--angle", str(TARGET_ANGLE),
                            "--match-al", f"{ref['hvl1_mm_al']:.3f}")
        method = fluencalc(build, folder, "--spectrum", ref["spectrum"], "--spectrum-energies",
                           "lower")
        extra = matched["matched"] - filtration
        d_hvl1 = pct(model["hvl1"], ref["hvl1_mm_al"])
        model_devs.append((kv, d_hvl1, extra))
        report.check(f"{kv} kV: the model's HVL1 within {100 * MODEL_BAND[0]:+.0f} ... "
                     f"{100 * MODEL_BAND[1]:+.0f} % of TG-195",
                     MODEL_BAND[0] <= d_hvl1 / 100.0 <= MODEL_BAND[1],
                     f"{model['hvl1']:.3f} against {ref['hvl1_mm_al']:.3f} mm Al ({d_hvl1:+.1f} %)")
        for what, key, ref_key, unit in (("HVL1", "hvl1", "hvl1_mm_al", "mm Al"),
                                         ("HVL2", "hvl2", "hvl2_mm_al", "mm Al"),
                                         ("homogeneity coefficient", "h", "h", ""),
                                         ("mean energy", "mean_fluence", "mean_energy_kev", "keV")):
            r = ref[ref_key]
            if np.isnan(r):
                quality_rows.append([kv, what, "not published", f"{model[key]:.3f} {unit}", "—"])
                continue
            quality_rows.append([kv, what, f"{r:.3f} {unit}", f"{model[key]:.3f} {unit}",
                                 f"{pct(model[key], r):+.1f} %"])
        for what, key, ref_key in (("HVL1", "hvl1", "hvl1_mm_al"), ("HVL2", "hvl2", "hvl2_mm_al"),
                                   ("homogeneity coefficient", "h", "h")):
            r = ref[ref_key]
            if np.isnan(r):
                continue
            dev = method[key] / r - 1.0
            ok = report.check(f"{kv} kV: the HVL method's {what} of the published spectrum within "
                              f"{100 * HVL_METHOD_BAND:g} % of TG-195", abs(dev) <= HVL_METHOD_BAND,
                              f"{method[key]:.3f} against {r:.3f} ({100 * dev:+.2f} %)")
            method_rows.append([kv, what, f"{r:.3f}", f"{method[key]:.3f}", f"{100 * dev:+.2f} %",
                                "pass" if ok else "FAIL"])
        mean_dev = method["mean_fluence"] - ref["mean_energy_kev"]
        ok = report.check(f"{kv} kV: the mean energy of the published spectrum read onto the grid "
                          f"within {MEAN_ENERGY_BAND_KEV} keV of TG-195",
                          abs(mean_dev) <= MEAN_ENERGY_BAND_KEV + 0.005,
                          f"{method['mean_fluence']:.2f} against {ref['mean_energy_kev']:.1f} keV")
        method_rows.append([kv, "mean energy (keV)", f"{ref['mean_energy_kev']:.1f}",
                            f"{method['mean_fluence']:.2f}", f"{mean_dev:+.2f} keV",
                            "pass" if ok else "FAIL"])
        method_rows.append([kv, "air-kerma HVL1 (every weight alike)", f"{ref['hvl1_mm_al']:.3f}",
                            f"{method['air_hvl1']:.3f}",
                            f"{pct(method['air_hvl1'], ref['hvl1_mm_al']):+.2f} %", "—"])
        quality_rows.append([kv, "extra filtration to reach HVL1", "—",
                             f"{matched['matched']:.3f} mm Al in all", f"{extra:+.3f} mm Al"])

        e_ref, n_ref = reference_spectrum(ref["spectrum"])
        e_mod, n_mod = model_spectrum(os.path.join(folder, f"model-{kv}.csv"))
        ax = axes[k]
        ax.step(e_ref, n_ref, where="mid", label="TG-195 (published)", linewidth=1.0)
        ax.step(e_mod, n_mod, where="mid", label=f"model, {filtration:g} mm Al", linewidth=1.0)
        ax.set_xlim(10, kv + 2)
        ax.set_xlabel("photon energy (keV)")
        ax.set_ylabel("photon fluence per 0.5 keV (sum 1)")
        ax.set_title(f"{kv} kVp, {TARGET_ANGLE} degrees, {filtration:g} mm Al", fontsize=10)
        ax.legend(fontsize=8)
        ax.grid(alpha=0.3)
        for lo, hi in zip(BANDS_KEV, BANDS_KEV[1:]):
            if lo >= kv:
                break
            a, b = share(e_ref, n_ref, lo, hi), share(e_mod, n_mod, lo, hi)
            band_rows.append([kv, f"{lo} ... {hi}", f"{100 * a:.2f} %", f"{100 * b:.2f} %",
                              f"{100 * (b - a):+.2f}", f"{pct(b, a):+.1f} %" if a > 0 else "—"])
    fig.tight_layout()
    picture = report.picture(fig, "tg195-spectra.png", "Model spectra beside TG-195")

    low = min(d for _, d, _ in model_devs)
    high = max(d for _, d, _ in model_devs)
    kvs = [kv for kv, _, _ in model_devs]
    extras = [x for _, _, x in model_devs]
    # Where the model's spectrum has more photons than the published one: the soft bands.
    more = [r for r in band_rows if float(r[4]) > 0]
    less = [r for r in band_rows if float(r[4]) <= 0]
    edge = max(int(r[1].split()[-1]) for r in more) if more else None
    if more and less and edge <= min(int(r[1].split()[0]) for r in less):
        softer_text = (f"its spectrum has more photons below {edge} keV and fewer above than the "
                       "published one at the same filtration")
    else:
        softer_text = "its spectrum differs from the published one by energy band as tabulated"
    trend = ("more at the higher voltage" if extras[-1] > extras[0] else
             "less at the higher voltage" if extras[-1] < extras[0] else "alike at both voltages")
    report.quote(f"The spectrum model's first HVL is {abs(high):.1f}-{abs(low):.1f} % below TG-195 at "
                 f"{min(kvs)}-{max(kvs)} kV (11 degrees, constant potential, the published "
                 f"filtration); it needs {min(extras):.2f}-{max(extras):.2f} mm Al of extra "
                 f"filtration to reach the published HVL, {trend}.")
    worst_method = max(abs(float(r[4].split()[0])) for r in method_rows if r[1] == "HVL1")
    report.quote(f"The HVL procedure, applied to the published TG-195 spectra, reproduces their "
                 f"first HVLs within {worst_method:.1f} %.")
    report.add(f"""**Reference**: AAPM Report of Task Group 195 (Sechopoulos et al., Med. Phys. 42 (2015)
5679-5691): tungsten-anode spectra at 11 degrees, constant potential, with their total filtration,
mean energy and air-kerma HVLs (`tools/validation/reference/tg195/`, copied with their source).
HVL2 = QVL - HVL1 and h = HVL1 / HVL2 where the quarter-value layer is published.

**Compared** (a) the model at the published conditions: `fluencalc --kv V --angle 11 --inherent
F` with F the published total filtration, and `--match-al HVL1` for the filtration the model needs
to reach the published HVL1; (b) the model's spectrum beside the published one at equal
filtration; (c) the HVL method alone: `fluencalc --spectrum FILE --spectrum-energies lower` reads
the published spectrum onto the 0.5 keV grid (the file gives the bins' lower edges) and computes
its quality exactly as for a calculated beam. Checks: (c) within {100 * HVL_METHOD_BAND:g} % (the
data's agreement with NIST, which moves an HVL about as much) and the mean energy within the
published rounding; (a) within {100 * MODEL_BAND[0]:+.0f} ... {100 * MODEL_BAND[1]:+.0f} %, a band that
catches a change of the model, not a claim of accuracy.

(a) The model against the published beam quality:

{table(["kVp", "figure", "TG-195", "model", "model / TG-195 - 1"], quality_rows)}
(b) The spectra (both normalised to a sum of 1) and the share of photons by energy band:

{picture}

{table(["kVp", "band (keV)", "TG-195", "model", "difference (points)", "model / TG-195 - 1"], band_rows)}
(c) The HVL method on the published spectra:

{table(["kVp", "figure", "TG-195", "HVL method", "difference", "result"], method_rows)}
**Result**: the model's first HVL lies {abs(high):.1f} ... {abs(low):.1f} % below the published values;
{softer_text}, and the model needs {min(extras):.2f} mm Al (at {kvs[extras.index(min(extras))]} kV)
... {max(extras):.2f} mm Al (at {kvs[extras.index(max(extras))]} kV) of extra filtration to reach the
published HVL1. The HVL method itself, fed the published spectra, reproduces the published HVLs
as tabulated in (c): the shortfall is the model's, not the method's.

**For a user**: at a stated filtration the model's beam is softer than a real one by the amounts
above; to model a real tube, match its measured HVL (the matched filtration then exceeds the
real one by about the extra filtration shown).
""")
