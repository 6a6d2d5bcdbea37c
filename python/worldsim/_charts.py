"""Charts of a study as matplotlib figures, drawn from the tool's own tables."""

import numpy as np


def _figure(size=(6, 4)):
    import matplotlib.pyplot as plt  # Debian's python3-matplotlib
    return plt.subplots(figsize=size)


def fan(study, name, *, by="policy_name", quantiles=(0.05, 0.25, 0.5, 0.75, 0.95)):
    """The fan of a trajectory outcome over the runs: its median and bands of
    the quantiles, one fan for each group of ``by`` (a column of the
    experiments; None for one fan of every run)."""
    frame = study.trajectories(name).merge(study.experiments, on="run")
    figure, axes = _figure((8, 4))
    groups = [(None, frame)] if by is None or by not in frame else \
        [(key, rows) for key, rows in frame.groupby(by, observed=True)]
    low, high = quantiles[0], quantiles[-1]
    for key, rows in groups:
        table = rows.pivot(index="run", columns="year", values="value")
        bands = table.quantile(list(quantiles))
        line, = axes.plot(bands.columns, bands.loc[0.5] if 0.5 in bands.index else bands.iloc[len(bands) // 2],
                          label=None if key is None else str(key))
        axes.fill_between(bands.columns, bands.loc[low], bands.loc[high], alpha=0.15, color=line.get_color())
    unit = study.outcomes.attrs.get("trajectory_units", {}).get(name, "")
    axes.set(xlabel="year", ylabel=f"{name}" + (f" ({unit})" if unit else ""),
             title=f"{name}: median and {low:.0%}-{high:.0%} of the runs")
    if by is not None and len(groups) > 1:
        axes.legend()
    return figure


def scatter(study, factor, outcome):
    """Each run's outcome against a factor's value."""
    joined = study.joined()
    figure, axes = _figure()
    axes.scatter(joined[factor], joined[outcome], s=10)
    unit = study.outcomes.attrs.get("units", {}).get(outcome, "")
    axes.set(xlabel=factor, ylabel=outcome + (f" ({unit})" if unit else ""))
    return figure


def index_bars(analysis, outcome, measures=("S1", "ST")):
    """The outcome's sensitivity indices, a bar a factor and measure, with
    their intervals."""
    rows = analysis.sensitivity
    rows = rows[(rows["outcome"] == outcome) & rows["measure"].isin(list(measures))]
    if rows.empty:
        raise ValueError(f"no {', '.join(measures)} of {outcome!r} in the analysis")
    factors = list(dict.fromkeys(rows["factor"].astype(str)))
    figure, axes = _figure((6, 0.5 + 0.4 * len(factors) * len(measures)))
    height = 0.8 / len(measures)
    for m, measure in enumerate(measures):
        chosen = rows[rows["measure"] == measure]
        chosen = chosen.set_index(chosen["factor"].astype(str)).reindex(factors)
        positions = np.arange(len(factors)) + m * height
        errors = np.abs(np.vstack([chosen["value"] - chosen["low"], chosen["high"] - chosen["value"]]))
        axes.barh(positions, chosen["value"], height=height, xerr=np.nan_to_num(errors), label=measure)
    axes.set_yticks(np.arange(len(factors)) + height * (len(measures) - 1) / 2, factors)
    axes.set(xlabel="index", title=f"{outcome}: sensitivity")
    axes.legend()
    return figure


def tradeoff(analysis):
    """The discovery trajectory's coverage against density, the chosen box marked."""
    if analysis.discovery_trajectory is None:
        raise ValueError("no discovery: analyse with discover='OUTCOME < VALUE'")
    steps = analysis.discovery_trajectory
    figure, axes = _figure((5, 4))
    axes.plot(steps["coverage"], steps["density"], marker="o", label="boxes")
    chosen = steps[steps["chosen"] == 1]
    axes.plot(chosen["coverage"], chosen["density"], marker="o", linestyle="none", color="red", label="chosen box")
    axes.set(xlabel="coverage", ylabel="density", title="scenario discovery")
    axes.legend()
    return figure
