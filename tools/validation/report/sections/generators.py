"""The reference generator against a modern one, on the same inputs."""

import math
import os
import subprocess

import h5py
import matplotlib.pyplot as plt
import numpy as np

from .. import stats
from ..common import (CONSISTENCY, GENERATOR_DIVISOR, SEED, phantomrun, region_mean, shipped_phantom,
                      spectrum_folder, table, write_phantom)

TITLE = "The reference generator against a modern one"
KIND = CONSISTENCY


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


def slice_cells(h5, part, first, last, depth_cells):
    """The slice's cells of one part (primary or scattered) in the columns first..last-1 and the
    first `depth_cells` rows of depth, each with its own per-history standard error. A history
    can deposit in many cells, and in both parts of one cell, so sums of cells or parts would
    need the covariances the file does not hold: the cells are compared one by one."""
    return (h5[f"slice/{part}"][:depth_cells, first:last],
            h5[f"slice/{part}_error"][:depth_cells, first:last])


def z_of(a, ea, b, eb):
    e = np.sqrt(ea ** 2 + eb ** 2)
    with np.errstate(divide="ignore", invalid="ignore"):
        return np.where(e > 0, (a - b) / e, np.nan)


def run(ctx):
    report, build, tmp, settings = ctx.report, ctx.build, ctx.tmp, ctx.settings
    phantom = shipped_phantom()
    histories = settings["compare"]
    summary_rows, profile_rows, beyond_text = [], [], []
    cases = len(COMPARE_KV) * len(COMPARE_WATER_CM)
    summary_band = stats.z_band(settings["false_alarm"], cases * len(SUMMARY_FIGURES))
    point_p = stats.beyond_probability(3.0)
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
                    ok = report.check(f"{label}, {name}: |z| <= {summary_band:.2f}",
                                      abs(z) <= summary_band,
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
                depth_cells = int(round(min(water, 20.0) * 5))
                slices = {}
                for where, cols in (("open", open_cols), ("lead", lead_cols)):
                    for part in ("primary", "scattered"):
                        va, ea_ = slice_cells(ref, part, *cols, depth_cells)
                        vb, eb_ = slice_cells(new, part, *cols, depth_cells)
                        slices[(where, part)] = (z_of(va, ea_, vb, eb_), va, vb)
                # Points that carry a signal in both runs.
                zs = np.concatenate([zf[np.isfinite(zf) & (fa > 0) & (fb > 0)]] + [
                    z[np.isfinite(z) & (va > 0) & (vb > 0)] for z, va, vb in slices.values()])
                outside = int(np.sum(np.abs(zs) > 3))
                fraction = outside / max(len(zs), 1)
                limit = stats.count_band(len(zs), point_p, settings["false_alarm"] / cases)
                largest = float(np.nanmax(np.abs(zs)))
                ok = report.check(f"{label}: at most {limit} of {len(zs)} profile points beyond 3 "
                                  "standard errors", outside <= limit,
                                  f"{outside} of {len(zs)} ({100 * fraction:.2f} %), largest |z| {largest:.2f}")
                profile_rows.append([label, f"{n_ref:,}", f"{int(new.attrs['histories_simulated']):,}",
                                     len(zs), outside, limit, f"{largest:.2f}",
                                     "pass" if ok else "FAIL"])
                x = 0.2 * (np.arange(fa.shape[0]) + 0.5)
                for k in np.where(np.abs(np.nan_to_num(zf)) > 3)[0]:
                    rel = fa[k] / fb[k] - 1 if fb[k] else float("nan")
                    beyond_text.append(f"{label}, film, x = {x[k]:.1f} cm: z = {zf[k]:+.2f}, "
                                       f"reference {100 * rel:+.1f} %")
                for (where, part), (z, va, vb) in slices.items():
                    for d, c in zip(*np.where(np.abs(np.nan_to_num(z)) > 3)):
                        rel = va[d, c] / vb[d, c] - 1 if vb[d, c] else float("nan")
                        beyond_text.append(f"{label}, slice {part}, {where} band, depth "
                                           f"{0.2 * d + 0.1:.1f} cm: z = {z[d, c]:+.2f}, "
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
                for (where, part), (z, va, vb) in slices.items():
                    shown = np.where((va > 0) & (vb > 0), z, np.nan)  # the cells counted
                    ax.plot(np.repeat(depth, z.shape[1]), shown.ravel(), ".", markersize=2,
                            label=f"{part}, {'open half (x 9-11 cm)' if where == 'open' else 'under the lead (x 29-31 cm)'}")
                ax.axhspan(-3, 3, color="green", alpha=0.12)
                ax.set_title(f"{label}: slice cells, z", fontsize=9)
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
    hints = ("Summary figures with 2 <= |z| inside the band (about 1 in 22 by chance each): " + "; ".join(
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
                     "exponential tail (the narrow-beam section), which thin out primary photons through thick "
                     "water and so raise the scatter-to-primary ratio. A longer run would settle it.")
    else:
        agreement = ("the reference generator's results differ from the seeded runs beyond the "
                     "bands in the figures and profiles marked FAIL above: for these beams its "
                     "coarse uniforms show at this number of histories.")
    report.add(f"""**Compared**: the run without arguments (the reference generator: an additive lagged Fibonacci
generator of 14 bits, 16384 distinct uniforms, so free paths end at {-math.log(1 / GENERATOR_DIVISOR):.1f} mean free
paths and every angle drawn from one uniform comes from a grid of 16384 values) against seeded
runs of the same inputs (Philox4x32-10, 24-bit uniforms, independent streams per history), with
{histories:,} histories each{" (the `VALIDATE_LONG=1` run)" if histories >= 100_000_000 else f" (`make validate VALIDATE_LONG=1` runs 10^8)"}. Inputs: the shipped phantom
({phantom['lead']:g} mm lead, {phantom['field']:g} cm field, FFD {phantom['ffd']:g} cm), water of
{", ".join(f"{w:g}" for w in COMPARE_WATER_CM)} cm, spectra of `fluencalc --kv {"/".join(str(k) for k in COMPARE_KV)}` (12 degrees,
2.5 mm Al, constant potential). Both runs write their companion files; z = (reference - seeded)
/ sqrt(sigma_ref^2 + sigma_seeded^2). Checks, each band set by a false-alarm rate of {settings['false_alarm']:g} (SciPy):
every summary figure within |z| <= {summary_band:.2f}, the band that all
{cases * len(SUMMARY_FIGURES)} summary figures stay inside with probability
1 - {settings['false_alarm']:g} when the two generators agree (the figures of one run share
histories; for correlated figures the band is on the safe side); of the profile points, no more
beyond 3 standard errors than a binomial count of {point_p:.4f} per point exceeds with probability
{settings['false_alarm'] / cases:.2g} per case. Profile points: the film across x in a 2 cm band of rows at the
field's middle, per 0.2 cm column (a history reaches the film in one cell at most, so the band's
error per column is exact); the slice's primary and scattered deposition cell by cell in 2 cm
wide bands of columns in the open half and under the lead, each cell with its own per-history
error (cells are not summed: a history deposits in many cells, whose covariances the companion
file does not hold).

{table(["case", "figure", "reference", "seeded", "reference / seeded - 1", "z", "result"], summary_rows)}
{table(["case", "histories (reference)", "histories (seeded)", "profile points", "beyond 3 sigma",
        "allowed", "largest abs(z)", "result"], profile_rows)}
{picture}

Profile points beyond 3 standard errors:

{beyond}

**Result**: {"every summary figure of the reference run agrees with the seeded run within the band" if not failing else str(len(failing)) + " summary figures leave the band: " + "; ".join(r[0] + ", " + r[1] + " (z = " + r[5] + ")" for r in failing)};
the profile points beyond 3 standard errors are listed above. {hints}

**For a user**: {agreement} Its limits matter where a result depends on photons that travel
more than about {-math.log(1 / GENERATOR_DIVISOR):.0f} mean free paths in one step or on the far tail of a
distribution (the narrow-beam section). Use seeded runs for studies: they also give uncertainties and run on
all cores.
""")
