"""The worked study of docs/python.md runs as written and draws its plot."""
import os
import pathlib
import re
import runpy


def test_worked_study_runs(tmp_path, monkeypatch, capsys):
    docs = pathlib.Path(os.environ.get("XRAY_DOCS", "docs")) / "python.md"
    code = re.search(r"```python\n(.*?)```", docs.read_text(), re.S).group(1)
    assert len(code.splitlines()) <= 25, "the worked study is meant to be short"
    script = tmp_path / "study.py"
    script.write_text(code)
    monkeypatch.chdir(tmp_path)
    runpy.run_path(str(script), run_name="__main__")
    printed = capsys.readouterr().out
    assert "HVL" in printed and printed.count("SPR") == 4
    assert (tmp_path / "spr.png").stat().st_size > 1000
