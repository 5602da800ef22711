"""Runs the sections and writes docs/validation.md.

    /usr/bin/python3 tools/validation/validate.py --build build --out docs [--mode short|default|long]

--mode short is the quick version the tests run (reduced histories, smaller families of
figures), default what `make validate` runs, long the 10^8-history comparison of the
generators (VALIDATE_LONG=1). Debian's system Python sees python3-numpy, python3-matplotlib,
python3-h5py and python3-scipy.
"""

import argparse
import os
import sys
import tempfile

from . import common
from .common import CONSISTENCY, PHYSICS, PLAUSIBILITY, Report, table
from .sections import (generators, hvl_domain, nist_data, rqr, sampling, scatter, tg195_case2,
                       tg195_spectra, transport)

# Sizes and false-alarm rates of each mode. The sampling histograms have 40 bins; the transport
# runs aim at a number of transmitted photons and stop at a cap; the generator comparison and
# the scatter runs use fixed numbers of histories. `false_alarm` is the probability that a
# family of statistical figures fails by chance although the program is right.
MODES = {
    "short": dict(tg195_histories=200_000, samples=50_000, reference_transport=False, transmitted=300, transport_cap=250_000,
                  compare=200_000, scatter=150_000, min_histories=10_000, false_alarm=1e-3,
                  domain_kv=(30, 80, 150)),
    "default": dict(tg195_histories=10_000_000, samples=1_000_000, reference_transport=True, transmitted=4_000,
                    transport_cap=4_000_000, compare=10_000_000, scatter=2_000_000,
                    min_histories=200_000, false_alarm=1e-2,
                    domain_kv=tuple(range(20, 151, 10))),
}
MODES["long"] = dict(MODES["default"], compare=100_000_000)

# The sections in the report's order: each module has TITLE, KIND and run(context). A new
# section is one module added here.
SECTIONS = [("tg195", tg195_spectra), ("tg195-case2", tg195_case2), ("nist", nist_data),
            ("transport", transport),
            ("hvl-domain", hvl_domain), ("rqr", rqr), ("sampling", sampling),
            ("generators", generators), ("scatter", scatter)]
PART_LETTERS = {PHYSICS: "A", CONSISTENCY: "B", PLAUSIBILITY: "C"}
PART_TITLES = {
    PHYSICS: "A. Physics: against outside references",
    CONSISTENCY: "B. Consistency of the code",
    PLAUSIBILITY: "C. Behaviour without a published reference",
}
PART_TEXTS = {
    PHYSICS: "Published benchmarks, reference data tables and closed forms of the physics, none "
             "of them derived from the code under test.",
    CONSISTENCY: "The code against itself: the HVL procedure against the air-kerma definition on "
                 "the same data, the root finder of matching, the samplers against the tables "
                 "they sample, the reference generator against a modern one. A pass shows the "
                 "code does what it is meant to; it says nothing about the physics.",
    PLAUSIBILITY: "Trends the physics requires where no published value is compared yet.",
}


class Context:
    def __init__(self, report, build, tmp, settings):
        self.report = report
        self.build = build
        self.tmp = tmp
        self.settings = settings


def labels(chosen):
    """Section labels (A1, A2, B1, ...) in the report's order."""
    counters, result = {}, {}
    for name, module in SECTIONS:
        if name in chosen:
            counters[module.KIND] = counters.get(module.KIND, 0) + 1
            result[name] = f"{PART_LETTERS[module.KIND]}{counters[module.KIND]}"
    return result


def main():
    parser = argparse.ArgumentParser(description="The validation report of the model and the "
                                                 "Monte Carlo.")
    parser.add_argument("--build", default=os.path.join(common.ROOT, "build"))
    parser.add_argument("--out", default=os.path.join(common.ROOT, "docs"))
    parser.add_argument("--mode", choices=sorted(MODES), default="default")
    parser.add_argument("--sections", default=",".join(name for name, _ in SECTIONS),
                        help="comma-separated names of the sections to run: " +
                             ", ".join(name for name, _ in SECTIONS))
    args = parser.parse_args()
    settings = MODES[args.mode]
    chosen = args.sections.split(",")
    unknown = [c for c in chosen if c not in dict(SECTIONS)]
    if unknown:
        parser.error(f"unknown section {', '.join(unknown)}")
    build = os.path.abspath(args.build)
    report = Report(os.path.abspath(args.out), args.mode, settings)
    label = labels(chosen)
    if len(chosen) == len(SECTIONS):
        # The whole report: pictures of sections that are gone must not stay behind.
        for name in os.listdir(report.picture_dir):
            if name.endswith(".png"):
                os.remove(os.path.join(report.picture_dir, name))
    with tempfile.TemporaryDirectory(prefix="validate-") as tmp:
        for name, module in SECTIONS:
            if name not in chosen:
                continue
            print(f"validate: {label[name]} {name}", file=sys.stderr, flush=True)
            report.section, report.kind = label[name], module.KIND
            report.add(f"### {label[name]}. {module.TITLE}\n")
            module.run(Context(report, build, tmp, settings))

    failed = report.failed()
    text = f"""# Validation report

How close the spectrum model and the Monte Carlo simulation come to physics: generated by
`make validate` ({args.mode} mode{", `VALIDATE_LONG=1`" if args.mode == "long" else ""}); every
number and picture below comes from that run. Rerun it on your machine to regenerate this page
and the plots in `docs/validation/`; it exits with status 1 when a check leaves its band.

Sizes of this run: {settings['samples']:,} samples per angular histogram; narrow-beam runs of
{settings['min_histories']:,} ... {settings['transport_cap']:,} histories; {settings['compare']:,}
histories per run in the generator comparison; {settings['scatter']:,} histories per scatter run.
Statistical bands: each family of figures compared at once fails by chance with probability
{settings['false_alarm']:g} when the program is right (the false-alarm rate; per-figure bands
from SciPy's distributions, widened for the number of figures in the family).

**Checks**: {len(report.checks) - len(failed)} of {len(report.checks)} within their bands
({sum(c[1] == PHYSICS for c in report.checks)} physics checks against outside references,
{sum(c[1] == CONSISTENCY for c in report.checks)} consistency checks of the code,
{sum(c[1] == PLAUSIBILITY for c in report.checks)} plausibility checks).
"""
    if failed:
        text += "\n" + table(["section", "check", "found"], [[c[0], c[2], c[4]] for c in failed])
    if report.statements:
        text += "\n## What a user can quote\n\n" + "\n".join(
            f"- {s} (section {where})" for where, s in report.statements) + "\n"
    for kind in (PHYSICS, CONSISTENCY, PLAUSIBILITY):
        if report.parts[kind]:
            text += f"\n## {PART_TITLES[kind]}\n\n{PART_TEXTS[kind]}\n\n" + "\n".join(
                report.parts[kind])
    text += "\n## All checks\n\n" + table(
        ["section", "kind", "check", "found", "result"],
        [[c[0], c[1], c[2], c[4], "pass" if c[3] else "FAIL"] for c in report.checks])
    path = os.path.join(report.out_dir, "validation.md")
    with open(path + ".tmp", "w") as f:
        f.write(text)
    os.replace(path + ".tmp", path)
    print(f"validate: {len(report.checks) - len(failed)} of {len(report.checks)} checks passed; "
          f"wrote {path}", file=sys.stderr)
    for c in failed:
        print(f"validate: FAIL section {c[0]}: {c[2]}: {c[4]}", file=sys.stderr)
    return 1 if failed else 0
