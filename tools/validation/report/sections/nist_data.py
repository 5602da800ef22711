"""Shipped attenuation data against the NIST reference tables."""

import os

import matplotlib.pyplot as plt

from ..common import PHYSICS, read_csv, run as run_program, table

TITLE = "Attenuation data against NIST"
KIND = PHYSICS


def run(ctx):
    report, build, tmp = ctx.report, ctx.build, ctx.tmp
    folder = os.path.join(tmp, "data")
    os.makedirs(folder, exist_ok=True)
    run_program([os.path.join(build, "bin", "physicscheck"), "data", "--out", folder], folder,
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
        ok = report.check(f"{quantity} in {file} within {100 * tolerance:.0f} % of NIST",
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
        "model's own limits shown in the TG-195 section." if not data_failed else
        "the files marked FAIL differ from the reference tables beyond their tolerance.")
    if not data_failed:
        mu = max(abs(float(r[4].split()[0])) for r in summary if "mu_en" not in r[0])
        air = max(abs(float(r[4].split()[0])) for r in summary if "mu_en" in r[0])
        report.quote(f"The shipped attenuation coefficients agree with NIST within {mu:.2f} % and the "
                     f"energy-absorption coefficient of air within {air:.2f} % at 10-150 keV.")
    ax.axhspan(-1, 1, color="grey", alpha=0.15, label="1 % band")
    ax.set_xscale("log")
    ax.set_xlim(9, 165)
    ax.set_xlabel("photon energy (keV)")
    ax.set_ylabel("shipped / NIST - 1 (%)")
    ax.legend(fontsize=7, ncol=2)
    ax.grid(alpha=0.3, which="both")
    fig.tight_layout()
    picture = report.picture(fig, "data-deviation.png", "Shipped coefficients against NIST")
    report.add(f"""**Compared**: the shipped attenuation coefficients (`Mus-KV.dat`: tungsten, aluminium, copper;
`PbMus.dat`: lead; the totals of `Water.mix`, `Al.ele` and `Pb.ele`, interpolated log-log as the
programs do) and the mass energy-absorption coefficient of air (`Mus-KV.dat`) against the NIST
reference values (Hubbell and Seltzer, NISTIR 5632) that the data tests hold
(`testing/data/nist_reference.h`). The reference values start at 10 keV, so the comparison covers
10 ... 150 keV; below 10 keV the files hold the database values without a reference point here.

{table(["quantity", "file", "points", "keV", "largest deviation", "tolerance", "result"], summary)}
{picture}

**For a user**: {data_result}
""")
