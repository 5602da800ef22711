#!/usr/bin/python3
"""The TG-195 radiography benchmark (case 2): phantomrun's study examples against the published
energies absorbed in the soft-tissue slab and its nine VOIs.

Runs examples/tg195-case2-mono.toml and examples/tg195-case2-120kVp.toml with the given number
of histories, reads each region from the companion file (regions/<name>/total and total_error,
keV per history) and compares it with examples/tg195-reference.csv (eV per emitted photon, from
AAPM Report of Task Group 195, Sechopoulos et al., Med. Phys. 42 (2015) 5679-5691). A region
passes when it lies within 2 % of the reference or within 3 of its standard errors.

    /usr/bin/python3 tools/validation/tg195.py --build build [--histories 1e7]

Prints the table (Markdown) and exits with status 1 when a region fails. validate.py runs the
same comparison as a section of the validation report.
"""

import argparse
import csv
import os
import subprocess
import sys
import tempfile

import h5py

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
EXAMPLES = os.path.join(ROOT, "examples")
CASES = [("mono", "tg195-case2-mono.toml", "mono_56.4keV", "56.4 keV"),
         ("120kVp", "tg195-case2-120kVp.toml", "spectrum_120kVp", "120 kVp")]
RELATIVE_BAND = 0.02
SIGMA_BAND = 3.0


def reference():
    """{column: {region: eV per emitted photon}} from the shipped copy of the published table."""
    values = {}
    with open(os.path.join(EXAMPLES, "tg195-reference.csv")) as f:
        rows = [line for line in f if not line.startswith("#")]
    for row in csv.DictReader(rows):
        for column, text in row.items():
            if column != "region":
                values.setdefault(column, {})[row["region"]] = float(text)
    return values


def run_case(build, study, histories, folder, threads=None):
    """Runs one study; returns {region: (eV per history, standard error in eV)}."""
    result = os.path.join(folder, os.path.splitext(study)[0] + ".dat")
    args = [os.path.join(build, "bin", "phantomrun"), "--study", os.path.join(EXAMPLES, study),
            "--data", os.path.join(ROOT, "data"), "--set", f"run.histories={histories:g}",
            "--result", result]
    if threads:
        args += ["--threads", str(threads)]
    done = subprocess.run(args, capture_output=True, text=True, stdin=subprocess.DEVNULL)
    if done.returncode != 0:
        raise RuntimeError(f"phantomrun failed ({' '.join(args)}):\n{done.stdout}{done.stderr}")
    regions = {}
    with h5py.File(os.path.splitext(result)[0] + ".h5", "r") as f:
        for name, group in f["regions"].items():
            regions[name] = (group["total"][()] * 1000.0, group["total_error"][()] * 1000.0)
        simulated = int(f.attrs["histories_simulated"])
    return regions, simulated


def compare(ref, found):
    """Rows (region, reference, found, deviation %, standard error, z, pass) in the reference's
    order."""
    rows = []
    for region, expected in ref.items():
        value, error = found[region]
        deviation = (value - expected) / expected
        z = (value - expected) / error if error > 0 else float("inf")
        passed = abs(deviation) <= RELATIVE_BAND or abs(z) <= SIGMA_BAND
        rows.append((region, expected, value, 100.0 * deviation, error, z, passed))
    return rows


def markdown(rows, label):
    lines = [f"| region ({label}) | TG-195 (eV) | this project (eV) | deviation | standard error (eV) "
             "| z | within 2 % or 3 SE |", "|---|---|---|---|---|---|---|"]
    for region, expected, value, deviation, error, z, passed in rows:
        lines.append(f"| {region} | {expected:.2f} | {value:.2f} | {deviation:+.2f} % | {error:.2f} "
                     f"| {z:+.1f} | {'yes' if passed else 'NO'} |")
    return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--histories", type=float, default=1e7)
    parser.add_argument("--threads", type=int, default=None)
    args = parser.parse_args()
    ref = reference()
    failed = 0
    with tempfile.TemporaryDirectory(prefix="tg195-") as tmp:
        for _, study, column, label in CASES:
            found, simulated = run_case(os.path.abspath(args.build), study, args.histories, tmp,
                                        args.threads)
            rows = compare(ref[column], found)
            failed += sum(1 for r in rows if not r[-1])
            print(f"{study}: {simulated} histories\n")
            print(markdown(rows, label))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
