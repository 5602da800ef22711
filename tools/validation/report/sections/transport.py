"""Narrow-beam transmission through water against exp(-mu t)."""

import math
import os
import shutil

import matplotlib.pyplot as plt
import numpy as np

from .. import stats
from ..common import (DATA, GENERATOR_DIVISOR, GENERATOR_MODULUS, PHYSICS, SEED, phantomrun,
                      read_water_mix, region_mean, table, water_coefficients, write_mono_spectrum,
                      write_phantom)

TITLE = "Narrow-beam transmission against exp(-mu t)"
KIND = PHYSICS


NARROW_FIELD_CM = 1.0  # at the film, 100 cm from the focus: paths within 1.3e-5 of the slab's
NARROW_FFD_CM = 100.0  # thickness, far below the statistical errors
MONO_ENERGIES = (30.0, 60.0, 100.0)
WATER_CM = (1.0, 2.0, 5.0, 10.0, 20.0, 30.0)


def transport_histories(expected, settings):
    return int(min(settings["transport_cap"],
                   max(settings["min_histories"], math.ceil(settings["transmitted"] / expected))))


def run(ctx):
    report, build, tmp, settings = ctx.report, ctx.build, ctx.tmp, ctx.settings
    density, _ = read_water_mix()
    rows, points = [], {}
    cases = len(MONO_ENERGIES) * len(WATER_CM)
    band = stats.z_band(settings["false_alarm"], cases)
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
            ok = report.check(f"{label}: primary transmission within {band:.2f} standard errors",
                              abs(z) <= band, f"{p:.4g} +- {error:.2g} against {expected:.4g}, z = {z:+.2f}")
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
    b.axhspan(-band, band, color="green", alpha=0.12, label=f"pass band, {band:.2f} standard errors")
    b.set_xlabel("water thickness (cm)")
    b.set_ylabel("(Monte Carlo - exp(-mu t)) / standard error")
    b.legend(fontsize=7)
    b.grid(alpha=0.3)
    fig.tight_layout()
    picture = report.picture(fig, "transport-water.png", "Narrow-beam transmission through water")

    bad = [r for r in rows if r[7] != "pass"]
    transport_result = (
        f"the seeded transport reproduces exp(-mu t) within {band:.2f} standard errors over "
        f"{min(WATER_CM):g} ... {max(WATER_CM):g} cm of water at every energy."
        if not bad else f"{len(bad)} cases leave the band of {band:.2f} standard errors (marked FAIL).")
    # The relative differences of the cases measured to better than 1 %: what a user can quote
    # without the statistical noise of the thick slabs.
    precise = [abs(float(r[5].split()[0]) / float(r[4]) - 1.0) for r in rows
               if float(r[5].split()[2]) / float(r[5].split()[0]) < 0.01]
    if not bad and precise:
        report.quote(f"The Monte Carlo's primary transmission through 1 ... 30 cm of water at "
                     f"{'/'.join(f'{e:g}' for e in MONO_ENERGIES)} keV agrees with exp(-mu t) within "
                     f"{band:.1f} standard errors in every case; the {len(precise)} cases measured to "
                     f"better than 1 % agree within {100 * max(precise):.2f} %.")
    cut = -math.log(1.0 / GENERATOR_DIVISOR)
    beyond = [r for r in rows if float(r[2]) > cut]
    within = [r for r in rows if float(r[2]) <= cut]
    worst = min(within, key=lambda r: float(r[9]) / float(r[4]))
    worst_ratio = float(worst[9]) / float(worst[4]) - 1.0
    report.add(f"""**Compared**: the primary transmission of a narrow mono-energetic beam through water, from
seeded `phantomrun` runs (seeds from {SEED} on, one per run, all cores), against exp(-mu t) with mu the total
attenuation coefficient of `Water.mix` at the beam's energy (log-log interpolation, density
{density:g} g/cm3, coherent scattering included). Each run reads a synthetic `B_FLUEN.dat` with
every photon in one energy bin and a `Phantom.dat` without lead and with a {NARROW_FIELD_CM:g} cm
field at {NARROW_FFD_CM:g} cm; the transmission is the energy that unscattered photons bring to
the film (`film/primary` of the companion file) over the photon energy, and its standard error
comes from the companion file's per-cell errors (a history reaches the film in one cell at most,
so the block's error is exact). The number of histories aims at {settings['transmitted']:,}
transmitted photons, at least {settings['min_histories']:,} and at most {settings['transport_cap']:,}. Check:
|z| = |MC - exp(-mu t)| / standard error <= {band:.2f}, the band within which all {cases} cases
fall with probability 1 - {settings['false_alarm']:g} when the transport is right. The same inputs run with the reference generator
(`--no-wait` without `--seed`; not in the short version) are shown beside, without a check, with the transmission that
its 14-bit uniforms allow: floor(16384.1 exp(-mu t)) / 16383, as only the uniforms k / 16384.1
with k = 1 ... 16383 (an exact 0 is drawn again) give a free path beyond mu t mean free paths.

{table(["keV", "water (cm)", "mu t", "histories", "exp(-mu t)", "Monte Carlo", "z", "result",
        "reference generator", "its 14-bit expectation", "z (reference)"], rows)}
{picture}

The lead sheet is a weight exp(-mu_Pb t) computed from `PbMus.dat` itself: comparing it with
that formula would test the formula against itself, so it is a unit test of the simulator
(`simulator/tests/transport_test.cpp`), not a check of this report.

**Result**: {transport_result} The reference
generator cannot draw a free path longer than -ln(1 / 16384.1) = {cut:.2f} mean free paths
(its smallest non-zero uniform number), and its exponential tail comes in steps of 1/16383:
at {worst[0]} keV through {worst[1]} cm (mu t = {worst[2]}) its 14-bit expectation lies
{100 * worst_ratio:+.1f} % off exp(-mu t) (measured: {worst[8]}); {("at " + ", ".join(f"{r[0]} keV through {r[1]} cm (mu t = {r[2]})" for r in beyond) + " its primary transmission is " + ", ".join(r[8] for r in beyond) + ".") if beyond else "no case here is that thick."}

**For a user**: {"attenuation of the primary beam in water is right." if not bad else "the primary beam's attenuation is wrong in the cases marked FAIL."} With the
reference generator, the primary beam behind more than a few mean free paths is off by the
steps of its 14-bit uniforms, and missing beyond {cut:.1f} mean free paths; seeded runs (24-bit uniforms: up to {-math.log(2.0 ** -24):.1f} mean free paths) do not have
that limit in practice.
""")
