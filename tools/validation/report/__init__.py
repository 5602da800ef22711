"""The validation report: how close the spectrum model and the Monte Carlo come to physics.

`runner` runs the sections and writes docs/validation.md; `common` holds what several sections
share (the programs, the data files, the report being written); `stats` the statistics of the
bands; each module of `sections` writes one section of the report.
"""
