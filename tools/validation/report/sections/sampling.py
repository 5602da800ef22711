"""Sampled scattering angles against the distributions the tables define."""

import os

import matplotlib.pyplot as plt
import numpy as np

from .. import stats
from ..common import CONSISTENCY, DATA, read_csv, run as run_program, table, water_coefficients, water_scatter_x

TITLE = "Samplers against their tables"
KIND = CONSISTENCY


def run(ctx):
    report, build, tmp, settings = ctx.report, ctx.build, ctx.tmp, ctx.settings
    folder = os.path.join(tmp, "sampling")
    os.makedirs(folder, exist_ok=True)
    run_program([os.path.join(build, "bin", "physicscheck"), "sampling", "--xfs",
         os.path.join(DATA, "Water.xfs"), "--samples", str(settings["samples"]), "--out", folder],
        folder, "physicscheck sampling")
    summary = read_csv(os.path.join(folder, "sampling-summary.csv"))
    bins = read_csv(os.path.join(folder, "sampling-bins.csv"))
    for s in summary:
        s["p"] = stats.chi2_p(float(s["chi2"]), int(s["dof"]))
        s["p_free"] = stats.chi2_p(float(s["chi2_free"]), int(s["dof"]))
    checked = sum(s["generator"] == "philox" for s in summary)
    p_limit = stats.per_figure_rate(settings["false_alarm"], checked)
    rows = []
    for s in summary:
        label = (f"{s['interaction']} {'water' if s['table'] == 'water' else 'unit'} "
                 f"{float(s['energy_keV']):g} keV {s['generator']}")
        p = s["p"]
        if s["generator"] == "philox":
            report.check(f"{label}: chi-square p >= {p_limit:.2g}", p >= p_limit,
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

    philox_bad = [s for s in summary if s["generator"] == "philox" and s["p"] < p_limit]
    unit_incoherent = [s for s in summary if s["interaction"] == "incoherent"
                       and s["table"] == "unit" and s["generator"] == "philox"]
    sampling_result = (
        ("driven by the Philox generator, the samplers reproduce the distributions their tables "
         "define in every case. ") if not philox_bad else
        ("driven by the Philox generator, the samplers leave the band in " + ", ".join(
            f"{s['interaction']} {s['table']} at {float(s['energy_keV']):g} keV" for s in philox_bad)
         + ". "))
    sampling_result += ("With S = 1 the incoherent sampler follows Klein-Nishina."
                        if all(s["p_free"] >= p_limit for s in unit_incoherent) else
                        "With S = 1 the incoherent sampler does not follow Klein-Nishina.")
    reference_bad = [s for s in summary if s["generator"] == "reference" and s["p"] < p_limit]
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
    report.add(f"""**Compared**: histograms of the scattering angle that the simulator's samplers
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

Check: for the Philox generator every p-value (SciPy's chi-square survival function) is at
least {p_limit:.2g}: with {checked} histograms checked, a correct sampler fails one of them by
chance with probability {settings['false_alarm']:g}. The column "against the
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
