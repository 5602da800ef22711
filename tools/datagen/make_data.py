#!/usr/bin/python3
"""Writes every shipped physics data file of data/ from Debian's xraylib.

Run with Debian's system Python (/usr/bin/python3), which sees the python3-xraylib
package:  /usr/bin/python3 tools/datagen/make_data.py OUTPUT_DIR

Nothing here is typed-in physics: cross sections, edge energies, densities, form
factors, scattering functions, fluorescence data, compound compositions and the
electron rest energy all come from xraylib. What this script chooses is only the
energy and momentum-transfer grids, the file layouts and the edge bookkeeping.
The output depends on nothing but xraylib's tables, so two runs give identical bytes.
"""

import math
import os
import sys
from decimal import ROUND_CEILING, Decimal

import xraylib as xrl

# ---------------------------------------------------------------------------
# Grids
# ---------------------------------------------------------------------------

# The calculator and the simulator share 300 bins of 0.5 keV: bin i is 0.5*i keV.
GRID_BINS = 300
GRID_STEP_KEV = 0.5


def grid_energy_kev(i):
    return GRID_STEP_KEV * i


# Material files: 30 points per decade from 1 keV to 200 keV (70 points), each
# rounded to 3 significant digits so that it prints exactly in the 4-digit
# exponent form. 1 keV is the lowest energy the calculator asks for, and the
# table has to reach beyond 150 keV. 70 points leave room for the edge rows
# under the calculator's 110-row limit (lead needs 18) and keep water under the
# simulator's 80 rows.
MATERIAL_POINTS_PER_DECADE = 30
MATERIAL_FIRST_KEV = 1.0
MATERIAL_POINT_COUNT = 70
MATERIAL_EDGE_RANGE_KEV = (1.0, 150.0)
MATERIAL_MAX_ROWS = 110
WATER_MAX_ROWS = 80  # the simulator's material table holds 80 rows


def material_base_grid_kev():
    points = []
    for k in range(MATERIAL_POINT_COUNT):
        e = MATERIAL_FIRST_KEV * 10.0 ** (k / MATERIAL_POINTS_PER_DECADE)
        points.append(float("%.2e" % e))
    return points


# Momentum transfer x = sin(theta/2)/lambda (1/Angstrom) of the water scattering
# table: 45 points, dense where F(x) and S(x) change fast (x < 1), and reaching
# 15/Angstrom, beyond x = E/hc = 12.1/Angstrom of a 150 keV photon scattered backwards.
WATER_XFS_GRID = (
    [0.0, 0.01, 0.02, 0.03, 0.04, 0.05, 0.06]
    + [0.08, 0.10, 0.12, 0.14, 0.16, 0.18, 0.20]
    + [0.25, 0.30, 0.35, 0.40, 0.45, 0.50]
    + [0.6, 0.7, 0.8, 0.9, 1.0]
    + [1.2, 1.4, 1.6, 1.8, 2.0]
    + [2.5, 3.0, 3.5, 4.0]
    + [5.0, 6.0, 7.0, 8.0, 9.0, 10.0, 11.0, 12.0, 13.0, 14.0, 15.0]
)

# ---------------------------------------------------------------------------
# Absorption edges as xraylib's photoelectric tables place them
# ---------------------------------------------------------------------------

SHELLS = [
    xrl.K_SHELL, xrl.L1_SHELL, xrl.L2_SHELL, xrl.L3_SHELL,
    xrl.M1_SHELL, xrl.M2_SHELL, xrl.M3_SHELL, xrl.M4_SHELL, xrl.M5_SHELL,
    xrl.N1_SHELL, xrl.N2_SHELL, xrl.N3_SHELL, xrl.N4_SHELL, xrl.N5_SHELL,
    xrl.N6_SHELL, xrl.N7_SHELL,
]

# xraylib's photoelectric cross section jumps at energies a little apart (up to
# about 0.5 %) from its EdgeEnergy() list, and a few listed sub-shell edges show no
# jump at all. The files follow the cross section itself: each listed edge is
# looked for as a discontinuity within a window around the listed energy.
EDGE_SCAN_STEPS = 4000          # samples across the window; steps of < 1e-5 relative
EDGE_SCAN_HALF_WIDTH = 0.015    # window half-width, relative, capped by neighbour edges
EDGE_MIN_JUMP = 1.01            # a ratio above this counts as an edge (smallest real: ~1.06)
EDGE_BISECTIONS = 60            # brackets the jump to ~1e-16 relative


def _log_photo(z, e):
    return math.log(xrl.CS_Photo(z, e))


def _find_jump(z, lo, hi):
    """Largest step of ln(tau) over [lo, hi] after removing the smooth E^-3 trend.

    Returns (a, b) bracketing the discontinuity, or None when there is no jump."""
    best = None
    prev_e, prev_g = lo, _log_photo(z, lo)
    for k in range(1, EDGE_SCAN_STEPS + 1):
        e = lo + (hi - lo) * k / EDGE_SCAN_STEPS
        g = _log_photo(z, e)
        step = (g - prev_g) + 3.0 * math.log(e / prev_e)
        if best is None or step > best[0]:
            best = (step, prev_e, e)
        prev_e, prev_g = e, g
    if best is None or best[0] < math.log(EDGE_MIN_JUMP):
        return None
    _, a, b = best
    ga, gb = _log_photo(z, a), _log_photo(z, b)
    for _ in range(EDGE_BISECTIONS):
        m = 0.5 * (a + b)
        if m <= a or m >= b:
            break
        gm = _log_photo(z, m)
        if gm - ga > gb - gm:
            b, gb = m, gm
        else:
            a, ga = m, gm
    return a, b


def photo_edges(z, lo_kev, hi_kev):
    """Database edges of element z within [lo_kev, hi_kev]: list of (a, b) brackets,
    a just below and b just above the jump of the photoelectric cross section."""
    listed = []
    for shell in SHELLS:
        try:
            e = xrl.EdgeEnergy(z, shell)
        except ValueError:
            continue
        if e > 0.0:
            listed.append(e)
    listed.sort()
    brackets = []
    for n, e in enumerate(listed):
        if not (lo_kev * (1 - EDGE_SCAN_HALF_WIDTH) <= e <= hi_kev * (1 + EDGE_SCAN_HALF_WIDTH)):
            continue
        half = EDGE_SCAN_HALF_WIDTH
        if n > 0:
            half = min(half, 0.5 * (e - listed[n - 1]) / e)
        if n + 1 < len(listed):
            half = min(half, 0.5 * (listed[n + 1] - e) / e)
        found = _find_jump(z, e * (1 - half), e * (1 + half))
        if found and lo_kev <= found[1] and found[0] <= hi_kev:
            brackets.append(found)
    return brackets


# ---------------------------------------------------------------------------
# Cross sections (cm2/g) of elements and mixtures by mass fraction
# ---------------------------------------------------------------------------


def mixture_sum(components, function, e):
    total = 0.0
    for z, w in components:
        total += w * function(z, e)
    return total


def coefficients(components, e):
    """(coherent, incoherent, photoelectric) mass attenuation coefficients, cm2/g."""
    return (
        mixture_sum(components, xrl.CS_Rayl, e),
        mixture_sum(components, xrl.CS_Compt, e),
        mixture_sum(components, xrl.CS_Photo, e),
    )


def total_on_grid(z, e, edges):
    """CS_Total at a grid energy; a grid energy inside an edge bracket (not the case
    for any shipped grid point) takes the value just above the edge."""
    for a, b in edges:
        if a <= e <= b:
            e = b
    return xrl.CS_Total(z, e)


# ---------------------------------------------------------------------------
# Mass energy-absorption coefficient of air
# ---------------------------------------------------------------------------

KN_INTERVALS = 2000  # Simpson intervals over cos(theta); converged far below 1e-8


def klein_nishina_transfer_fraction(e_kev):
    """Mean fraction of the photon energy given to the electron in a free-electron
    (Klein-Nishina) Compton scattering: sigma_tr / sigma, by Simpson's rule over mu."""
    alpha = e_kev / xrl.MEC2
    n = KN_INTERVALS
    sigma = 0.0
    sigma_tr = 0.0
    for k in range(n + 1):
        mu = -1.0 + 2.0 * k / n
        ratio = 1.0 / (1.0 + alpha * (1.0 - mu))  # E'/E
        dsigma = ratio * ratio * (ratio + 1.0 / ratio - (1.0 - mu * mu))
        weight = 1.0 if k in (0, n) else (4.0 if k % 2 else 2.0)
        sigma += weight * dsigma
        sigma_tr += weight * dsigma * (1.0 - ratio)
    return sigma_tr / sigma


def mean_k_fluorescence_kev(z):
    """Mean energy of the K x-ray lines, weighted by their radiative rates."""
    rate_sum = 0.0
    energy_sum = 0.0
    for line in (xrl.KA_LINE, xrl.KB_LINE):
        try:
            rate = xrl.RadRate(z, line)
            energy = xrl.LineEnergy(z, line)
        except ValueError:
            continue
        rate_sum += rate
        energy_sum += rate * energy
    return energy_sum / rate_sum if rate_sum > 0.0 else 0.0


def k_shell_photo(z, e):
    try:
        return xrl.CS_Photo_Partial(z, xrl.K_SHELL, e)
    except ValueError:
        return 0.0  # below the K edge


def air_components():
    air = xrl.GetCompoundDataNISTByName("Air, Dry (near sea level)")
    return list(zip(air["Elements"], air["massFractions"]))


def air_energy_absorption(e_kev):
    """mu_en/rho of dry air (cm2/g): photoabsorption less the K fluorescence that
    escapes, plus incoherent scattering times the Klein-Nishina transfer fraction.
    Coherent scattering deposits nothing; pair production is absent below 1 MeV and
    bremsstrahlung losses of the secondary electrons in air are < 0.1 % here."""
    f_kn = klein_nishina_transfer_fraction(e_kev)
    total = 0.0
    for z, w in air_components():
        tau = xrl.CS_Photo(z, e_kev)
        escape = (
            k_shell_photo(z, e_kev) * xrl.FluorYield(z, xrl.K_SHELL) * mean_k_fluorescence_kev(z) / e_kev
        )
        total += w * ((tau - escape) + xrl.CS_Compt(z, e_kev) * f_kn)
    return total


# ---------------------------------------------------------------------------
# Materials of the optional filter library
# ---------------------------------------------------------------------------

# (file stem, name line, atomic number); density from xraylib's ElementDensity. The name line is
# the chemical symbol: the calculator's filter list draws the name at x = 2 and the thickness at
# x = 90 of its 143 units, so a name must end before the thickness column (data/README.md keeps
# the element names).
ELEMENTS = [
    ("Be", "Be", 4),
    ("C", "C", 6),
    ("Al", "Al", 13),
    ("Ti", "Ti", 22),
    ("Fe", "Fe", 26),
    ("Ni", "Ni", 28),
    ("Cu", "Cu", 29),
    ("Zn", "Zn", 30),
    ("Nb", "Nb", 41),
    ("Mo", "Mo", 42),
    ("Rh", "Rh", 45),
    ("Ag", "Ag", 47),
    ("Cd", "Cd", 48),
    ("Sn", "Sn", 50),
    ("Gd", "Gd", 64),
    ("Er", "Er", 68),
    ("Ta", "Ta", 73),
    ("W", "W", 74),
    ("Au", "Au", 79),
    ("Pb", "Pb", 82),
]

# (file stem, name line, [(xraylib NIST compound name, mass share)]). Short names and file
# names: the name ends before the filter list's thickness column, and the file name shows whole
# in the filter dialog's file list (data/README.md gives the full descriptions).
# Breast tissue is not in the NIST list: it is taken as the common 50 % glandular /
# 50 % adipose model by mass, with ICRP soft tissue standing for glandular tissue.
MIXTURES = [
    ("Water", "Water", [("Water, Liquid", 1.0)]),
    ("PMMA", "PMMA", [("Polymethyl Methacralate (Lucite, Perspex)", 1.0)]),
    ("Polythene", "Polyethylene", [("Polyethylene", 1.0)]),
    ("SoftTissue", "Soft tissue", [("Tissue, Soft (ICRP)", 1.0)]),
    ("Bone", "Cortical bone", [("Bone, Cortical (ICRP)", 1.0)]),
    ("Adipose", "Adipose tissue", [("Adipose Tissue (ICRP)", 1.0)]),
    ("Breast", "Breast 50/50",
     [("Tissue, Soft (ICRP)", 0.5), ("Adipose Tissue (ICRP)", 0.5)]),
    ("Air", "Air", [("Air, Dry (near sea level)", 1.0)]),
    # Detector layers a study's receptor may absorb in (crystal densities; a phosphor screen's
    # packing density is set in the study).
    ("CsI", "CsI", [("Cesium Iodide", 1.0)]),
    ("Gd2O2S", "Gd2O2S", [("Gadolinium Oxysulfide", 1.0)]),
]

# The materials a study may use as its slab or as the air around it: each gets its scattering
# file STEM.xfs beside STEM.mix (water keeps Water.xfs of water_xfs_text).
PHANTOM_MATERIALS = ["PMMA", "Polythene", "SoftTissue", "Bone", "Adipose", "Breast", "Air"]

# Benchmark materials defined by their published composition rather than by a NIST compound:
# (file stem, name line, density g/cm3, [(atomic number, relative atom count)]).
# TG195: the soft tissue of AAPM Report of Task Group 195 (Sechopoulos et al., Med. Phys.
# 42 (2015) 5679-5691), its case 2 slab; atom counts per 100 atoms as the report states them.
ATOM_COUNT_MATERIALS = [
    ("TG195", "TG195 tissue", 1.03,
     [(1, 62.954), (6, 12.908), (7, 1.167), (8, 22.784), (11, 0.0263), (15, 0.0391),
      (16, 0.0566), (17, 0.0342), (19, 0.0310)]),
]


def atom_count_composition(counts):
    """Element mass fractions from relative atom counts, with xraylib's atomic weights."""
    masses = [(z, n * xrl.AtomicWeight(z)) for z, n in counts]
    total = sum(m for _, m in masses)
    return [(z, m / total) for z, m in masses]


def mixture_composition(parts):
    """Element mass fractions and density of a mixture of NIST compounds. The
    density assumes additive volumes: 1/rho = sum(share_k / rho_k)."""
    fractions = {}
    specific_volume = 0.0
    for name, share in parts:
        data = xrl.GetCompoundDataNISTByName(name)
        specific_volume += share / data["density"]
        for z, w in zip(data["Elements"], data["massFractions"]):
            fractions[z] = fractions.get(z, 0.0) + share * w
    return sorted(fractions.items()), 1.0 / specific_volume


# ---------------------------------------------------------------------------
# Material attenuation file rows
# ---------------------------------------------------------------------------


def ceil_4_digits_mev(e_kev):
    """Edge energy in MeV rounded up to the 4 significant digits that the layout
    prints: every energy below the database's edge then stays on the low side."""
    d = Decimal(repr(e_kev / 1000.0))
    exponent = d.adjusted()
    quantum = Decimal(1).scaleb(exponent - 3)
    return float(d.quantize(quantum, rounding=ROUND_CEILING))


def material_rows(components):
    """Sorted rows (energy MeV, coherent, incoherent, photoelectric) on the base grid,
    with each edge of the mixture as two rows of the same printed energy."""
    lo, hi = MATERIAL_EDGE_RANGE_KEV
    brackets = []
    for z, _ in components:
        brackets.extend(photo_edges(z, lo, hi))
    # Edges whose printed energies coincide become one pair: below all, above all.
    groups = {}
    for a, b in brackets:
        key = "%.3E" % ceil_4_digits_mev(b)
        ga, gb = groups.get(key, (a, b))
        groups[key] = (min(a, ga), max(b, gb))
    rows = []
    edge_printed = set()
    for key, (a, b) in groups.items():
        e_mev = float(key)
        rows.append((e_mev, 0) + coefficients(components, a))
        rows.append((e_mev, 1) + coefficients(components, b))
        edge_printed.add(key)
    for e_kev in material_base_grid_kev():
        e_mev = e_kev / 1000.0
        key = "%.3E" % e_mev
        if key in edge_printed:
            continue
        # A grid point above an edge but printed below its rounded-up energy would
        # land on the wrong side of the edge rows: leave it out.
        if any(a <= e_kev < float(k) * 1000.0 for k, (a, _) in groups.items()):
            continue
        rows.append((e_mev, 0) + coefficients(components, e_kev))
    rows.sort(key=lambda r: (r[0], r[1]))
    return [(r[0],) + r[2:] for r in rows]


def format_real(value):
    """Shortest text of a real that always carries a decimal point."""
    text = "%.6g" % value
    if "." not in text and "e" not in text:
        text += ".0"
    return text


def material_file_text(name, density, rows):
    assert len(name) <= 30, name
    lines = [name, format_real(density), "%d" % len(rows)]
    for e, coh, incoh, photo in rows:
        total = coh + incoh + photo
        lines.append(
            "%9.3E %9.3E %9.3E %9.3E %9.3E %9.3E" % (e, coh, incoh, photo, total, incoh + photo)
        )
    return "\n".join(lines) + "\n"


# ---------------------------------------------------------------------------
# The files
# ---------------------------------------------------------------------------


def mus_kv_text():
    """Mus-KV.dat: energy, linear attenuation (1/cm) of W, Al, Cu, mu_en/rho of air."""
    metals = [74, 13, 29]
    edges = {z: photo_edges(z, GRID_STEP_KEV, GRID_STEP_KEV * GRID_BINS) for z in metals}
    lines = []
    for i in range(1, GRID_BINS + 1):
        e = grid_energy_kev(i)
        mus = [total_on_grid(z, e, edges[z]) * xrl.ElementDensity(z) for z in metals]
        fields = ["%5.1f" % e] + ["%.6E" % m for m in mus] + ["%.6E" % air_energy_absorption(e)]
        lines.append("  ".join(fields))
    return "\n".join(lines) + "\n"


def pb_mus_text():
    """PbMus.dat: energy (keV, columns 1-5), linear attenuation of lead (1/cm, 6-16)."""
    z = 82
    edges = photo_edges(z, GRID_STEP_KEV, GRID_STEP_KEV * GRID_BINS)
    lines = []
    for i in range(1, GRID_BINS + 1):
        e = grid_energy_kev(i)
        lines.append("%5.1f%11.4E" % (e, total_on_grid(z, e, edges) * xrl.ElementDensity(z)))
    return "\n".join(lines) + "\n"


def water_xfs_text():
    """Water.xfs: x (1/Angstrom), F = sqrt(2 F_H^2 + F_O^2), S = 2 S_H + S_O."""
    assert len(WATER_XFS_GRID) == 45
    lines = []
    for x in WATER_XFS_GRID:
        f_h, f_o = xrl.FF_Rayl(1, x), xrl.FF_Rayl(8, x)
        # S(0) = 0: no momentum transfer, no incoherent scattering (xraylib starts above 0).
        s = 0.0 if x == 0.0 else 2.0 * xrl.SF_Compt(1, x) + xrl.SF_Compt(8, x)
        f = math.sqrt(2.0 * f_h * f_h + f_o * f_o)
        lines.append("%10.4f%12.6f%12.6f" % (x, f, s))
    return "\n".join(lines) + "\n"


def scatter_file_text(components):
    """STEM.xfs of a material given as element mass fractions: x (1/Angstrom), F and S of the
    mixture in the independent-atom approximation, per amount of material holding 10 electrons
    (water's molecule), so that the numbers read like water's file:

        F(x) = sqrt(sum n_i F_i(x)^2)        S(x) = sum n_i S_i(x)

    with n_i = 10 (w_i / A_i) / sum_j (w_j Z_j / A_j) atoms of element i. The simulator uses
    F only through its normalised cumulative table and S only through S / S(max), so the scale
    serves readability alone."""
    electrons = sum(w * z / xrl.AtomicWeight(z) for z, w in components)
    counts = [(z, 10.0 * (w / xrl.AtomicWeight(z)) / electrons) for z, w in components]
    lines = []
    printed = []
    for x in WATER_XFS_GRID:
        f2 = sum(n * xrl.FF_Rayl(z, x) ** 2 for z, n in counts)
        s = 0.0 if x == 0.0 else sum(n * xrl.SF_Compt(z, x) for z, n in counts)
        printed.append("%12.6f" % s)
        lines.append("%10.4f%12.6f" % (x, math.sqrt(f2)) + printed[-1])
    # The simulator takes the last row's S as the largest.
    assert float(printed[-1]) == max(float(p) for p in printed)
    return "\n".join(lines) + "\n"


def phantom_text():
    """A default run: 1 mm lead, 10 cm water, 30 cm field, FFD 100 cm, 1e6 histories."""
    return "1.0\n10.0\n30.0\n100.0\n1.0E6\nResult.dat\n"


def write_file(directory, name, text):
    """Write under a temporary name in the same directory, then rename over the old."""
    path = os.path.join(directory, name)
    temporary = path + ".tmp"
    with open(temporary, "w", encoding="ascii", newline="\n") as out:
        out.write(text)
    os.replace(temporary, path)


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: make_data.py OUTPUT_DIR\n")
        return 2
    out = argv[1]
    os.makedirs(out, exist_ok=True)
    write_file(out, "Mus-KV.dat", mus_kv_text())
    write_file(out, "PbMus.dat", pb_mus_text())
    write_file(out, "Water.xfs", water_xfs_text())
    write_file(out, "Phantom.dat", phantom_text())
    for stem, name, z in ELEMENTS:
        rows = material_rows([(z, 1.0)])
        assert len(rows) <= MATERIAL_MAX_ROWS, stem
        write_file(out, stem + ".ele", material_file_text(name, xrl.ElementDensity(z), rows))
    for stem, name, parts in MIXTURES:
        components, density = mixture_composition(parts)
        rows = material_rows(components)
        limit = WATER_MAX_ROWS if stem == "Water" else MATERIAL_MAX_ROWS
        assert len(rows) <= limit, stem
        write_file(out, stem + ".mix", material_file_text(name, density, rows))
        if stem in PHANTOM_MATERIALS:
            write_file(out, stem + ".xfs", scatter_file_text(components))
    for stem, name, density, counts in ATOM_COUNT_MATERIALS:
        components = atom_count_composition(counts)
        rows = material_rows(components)
        assert len(rows) <= MATERIAL_MAX_ROWS, stem
        write_file(out, stem + ".mix", material_file_text(name, density, rows))
        write_file(out, stem + ".xfs", scatter_file_text(components))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
