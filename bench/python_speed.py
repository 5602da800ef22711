#!/usr/bin/env python3
"""What the Python module costs beside the C++ it calls, measured in one run.

1. A spectrum with its HVLs: `Spectrum(kv=80)`, `hvl("Al")`, `hvl("Cu")` from Python against the
   same engine calls in bench_engine (BM_SpectrumWithHvls80kV); also with every beam-quality
   figure (BM_SpectrumWithBeamQuality80kV). Goal: Python / C++ <= 1.3.
2. A seeded simulation: histories per second of `simulate` against `phantomrun --seed` on the
   same inputs and threads. Goal: within 3 %.

The two sides take turns (rounds), and each side's figure is the minimum over the rounds: on a
machine shared with other work a round can only be slowed, never sped up. Spectra are timed in
CPU seconds of the process, simulations in the run's own CPU and wall-clock seconds as its
companion values give them (the simulation only, without reading the inputs). CPU seconds are
the figure to trust on a loaded machine; with more than one thread the wall-clock figure is the
one that shows waiting threads.

Usage: bench/python_speed.py [--build build] [--rounds 5] [--histories 2e6] [--threads 1]
       [--skip-simulation]
"""
import argparse
import json
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
DATA = ROOT / "data"


def cpp_spectrum_seconds(build):
    """Seconds of CPU per call of each engine benchmark, from one run of bench_engine."""
    out = subprocess.run(
        [str(build / "bin" / "bench_engine"),
         "--benchmark_filter=BM_SpectrumWith(Hvls|BeamQuality)80kV$",
         "--benchmark_min_time=0.5", "--benchmark_format=json"],
        check=True, capture_output=True, text=True).stdout
    units = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
    return {b["name"]: b["cpu_time"] * units[b["time_unit"]]
            for b in json.loads(out)["benchmarks"]}


def python_spectrum_seconds(xt, all_figures, seconds=0.5):
    """CPU seconds per spectrum from Python, over a loop of about `seconds`."""
    data = str(DATA)

    def one():
        s = xt.Spectrum(kv=80, data=data)
        s.hvl("Al")
        s.hvl("Cu")
        if all_figures:
            s.second_hvl("Al")
            s.effective_energy()

    one()  # the attenuation table is read once per folder, as the C++ side reads it once
    calls, start = 0, time.process_time()
    while time.process_time() - start < seconds:
        for _ in range(10):
            one()
        calls += 10
    return (time.process_time() - start) / calls


def write_inputs(xt, folder, histories):
    """The five input files of a run in `folder`: the shipped data and an 80 kV spectrum."""
    for name in ("Water.mix", "Water.xfs", "PbMus.dat", "Phantom.dat"):
        shutil.copy(DATA / name, folder / name)
    xt.Spectrum(kv=80, data=str(DATA)).write_exchange(str(folder / "B_FLUEN.dat"))


def phantomrun_rates(xt, build, folder, histories, threads, seed):
    """Histories per CPU second and per wall-clock second of phantomrun's simulation."""
    subprocess.run(
        [str(build / "bin" / "phantomrun"), "--no-wait", "--seed", str(seed), "--threads",
         str(threads), "--histories", str(histories), "--result", "bench.txt"],
        cwd=folder, check=True, capture_output=True, text=True)
    return rates(xt.read_companion(str(folder / "bench.h5")))


def python_rates(xt, folder, histories, threads, seed):
    return rates(xt.simulate(str(folder), histories=histories, seed=seed, threads=threads))


def rates(run):
    p = run.parameters
    return p["histories_simulated"] / p["cpu_seconds"], p["histories_simulated"] / p["wall_seconds"]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=str(ROOT / "build"))
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--histories", type=float, default=2e6)
    parser.add_argument("--threads", type=int, default=1)
    parser.add_argument("--skip-simulation", action="store_true")
    args = parser.parse_args()
    build = pathlib.Path(args.build).resolve()
    sys.path.insert(0, str(build / "python"))
    import xray_toolset as xt

    cpp, py = {}, {}
    for _ in range(args.rounds):
        for name, seconds in cpp_spectrum_seconds(build).items():
            cpp[name] = min(cpp.get(name, float("inf")), seconds)
        for name, figures in (("BM_SpectrumWithHvls80kV", False),
                              ("BM_SpectrumWithBeamQuality80kV", True)):
            py[name] = min(py.get(name, float("inf")), python_spectrum_seconds(xt, figures))
    print(f"spectra (CPU time per call, minimum of {args.rounds} interleaved rounds)")
    for name, label in (("BM_SpectrumWithHvls80kV", "80 kV spectrum + HVL Al, Cu"),
                        ("BM_SpectrumWithBeamQuality80kV", "  + second HVL, effective energy")):
        print(f"  {label:34s} C++ {cpp[name] * 1e6:8.1f} us  Python {py[name] * 1e6:8.1f} us"
              f"  ratio {py[name] / cpp[name]:5.3f}  (goal <= 1.3)")
    if args.skip_simulation:
        return
    with tempfile.TemporaryDirectory() as scratch:
        folder = pathlib.Path(scratch)
        write_inputs(xt, folder, args.histories)
        histories = int(args.histories)
        program, module = (0.0, 0.0), (0.0, 0.0)
        for _ in range(args.rounds):
            program = tuple(map(max, program, phantomrun_rates(xt, build, folder, histories,
                                                               args.threads, 7)))
            module = tuple(map(max, module, python_rates(xt, folder, histories, args.threads, 7)))
        print(f"simulation ({histories} histories, {args.threads} thread(s), seed 7; "
              f"best of {args.rounds} interleaved rounds)")
        print("                         per CPU second        per wall-clock second")
        print(f"  phantomrun --seed      {program[0] / 1e6:7.3f} M histories/s  "
              f"{program[1] / 1e6:7.3f} M histories/s")
        print(f"  xray_toolset.simulate  {module[0] / 1e6:7.3f} M histories/s  "
              f"{module[1] / 1e6:7.3f} M histories/s")
        print(f"  ratio                  {module[0] / program[0]:7.3f}"
              f"                {module[1] / program[1]:7.3f}  (goal within 3 %)")

if __name__ == "__main__":
    main()
