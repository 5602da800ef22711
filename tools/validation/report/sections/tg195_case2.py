"""The TG-195 radiography benchmark (case 2) from phantomrun's study examples."""

import os
import sys

from ..common import PHYSICS, ROOT

TITLE = "Energy absorbed in the TG-195 radiography benchmark"
KIND = PHYSICS


def run(ctx):
    sys.path.insert(0, os.path.join(ROOT, "tools", "validation"))
    import tg195  # noqa: E402  the comparison script, shared with its command line

    report, histories = ctx.report, ctx.settings["tg195_histories"]
    ref = tg195.reference()
    report.add("The study examples `examples/tg195-case2-mono.toml` and "
               "`examples/tg195-case2-120kVp.toml` (a 39 x 39 x 20 cm slab of the report's soft "
               "tissue in air, an isotropic point source 180 cm from the plane, a 39 x 39 cm "
               f"field) at {histories:,} histories each, against the energies absorbed that AAPM "
               "Report of Task Group 195 publishes (Sechopoulos et al., Med. Phys. 42 (2015) "
               "5679-5691; `examples/tg195-reference.csv`). A region passes within 2 % of the "
               "reference or within 3 of its standard errors.\n\n")
    for _, study, column, label in tg195.CASES:
        found, simulated = tg195.run_case(ctx.build, study, histories, ctx.tmp)
        rows = tg195.compare(ref[column], found)
        report.add(f"{label}, {simulated:,} histories:\n\n" + tg195.markdown(rows, label) + "\n")
        for region, expected, value, deviation, error, z, passed in rows:
            report.check(f"TG-195 {label} {region}", passed,
                         f"{value:.2f} eV against {expected:.2f} eV ({deviation:+.2f} %, "
                         f"z = {z:+.1f})")
