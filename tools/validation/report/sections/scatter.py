"""Scatter at the receptor: trends of the open-half scatter-to-primary ratio."""

import math

import matplotlib.pyplot as plt

from ..common import PLAUSIBILITY, SEED, phantomrun, shipped_phantom, spectrum_folder, table, write_phantom

TITLE = "Scatter at the receptor"
KIND = PLAUSIBILITY


SCATTER_KV = 80
SCATTER_WATER_CM = (10.0, 20.0, 30.0)
SCATTER_FIELDS_CM = (5.0, 10.0, 20.0, 30.0)
SCATTER_FIELD_TABLE_CM = 30.0


def run(ctx):
    report, build, tmp, settings = ctx.report, ctx.build, ctx.tmp, ctx.settings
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
        report.check(f"{water:g} cm water: SPR rises from a {SCATTER_FIELDS_CM[0]:g} to a "
                          f"{SCATTER_FIELDS_CM[-1]:g} cm field", rise(a, b) > 3,
                     f"{a[0]:.3f} -> {b[0]:.3f}, z = {rise(a, b):+.1f}")
    a = spr[(SCATTER_WATER_CM[0], SCATTER_FIELD_TABLE_CM)]
    b = spr[(SCATTER_WATER_CM[-1], SCATTER_FIELD_TABLE_CM)]
    report.check(f"{SCATTER_FIELD_TABLE_CM:g} cm field: SPR rises from {SCATTER_WATER_CM[0]:g} "
                      f"to {SCATTER_WATER_CM[-1]:g} cm water", rise(a, b) > 3,
                 f"{a[0]:.3f} -> {b[0]:.3f}, z = {rise(a, b):+.1f}")
    steps = [(w, f0, f1, rise(spr[(w, f0)], spr[(w, f1)])) for w in SCATTER_WATER_CM
             for f0, f1 in zip(SCATTER_FIELDS_CM, SCATTER_FIELDS_CM[1:])]
    steps += [(f"{w0:g}-{w1:g}", SCATTER_FIELD_TABLE_CM, SCATTER_FIELD_TABLE_CM,
               rise(spr[(w0, SCATTER_FIELD_TABLE_CM)], spr[(w1, SCATTER_FIELD_TABLE_CM)]))
              for w0, w1 in zip(SCATTER_WATER_CM, SCATTER_WATER_CM[1:])]
    lowest = min(steps, key=lambda t: t[3])
    report.check("no step to a larger field or a thicker slab lowers the SPR by more than "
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
    report.add(f"""**Compared**: the scatter-to-primary ratio (SPR) of the energy reaching the film in the open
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
