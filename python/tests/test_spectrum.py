"""Spectrum against fluencalc: the same files and the same figures for a table of beams, the
failures as exceptions, and the arrays as views without copies."""
import gc
import math

import numpy as np
import pytest

import xray_toolset as xt
from conftest import run_program

# (Spectrum arguments, filters in order, fluencalc options). Numbers as texts where the header
# must show them as typed.
CASES = [
    ({}, [], []),
    ({"kv": 80, "rectification": "three-phase", "inherent_al": 3},
     [("Al", 1.0), ("Cu", 0.1)],
     ["--kv", "80", "--rectification", "three-phase", "--inherent", "3", "--al", "1", "--cu",
      "0.1"]),
    ({"kv": 50, "target_angle": 16, "rectification": "single-phase", "inherent_al": 1.5},
     [("PMMA.mix", 10), ("Mo.ele", 0.03)],
     ["--kv", "50", "--angle", "16", "--rectification", "single-phase", "--inherent", "1.5",
      "--filter", "PMMA.mix:10", "--filter", "Mo.ele:0.03"]),
    # No HVL in aluminium within 30 mm: the figures that need it are missing.
    ({"kv": 150}, [("Cu", 10)], ["--kv", "150", "--cu", "10"]),
    # Texts as typed, a voltage above the limit.
    ({"kv": "200", "inherent_al": "2.50"}, [],
     ["--kv", "200", "--inherent", "2.50"]),
]

FIGURES = [
    ("HVL (exposure-weighted)", "mm Al", lambda s: s.hvl("Al"), 3),
    ("HVL (exposure-weighted)", "mm Cu", lambda s: s.hvl("Cu"), 3),
    ("Second HVL (exposure-weighted)", "mm Al", lambda s: s.second_hvl("Al"), 3),
    ("Second HVL (exposure-weighted)", "mm Cu", lambda s: s.second_hvl("Cu"), 3),
    ("Homogeneity coefficient (exposure-weighted), Al", "", lambda s: s.homogeneity("Al"), 3),
    ("Homogeneity coefficient (exposure-weighted), Cu", "", lambda s: s.homogeneity("Cu"), 3),
    ("Effective energy (mono-energetic, same first HVL in Al)", "keV",
     lambda s: s.effective_energy(), 2),
    ("Mean photon energy (fluence-weighted)", "keV", lambda s: s.mean_energy("fluence"), 2),
    ("Mean photon energy (exposure-weighted)", "keV", lambda s: s.mean_energy("exposure"), 2),
]


def printed(value, decimals):
    return "-----" if math.isnan(value) else f"{value:.{decimals}f}"


def fluencalc_lines(tmp_path, data, options):
    out = run_program("fluencalc", "--data", data, "--out", tmp_path / "c.dat", "--csv",
                      tmp_path / "c.csv", *options, cwd=tmp_path).stdout
    return out.splitlines()


def python_spectrum(data, arguments, filters):
    with pytest.warns() if arguments.get("kv") == "200" else _nothing():
        spectrum = xt.Spectrum(data=str(data), **arguments)
    for material, mm in filters:
        spectrum.filter(material, mm)
    return spectrum


class _nothing:
    def __enter__(self):
        return self

    def __exit__(self, *exc):
        return False


@pytest.mark.parametrize("arguments,filters,options", CASES)
def test_same_files_and_figures_as_fluencalc(tmp_path, data, arguments, filters, options):
    lines = fluencalc_lines(tmp_path, data, options)
    spectrum = python_spectrum(data, arguments, filters)
    spectrum.write_exchange(str(tmp_path / "p.dat"))
    spectrum.to_csv(str(tmp_path / "p.csv"))
    assert (tmp_path / "p.dat").read_bytes() == (tmp_path / "c.dat").read_bytes()
    # The CSV differs only in its first comment line, which names the producer.
    ours = (tmp_path / "p.csv").read_bytes().split(b"\r\n")
    theirs = (tmp_path / "c.csv").read_bytes().split(b"\r\n")
    assert ours[0].startswith(b"# xray_toolset ") and ours[1:] == theirs[1:]
    assert lines[0] == "Beam: " + spectrum.beam
    expected = [f"{label}: {printed(get(spectrum), decimals)}{' ' + unit if unit else ''}"
                for label, unit, get, decimals in FIGURES]
    assert [line for line in lines if line.split(":")[0] in {f[0] for f in FIGURES}] == expected


@pytest.mark.parametrize("absorber,measured,option", [("hvl_al", 3.0, "--match-al"),
                                                      ("hvl_cu", 0.1, "--match-cu"),
                                                      ("hvl_al", 0.5, "--match-al")])
def test_matching_as_fluencalc(tmp_path, data, absorber, measured, option):
    lines = fluencalc_lines(tmp_path, data, ["--kv", "80", option, str(measured)])
    spectrum = xt.Spectrum(kv=80, data=str(data))
    matched = spectrum.match_inherent(**{absorber: measured})
    assert lines[1] == f"Matched inherent filtration: {matched:.3f} mm Al"
    assert spectrum.inherent_al == matched
    spectrum.write_exchange(str(tmp_path / "p.dat"))
    assert (tmp_path / "p.dat").read_bytes() == (tmp_path / "c.dat").read_bytes()


def test_japanese_header_as_fluencalc(tmp_path, data):
    run_program("fluencalc", "--data", data, "--edition", "ja", "--out", tmp_path / "c.dat")
    xt.Spectrum(data=str(data)).write_exchange(str(tmp_path / "p.dat"), edition="ja")
    assert (tmp_path / "p.dat").read_bytes() == (tmp_path / "c.dat").read_bytes()


def bad_material(tmp_path):
    path = tmp_path / "Bad.mix"
    path.write_text("Bad\n-1.0\n2\n")
    return str(path)


@pytest.mark.parametrize("make,error,reason", [
    (lambda d, t: xt.Spectrum(data=str(t)), xt.DataFileError, "FileCannotBeOpened"),
    (lambda d, t: xt.Spectrum(data=str(d)).filter(str(t / "none.mix"), 1), xt.DataFileError,
     "FileCannotBeOpened"),
    (lambda d, t: xt.Spectrum(data=str(d)).filter(bad_material(t), 1), xt.DataFileError,
     "MaterialDensityNegative"),
    (lambda d, t: xt.Spectrum(target_angle=0, data=str(d)).hvl(), xt.ConditionsError,
     "TargetAngleTangentZero"),
    (lambda d, t: xt.Spectrum(kv=40, data=str(d)).filter("Cu", 1000).hvl(), xt.SpectrumError,
     "NoPhotonPassesFiltration"),
    (lambda d, t: xt.Spectrum(kv=80, data=str(d)).match_inherent(hvl_al=40), xt.MatchingError,
     "AluminumHvlUnreachable"),
    (lambda d, t: xt.Spectrum(data=str(d)).write_exchange(str(t)), xt.OutputFileError,
     "FileNotReplaced"),
    (lambda d, t: xt.Spectrum(kv=math.nan, data=str(d)), xt.XrayError, ""),
    (lambda d, t: xt.Spectrum(rectification="dc", data=str(d)), xt.XrayError, ""),
    (lambda d, t: xt.Spectrum(data=str(d)).hvl("Pb"), xt.XrayError, ""),
    (lambda d, t: xt.Spectrum(data=str(d)).match_inherent(), xt.XrayError, ""),
    (lambda d, t: xt.Spectrum(data=str(d)).filter("PMMA.mix", 1).filter("PMMA.mix", 1)
     .filter("PMMA.mix", 1).filter("PMMA.mix", 1), xt.XrayError, ""),
])
def test_failures_raise_with_the_reason(tmp_path, data, make, error, reason):
    with pytest.raises(error) as raised:
        make(data, tmp_path)
    assert isinstance(raised.value, ValueError)
    assert raised.value.reason == reason
    assert str(raised.value)


def test_failed_write_leaves_the_old_file(tmp_path, data):
    target = tmp_path / "B_FLUEN.dat"
    target.write_bytes(b"old")
    (tmp_path / ("B_FLUEN.dat.%d.tmp" % __import__("os").getpid())).mkdir()
    with pytest.raises(xt.OutputFileError):
        xt.Spectrum(data=str(data)).write_exchange(str(target))
    assert target.read_bytes() == b"old"


def test_arrays_are_read_only_views_that_outlive_the_spectrum(data):
    spectrum = xt.Spectrum(kv=80, data=str(data))
    first = spectrum.fluence
    assert np.shares_memory(first, spectrum.fluence)
    assert not first.flags.writeable and not first.flags.owndata
    assert first.shape == spectrum.energies.shape == (300,)
    assert spectrum.energies[0] == 0.5 and spectrum.energies[-1] == 150.0
    assert first[spectrum.energies > 80].sum() == 0
    before = first.copy()
    exposure = spectrum.exposure
    spectrum.filter("Al", 2)
    assert not np.shares_memory(first, spectrum.fluence)
    del spectrum
    gc.collect()
    np.testing.assert_array_equal(first, before)
    assert exposure.sum() > 0


def test_filters_accumulate_and_copies_are_independent(data):
    base = xt.Spectrum(kv=70, data=str(data))
    thick = base.copy().filter("Al", 1).filter("Al", 1.5)
    assert thick.added_al == 2.5 and base.added_al == 0
    same = xt.Spectrum(kv=70, data=str(data)).filter("Al", 2.5)
    assert thick.hvl() == same.hvl() > base.hvl()
    assert "HVL" in repr(thick) and "70 kV" in repr(thick)


def test_help_explains_units_and_every_name_has_a_docstring():
    import pydoc
    text = pydoc.render_doc(xt, renderer=pydoc.plaintext)
    for unit in ("kV", "keV", "mm", "cm", "degrees", "per history"):
        assert unit in text
    for name in dir(xt):
        if not name.startswith("_"):
            thing = getattr(xt, name)
            assert getattr(thing, "__doc__", None), name
            for member, value in vars(thing).items() if isinstance(thing, type) else []:
                if not member.startswith("_") and callable(value):
                    assert value.__doc__, f"{name}.{member}"
