#!/usr/bin/env python3
"""Checks that no source under src/ includes a header of a higher layer.

Each folder of src/ has a layer; a file may include headers of its own
folder and of folders of a lower layer only (folders of the same layer do
not include one another). A folder missing from LAYERS is an error, so that
a new folder is placed on purpose. Exit status 0 when every include keeps
to the order, 1 otherwise, each offending include on standard error.

usage: checkLayers.py [SOURCE_ROOT]   (default: the project of this script)
"""

import pathlib
import re
import sys

# Lowest first: the records, readers and errors; the equations; the
# investment planner; the yearly cycle; the layers users drive; the tools;
# the program fronts.
LAYERS = {
    "model": 0,
    "reports": 1, "markets": 1, "welfare": 1, "population": 1,
    "investment": 2,
    "run": 3,
    "scenario": 4, "data": 4,
    "reportTool": 5,
    "ensemble": 6,
    "python": 7,
    "programs": 8,
}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([A-Za-z0-9_]+)/', re.MULTILINE)


def problems(source_root):
    found = []
    src = source_root / "src"
    for folder in sorted(p for p in src.iterdir() if p.is_dir()):
        if folder.name not in LAYERS:
            found.append(f"src/{folder.name}: a folder with no layer (add it to LAYERS in tools/checkLayers.py)")
            continue
        own = LAYERS[folder.name]
        for path in sorted(folder.rglob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            for match in INCLUDE.finditer(path.read_text(encoding="utf-8", errors="replace")):
                target = match.group(1)
                if target == folder.name:
                    continue
                line = path.read_text(encoding="utf-8", errors="replace").count("\n", 0, match.start()) + 1
                where = f"{path.relative_to(source_root)}:{line}"
                if target not in LAYERS:
                    found.append(f"{where}: includes src/{target}, a folder with no layer")
                elif LAYERS[target] >= own:
                    found.append(f"{where}: {folder.name} (layer {own}) includes {target} (layer {LAYERS[target]})")
    return found


def main(argv):
    root = pathlib.Path(argv[1]) if len(argv) > 1 else pathlib.Path(__file__).resolve().parent.parent
    if not (root / "src").is_dir():
        print(f"checkLayers: {root}/src is not a directory", file=sys.stderr)
        return 2
    found = problems(root)
    for problem in found:
        print(problem, file=sys.stderr)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
