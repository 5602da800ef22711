"""Matching the inherent filtration to the HVLs of the RQR qualities.

The standard defines each RQR quality by its tube voltage and first HVL; the filtration is
whatever a tube needs to reach them. So the model is not compared at a fixed filtration here:
matching finds the filtration, and the informative figure is that filtration against kV.
"""

import matplotlib.pyplot as plt

from ..common import CONSISTENCY, fluencalc, table, work_folder

TITLE = "Matching to the RQR qualities"
KIND = CONSISTENCY

# IEC 61267 RQR radiation qualities RQR2 ... RQR10: tube voltage (kV) and first half-value layer
# (mm Al), as the standard lists them.
RQR = [("RQR2", 40, 1.42), ("RQR3", 50, 1.78), ("RQR4", 60, 2.19), ("RQR5", 70, 2.58),
       ("RQR6", 80, 3.01), ("RQR7", 90, 3.48), ("RQR8", 100, 3.97), ("RQR9", 120, 5.00),
       ("RQR10", 150, 6.57)]
TYPICAL_TOTAL_MM = (2.5, 5.0)  # total filtration of real diagnostic tubes, mm Al
MATCH_TOLERANCE_MM = 0.01  # matched HVL: three printed decimals and the read-back of 0.001 mm


def run(ctx):
    report, build, tmp = ctx.report, ctx.build, ctx.tmp
    folder = work_folder(tmp, "rqr", ["Mus-KV.dat"])
    rows, kv, matched = [], [], []
    for name, voltage, hvl in RQR:
        m = fluencalc(build, folder, "--kv", str(voltage), "--match-al", f"{hvl:.2f}")
        kv.append(voltage)
        matched.append(m["matched"])
        ok = report.check(f"{name}: matching reproduces the HVL {hvl:.2f} mm Al",
                          abs(m["hvl1"] - hvl) <= MATCH_TOLERANCE_MM, f"{m['hvl1']:.3f} mm Al")
        plausible = TYPICAL_TOTAL_MM[0] <= m["matched"] <= TYPICAL_TOTAL_MM[1]
        rows.append([name, voltage, f"{hvl:.2f}",
                     f"{m['matched']:.3f}" + ("" if plausible else " (!)"),
                     f"{m['hvl1']:.3f}" + ("" if ok else " FAIL")])

    fig, ax = plt.subplots(figsize=(6.5, 4))
    ax.plot(kv, matched, "o-", label="inherent filtration found by matching")
    ax.axhspan(*TYPICAL_TOTAL_MM, color="green", alpha=0.15, label="typical total filtration")
    ax.set_ylim(0, max(max(matched), TYPICAL_TOTAL_MM[1]) + 1)
    ax.set_xlabel("tube voltage (kV)")
    ax.set_ylabel("mm Al")
    ax.legend()
    ax.grid(alpha=0.3)
    fig.tight_layout()
    picture = report.picture(fig, "rqr-matched.png", "Matched filtration against kV")
    inside = sum(TYPICAL_TOTAL_MM[0] <= m <= TYPICAL_TOTAL_MM[1] for m in matched)
    report.add(f"""**Compared**: IEC 61267 defines the RQR qualities RQR2 ... RQR10 by the tube voltage and
the first half-value layer (HVL); the filtration is whatever a tube needs to reach that HVL.
Matching (`fluencalc --kv V --match-al HVL`, a tungsten target at 12 degrees under constant
potential) searches the inherent filtration at which the model gives the RQR HVL. Check (of the
root finder): the HVL after matching equals the RQR value within {MATCH_TOLERANCE_MM} mm Al. The
informative figure is the matched filtration against kV: how much filtration the model needs at
each voltage to give the standard's HVL. Its trend with kV shows how the model's softness
changes with the voltage; the model's shortfall itself is measured against published spectra at
stated filtration in the TG-195 section. The standard also lists homogeneity coefficients; they are not
at hand here, so none is compared.

{table(["quality", "kV", "RQR HVL (mm Al)", "matched inherent (mm Al)", "HVL after matching"], rows)}
(!) marks a matched filtration outside the range {TYPICAL_TOTAL_MM[0]} ... {TYPICAL_TOTAL_MM[1]} mm Al
typical of real tubes.

{picture}

**Result**: matching finds an inherent filtration between {min(matched):.2f} mm Al (at
{kv[matched.index(min(matched))]} kV) and {max(matched):.2f} mm Al (at
{kv[matched.index(max(matched))]} kV); {inside} of {len(matched)} qualities lie in the range
{TYPICAL_TOTAL_MM[0]} ... {TYPICAL_TOTAL_MM[1]} mm Al of real tube filtrations.

**For a user**: do not take a nominal filtration as it stands; match the measured HVL of your
tube (the calculator's "Matching to", or `fluencalc --match-al`), which reproduces the HVL by
construction. The filtration it finds is a fitting parameter that absorbs what the model lacks
(its softness grows with kV), not the tube's real filtration.
""")
