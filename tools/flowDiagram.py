#!/usr/bin/python3
"""Draws the yearly flow of the model (docs/yearlyFlow.txt) as SVG
(docs/yearlyFlow.svg). Usage: tools/flowDiagram.py SOURCE SVG, or
tools/flowDiagram.py --check SOURCE SVG, which exits with 1 when SVG is not
what SOURCE gives (regenerate it with the first form)."""
import sys
from html import escape

WIDTH, BOX_WIDTH, LEFT = 760, 600, 20
LINE, TITLE, GAP, PAD = 16, 20, 26, 8
CHARS = 88  # a line of a box, at 12 px


def wrapped(text):
    """The step text cut into lines of at most CHARS characters, at spaces."""
    lines = []
    for step in (part.strip() for part in text.split(";")):
        line = ""
        for word in step.split():
            if line and len(line) + 1 + len(word) > CHARS:
                lines.append(line)
                line = "   " + word
            else:
                line = f"{line} {word}" if line else word
        lines.append(line)
    return lines


def parse(source):
    boxes, loop = [], ""
    for raw in source.splitlines():
        line = raw.strip()
        if not line or line.startswith("#"):
            continue
        kind, _, rest = line.partition(" ")
        if kind == "box":
            title, _, steps = rest.partition("|")
            boxes.append((title.strip(), wrapped(steps)))
        elif kind == "loop":
            loop = rest.strip()
        else:
            raise SystemExit(f"flowDiagram: a line must start with box or loop: {raw!r}")
    return boxes, loop


def svg(boxes, loop):
    parts, y = [], 20
    tops = []
    for index, (title, lines) in enumerate(boxes):
        height = TITLE + LINE * len(lines) + PAD
        tops.append((y, height))
        parts.append(f'<rect x="{LEFT}" y="{y}" width="{BOX_WIDTH}" height="{height}" rx="6" '
                     'fill="#EAF3FA" stroke="#0072B2"/>')
        parts.append(f'<text x="{LEFT + 10}" y="{y + 16}" font-weight="bold">{escape(title)}</text>')
        for row, text in enumerate(lines):
            parts.append(f'<text x="{LEFT + 14}" y="{y + TITLE + LINE * row + 12}">{escape(text)}</text>')
        if index + 1 < len(boxes):
            x = LEFT + BOX_WIDTH / 2
            parts.append(f'<line x1="{x}" y1="{y + height}" x2="{x}" y2="{y + height + GAP - 2}" '
                         'stroke="#404040" marker-end="url(#arrow)"/>')
        y += height + GAP
    first_mid = tops[0][0] + tops[0][1] / 2
    last_mid = tops[-1][0] + tops[-1][1] / 2
    right, lane = LEFT + BOX_WIDTH, LEFT + BOX_WIDTH + 40
    parts.append(f'<path d="M {right} {last_mid} H {lane} V {first_mid} H {right + 2}" fill="none" '
                 'stroke="#D55E00" stroke-width="1.5" marker-end="url(#loop)"/>')
    label_y = (first_mid + last_mid) / 2
    parts.append(f'<text transform="translate({lane + 16} {label_y}) rotate(-90)" text-anchor="middle" '
                 f'fill="#D55E00">{escape(loop)}</text>')
    height = y - GAP + 20
    head = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{WIDTH}" height="{height:.0f}" '
            f'viewBox="0 0 {WIDTH} {height:.0f}" font-family="sans-serif" font-size="12">\n'
            '<defs><marker id="arrow" markerWidth="8" markerHeight="8" refX="7" refY="4" orient="auto">'
            '<path d="M0,0 L8,4 L0,8 z" fill="#404040"/></marker>'
            '<marker id="loop" markerWidth="8" markerHeight="8" refX="7" refY="4" orient="auto">'
            '<path d="M0,0 L8,4 L0,8 z" fill="#D55E00"/></marker></defs>\n'
            f'<rect width="{WIDTH}" height="{height:.0f}" fill="white"/>\n')
    return head + "\n".join(parts) + "\n</svg>\n"


def main():
    arguments = sys.argv[1:]
    check = arguments[:1] == ["--check"]
    if check:
        arguments = arguments[1:]
    if len(arguments) != 2:
        raise SystemExit(__doc__)
    source, target = arguments
    with open(source, encoding="utf-8") as text:
        drawn = svg(*parse(text.read()))
    if check:
        with open(target, encoding="utf-8") as kept:
            if kept.read() != drawn:
                print(f"{target} is not what {source} gives: run tools/flowDiagram.py {source} {target}")
                return 1
        return 0
    with open(target, "w", encoding="utf-8") as out:
        out.write(drawn)
    return 0


if __name__ == "__main__":
    sys.exit(main())
