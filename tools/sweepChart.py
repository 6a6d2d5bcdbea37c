#!/usr/bin/python3
"""Draws docs/educationShareSweep.png: poor1's GDP per head in year 102 of
the example world over poor1's education share 0.030 .. 0.080 in steps of
0.001, one run each, and marks the neighbours whose outcomes lie far apart.

Usage: PYTHONPATH=build/python tools/sweepChart.py [OUT_PNG]
(make python first). Prints the outcome of each share."""
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

import worldsim  # noqa: E402

SHARES = [s / 1000 for s in range(30, 81)]
JUMP = 2.0  # base prices per person between neighbours, marked on the chart


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "docs/educationShareSweep.png"
    runs = worldsim.run_many([{"poor1.educationShare": s} for s in SHARES], outcomes="poor1.gdpPerHead.102")
    values = runs.sort_values("run").value.tolist()
    for share, value in zip(SHARES, values):
        print(f"{share:.3f} {value:.2f}")
    figure, axes = plt.subplots(figsize=(9, 4.8), dpi=110)
    axes.plot(SHARES, values, marker="o", markersize=3.5, linewidth=1, color="#0072B2")
    for left in range(len(SHARES) - 1):
        if values[left] - values[left + 1] > JUMP:
            axes.annotate(f"{SHARES[left]:.3f}: {values[left]:.2f}\n{SHARES[left + 1]:.3f}: {values[left + 1]:.2f}",
                          (SHARES[left + 1], values[left + 1]), textcoords="offset points", xytext=(8, -30),
                          fontsize=8, arrowprops={"arrowstyle": "-", "color": "#D55E00"}, color="#D55E00")
    axes.axvline(0.047, color="#999999", linestyle=":", linewidth=1)
    axes.text(0.0472, min(values), "the example's 0.047", fontsize=8, color="#666666")
    axes.set(xlabel="poor1.educationShare (share of real GDP, one run each 0.001)",
             ylabel="poor1's GDP per head, year 102\n(base prices per person)",
             title="Neighbouring inputs, outcomes far apart: poor1's education share")
    axes.grid(True, linestyle=":", linewidth=0.6)
    figure.tight_layout()
    figure.savefig(out)


if __name__ == "__main__":
    main()
