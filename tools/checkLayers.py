#!/usr/bin/env python3
"""Checks that no source under src/ includes a header of a higher layer.

Each folder of src/ has a layer, given by src/layers.txt (one line a layer,
lowest first); a file may include headers of its own folder and of folders
of a lower layer only (folders of the same layer do not include one
another). A folder missing from src/layers.txt is an error, so that a new
folder is placed on purpose. Exit status 0 when every include keeps
to the order, 1 otherwise, each offending include on standard error.

usage: checkLayers.py [SOURCE_ROOT]   (default: the project of this script)
"""

import pathlib
import re
import sys


def layers_of(src):
    """The layer of each folder, from src/layers.txt: one line a layer,
    lowest first, folders separated by blanks, # starts a comment."""
    lines = (src / "layers.txt").read_text(encoding="utf-8").splitlines()
    folders = [line.split("#", 1)[0].split() for line in lines]
    layers = {}
    for layer, line in enumerate(line for line in folders if line):
        for folder in line:
            layers[folder] = layer
    return layers


INCLUDE = re.compile(r'^\s*#\s*include\s*"([A-Za-z0-9_]+)/', re.MULTILINE)


def problems(source_root):
    found = []
    src = source_root / "src"
    layers = layers_of(src)
    for folder in sorted(p for p in src.iterdir() if p.is_dir()):
        if folder.name not in layers:
            found.append(f"src/{folder.name}: a folder with no layer (add it to src/layers.txt)")
            continue
        own = layers[folder.name]
        for path in sorted(folder.rglob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            for match in INCLUDE.finditer(path.read_text(encoding="utf-8", errors="replace")):
                target = match.group(1)
                if target == folder.name:
                    continue
                line = path.read_text(encoding="utf-8", errors="replace").count("\n", 0, match.start()) + 1
                where = f"{path.relative_to(source_root)}:{line}"
                if target not in layers:
                    found.append(f"{where}: includes src/{target}, a folder with no layer")
                elif layers[target] >= own:
                    found.append(f"{where}: {folder.name} (layer {own}) includes {target} (layer {layers[target]})")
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
