#!/usr/bin/python3
"""The validation report: how close the spectrum model and the Monte Carlo come to physics.

Runs fluencalc, phantomrun and physicscheck from a build folder, writes the report (Markdown
with PNG plots) and exits with status 1 when a check leaves its band. Every number in the report
comes from this run; nothing is typed into the document. The sections are the modules of
report/sections; see report/runner.py for the options.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from report.runner import main  # noqa: E402

if __name__ == "__main__":
    sys.exit(main())
