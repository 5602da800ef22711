#!/usr/bin/env python3
"""Instructions per history by part of the transport, from a callgrind profile of history_cost
(bench/history_cost.sh runs it).

Every instruction is charged to the source line it came from (callgrind keeps the file of
inlined code); a call into a shared library (libm's exp, log, tan, ...) is charged, with all it
executes, to the line that calls it. Lines of the standard library's headers (an inlined
std::array index, std::upper_bound) go to the project line before them in the same function.
Each line then belongs to the function of the project's source that encloses it, and the
functions to the parts listed in PARTS. Usage: history_cost.py PROFILE HISTORIES [--functions]
"""
import collections
import os
import re
import sys

# The parts of a history and the source functions (file:function) that make them up; a file
# alone stands for all its functions.
PARTS = [
    ("generator", ["uniform_generator.h", "uniform_generator.cpp", "philox_uniforms.h",
                   "philox.h", "array.h", "transport.h:draw"]),
    ("functions of the uniform", ["geometry.h:entryCoordinate", "transport.h:entryFromTable",
                                  "transport.h:negLog", "scattering.h:azimuth",
                                  "uniform_functions.h"]),
    ("attenuation (log, exp)", ["transport.h:attenuationAt", "transport.h:cachedAttenuation",
                                "log_exp_shortcuts.h"]),
    ("sampling (scatterings)", ["scattering.h", "float_shortcuts.h", "bracket_cache.h"]),
    ("steps and film crossing", ["transport.h"]),
    ("tallies", ["tallies.h"]),
    ("bookkeeping", ["history_tallies.h", "history_tallies.cpp", "study_run.h", "study_run.cpp"]),
]
# Functions outside the histories: loading, tables, the program around the loop.
SETUP = re.compile(r"(fill\w*|make\w*|load\w*|main|initialise|seedTable|streamFrom|planHistories"
                   r"|runSeeded|addInto|\w*Words|buildCumulativeTable|normaliseSpectrum|setUp\w*"
                   r"|leadWeight)$")

DEFINITION = re.compile(r"^(?:\s{0,2})(?:template\s*<.*>\s*)?(?:[\w:<>,*&\[\]]+\s+)*?"
                        r"(?:[\w:<>,*&]+[\s*&]+)?(?:\w+::)*(\w+)\s*\([^;]*$")
NOT_NAMES = {"if", "for", "while", "switch", "return", "sizeof", "static_cast", "do", "else"}


def enclosing_functions(path):
    """Line number -> name of the function whose definition starts at or before it."""
    starts = []
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            for number, text in enumerate(f, 1):
                if text.startswith((" " * 4, "\t", "//", "#", "}")) or text.strip().startswith("//"):
                    continue
                m = DEFINITION.match(text)
                if m and m.group(1) not in NOT_NAMES and "=" not in text.split("(")[0]:
                    starts.append((number, m.group(1)))
    except OSError:
        pass
    return starts


def function_at(starts, line):
    name = "?"
    for number, n in starts:
        if number > line:
            break
        name = n
    return name


def parse(profile):
    """(file, line) -> instructions, calls into shared libraries charged to their call site."""
    cost = collections.Counter()
    names = {"fl": {}, "fi": {}, "fe": {}, "fn": {}, "ob": {}, "cob": {}, "cfn": {}, "cfi": {}, "cfl": {}}
    program = None
    fn_object, current_object = {}, None
    fn = fl = fi = None
    call_object = None
    pending_call = False
    last_project = None

    def name_of(kind, value):
        m = re.match(r"\((\d+)\)(?: (.*))?", value)
        if not m:
            return value
        table = names["fl" if kind in ("fl", "fi", "fe", "cfi", "cfl") else
                      "ob" if kind in ("ob", "cob") else "fn"]
        if m.group(2) is not None:
            table[m.group(1)] = m.group(2)
        return table.get(m.group(1), "?")

    with open(profile, encoding="utf-8", errors="replace") as f:
        for raw in f:
            if raw.startswith("cmd:"):
                program = os.path.basename(raw.split()[1])
            line = raw.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            key, _, value = line.partition("=")
            if key in ("ob",):
                current_object = os.path.basename(name_of("ob", value))
                continue
            if key == "fl":
                fl = fi = name_of("fl", value)
                continue
            if key in ("fi", "fe"):
                fi = name_of(key, value)
                continue
            if key == "fn":
                fn = name_of("fn", value)
                fn_object[fn] = current_object
                last_project = None
                continue
            if key == "cob":
                call_object = os.path.basename(name_of("cob", value))
                continue
            if key in ("cfi", "cfl"):
                name_of(key, value)
                continue
            if key == "cfn":
                name_of("cfn", value)
                continue
            if key == "calls":
                pending_call = True
                continue
            if line[0].isdigit() or line[0] in "+-*":
                parts = line.split()
                number, instructions = int(parts[0]), int(parts[1]) if len(parts) > 1 else 0
                if fn_object.get(fn) != program or fn.startswith(("(", "0x")):
                    pending_call = False
                    call_object = None
                    continue  # a shared library's own lines: charged to the program's call
                if pending_call:
                    pending_call = False
                    object_ = call_object
                    call_object = None
                    if object_ is None or object_ == program:
                        continue  # a call inside the program: its own lines count
                place = (fi, number)
                if fi and fi.startswith("/usr/") and last_project:
                    place = last_project
                elif fi and not fi.startswith("/usr/"):
                    last_project = place
                cost[place] += instructions
    return cost


def main():
    profile, histories = sys.argv[1], float(sys.argv[2])
    by_function = collections.Counter()
    starts = {}
    for (path, line), instructions in parse(profile).items():
        path = os.path.normpath(path or "?")
        base = os.path.basename(path)
        if path not in starts:
            starts[path] = enclosing_functions(path)
        by_function[f"{base}:{function_at(starts[path], line)}"] += instructions
    parts = collections.Counter()
    for name, instructions in by_function.items():
        base, function = name.split(":", 1)
        if SETUP.match(function) or base.endswith(".c") or base.startswith("main"):
            parts["outside the histories"] += instructions
            continue
        for part, members in PARTS:
            if name in members or base in members:
                parts[part] += instructions
                break
        else:
            parts["other"] += instructions
    print(f"{'part':28s} {'instructions per history':>26s}")
    total = 0
    for part, _ in PARTS + [("other", None)]:
        total += parts[part]
        print(f"{part:28s} {parts[part] / histories:26.0f}")
    print(f"{'all of a history':28s} {total / histories:26.0f}")
    print(f"{'(outside the histories)':28s} {parts['outside the histories'] / histories:26.0f}")
    if "--functions" in sys.argv:
        for name, instructions in by_function.most_common(40):
            print(f"  {name:50s} {instructions / histories:10.1f}")


if __name__ == "__main__":
    main()
