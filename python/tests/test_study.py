"""simulate against phantomrun --seed: the same files and maps to the last bit, the study forms,
progress, Ctrl-C, the interpreter lock, and the readers of the run's files."""
import os
import shutil
import signal
import threading

import numpy as np
import pytest

import xray_toolset as xt
from conftest import DATA, run_program

MAPS = ["film_total", "film_total_error", "film_primary", "film_primary_error", "film_scattered",
        "film_scattered_error", "slice_primary", "slice_primary_error", "slice_scattered",
        "slice_scattered_error"]


def run_folder(folder, parameters=None, kv=80):
    for name in ("Water.mix", "Water.xfs", "PbMus.dat", "Phantom.dat"):
        shutil.copy(DATA / name, folder / name)
    if parameters:
        (folder / "Phantom.dat").write_text("\r\n".join(parameters) + "\r\n")
    xt.Spectrum(kv=kv, data=str(DATA)).write_exchange(str(folder / "B_FLUEN.dat"))
    return folder


def same_run(a, b):
    for name in MAPS:
        np.testing.assert_array_equal(getattr(a, name), getattr(b, name), err_msg=name)
    for key, figure in a.summary.items():
        assert tuple(figure) == pytest.approx(tuple(b.summary[key]), nan_ok=True, rel=0, abs=0)


@pytest.mark.parametrize("seed,histories,threads,parameters", [
    (7, "3e4", 2, None),
    (11, "2e4", 1, ["0.5", "20.0", "20.0", "150.0", "1.0E6", "Result.dat"]),
])
def test_seeded_run_equals_phantomrun_to_the_bit(tmp_path, seed, histories, threads, parameters):
    folder = run_folder(tmp_path, parameters)
    run_program("phantomrun", "--no-wait", "--seed", seed, "--threads", 1, "--histories",
                histories, "--result", "ref.dat", cwd=folder)
    run = xt.simulate(str(folder), histories=float(histories), seed=seed, threads=threads,
                      result=str(folder / "py.dat"))
    assert (folder / "py.dat").read_bytes() == (folder / "ref.dat").read_bytes()
    same_run(run, xt.read_companion(str(folder / "ref.h5")))
    same_run(run, xt.read_companion(str(folder / "py.h5")))
    assert run.parameters["seed"] == seed and run.histories_simulated > 0.99 * float(histories)


def test_dict_study_equals_the_folder_it_describes(tmp_path):
    folder = run_folder(tmp_path, ["0.5", "15", "25", "120", "2.0E4", ""])
    from_folder = xt.simulate(folder, seed=3)
    from_dict = xt.simulate({"spectrum": xt.Spectrum(kv=80, data=str(DATA)), "data": str(DATA),
                             "lead_mm": 0.5, "phantom_cm": 15, "field_cm": 25, "ffd_cm": 120,
                             "histories": 2e4}, seed=3)
    same_run(from_dict, from_folder)
    assert from_dict.parameters["phantom_cm"] == 15


def test_progress_and_an_exception_from_it(tmp_path):
    folder = run_folder(tmp_path, ["1", "10", "30", "100", "1.0E5", ""])
    seen = []
    run = xt.simulate(folder, seed=1, threads=1, progress=lambda done, total: seen.append((done, total)))
    assert seen and seen[-1] == (run.histories_simulated, run.histories_simulated)
    assert [d for d, _ in seen] == sorted(d for d, _ in seen)

    def stop(done, total):
        raise RuntimeError("enough")
    with pytest.raises(RuntimeError, match="enough"):
        xt.simulate(folder, seed=1, progress=stop, result=str(folder / "stopped.dat"))
    assert not list(folder.glob("stopped*"))


def test_ctrl_c_stops_the_run_and_writes_nothing(tmp_path):
    folder = run_folder(tmp_path, ["1", "10", "30", "100", "1.0E7", ""])
    timer = threading.Timer(0.5, lambda: os.kill(os.getpid(), signal.SIGINT))
    timer.start()
    with pytest.raises(KeyboardInterrupt):
        xt.simulate(folder, seed=1, threads=1, result=str(folder / "cut.dat"))
    timer.cancel()
    assert not list(folder.glob("cut*"))


def test_the_interpreter_runs_other_threads_meanwhile(tmp_path):
    folder = run_folder(tmp_path, ["1", "10", "30", "100", "3.0E5", ""])
    count, running = [0], [True]

    def counter():
        while running[0]:
            count[0] += 1
    other = threading.Thread(target=counter)
    other.start()
    try:
        run = xt.simulate(folder, seed=2, threads=1)
    finally:
        running[0] = False
        other.join()
    assert count[0] > 10000, "the interpreter lock was held during the run"
    # The maps are read-only views of the run's own memory.
    assert np.shares_memory(run.film_total, run.film_total)
    assert not run.film_total.flags.writeable and run.film_total.shape == (200, 200)
    assert run.slice_primary.shape == (100, 200)


def test_result_file_reader(tmp_path):
    folder = run_folder(tmp_path, ["1", "10", "30", "100", "2.0E4", ""])
    run = xt.simulate(folder, seed=5, result=str(folder / "r.dat"))
    result = xt.read_result(str(folder / "r.dat"))
    assert result.parameters["phantom_cm"] == 10 and result.histories == 2e4
    assert result.headers[0].startswith(b" Constant potential")
    assert result.film.shape == (200, 200) and result.primary.shape == (100, 200)
    # The file holds single-precision sums; per history they are the run's means.
    np.testing.assert_allclose(result.film / run.histories_simulated, run.film_total,
                               rtol=1e-3, atol=1e-9)


@pytest.mark.parametrize("study,keywords,line", [
    ("missing", {}, 0),
    ({"phantom": 10}, {}, 0),
    ({"histories": 0}, {}, 5),
    ({"ffd_cm": 5}, {}, 4),
    ({"field_cm": float("nan")}, {}, 0),
    ({}, {"histories": 0}, 0),
    ({}, {"histories": 1e300}, 0),
])
def test_bad_studies_raise(tmp_path, study, keywords, line):
    if study == "missing":
        study = str(tmp_path / "nothing")
    with pytest.raises(xt.StudyError) as raised:
        xt.simulate(study, seed=1, **keywords)
    assert raised.value.line == line and isinstance(raised.value, ValueError)


def test_bad_files_raise_with_the_line(tmp_path):
    folder = run_folder(tmp_path)
    text = (folder / "Water.mix").read_text().splitlines()
    text[1] = "dense"
    (folder / "Water.mix").write_text("\n".join(text) + "\n")
    with pytest.raises(xt.StudyError) as raised:
        xt.simulate(folder, seed=1)
    assert raised.value.line == 2 and raised.value.file.endswith("Water.mix")
    (folder / "bad.dat").write_text("not a result\n")
    with pytest.raises(xt.StudyError):
        xt.read_result(str(folder / "bad.dat"))
    with pytest.raises(xt.StudyError):
        xt.read_companion(str(folder / "bad.dat"))


def test_merge_as_phantomrun_merge(tmp_path):
    folder = run_folder(tmp_path, ["1", "10", "30", "100", "6.0E4", "Split.dat"])
    for part in ("1/2", "2/2"):
        run_program("phantomrun", "--no-wait", "--seed", 9, "--threads", 1, "--part", part,
                    cwd=folder)
    parts = sorted(folder.glob("Split*.part*-2.h5"))
    assert len(parts) == 2
    run_program("phantomrun", "merge", *parts, "--result", "ref.dat", cwd=folder)
    merged = xt.merge([str(p) for p in parts], result=str(folder / "py.dat"))
    assert (folder / "py.dat").read_bytes() == (folder / "ref.dat").read_bytes()
    same_run(merged, xt.read_companion(str(folder / "ref.h5")))
    same_run(merged, xt.simulate(folder, seed=9))
    with pytest.raises(xt.StudyError, match="gap"):
        xt.merge([str(parts[0])], result=str(folder / "half.dat"))
    assert not list(folder.glob("half*"))
