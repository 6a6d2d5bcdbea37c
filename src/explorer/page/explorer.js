// The explorer's page: inputs changed and runs asked of the server, charts
// drawn with uPlot; the scenarios in force are kept in the address.
"use strict";

// The Okabe-Ito colours, which stay apart for the common colour vision
// deficiencies; one for each country index (0 = the world).
const palette = ["#000000", "#E69F00", "#56B4E9", "#009E73", "#F0E442", "#0072B2", "#D55E00", "#CC79A7"];
const fanColours = ["#C2DDEF", "#78B3DC", "#000000"];
const token = new URLSearchParams(location.search).get("token") || "";
const $ = (id) => document.getElementById(id);

const state = {
  world: null,                 // /api/world
  inputs: new Map(),           // name -> input
  variables: new Map(),        // name -> variable
  scenarios: { baseline: [] }, // name -> changes [{kind, argument}]
  current: "scenario 1",
  compare: [],                 // other scenarios drawn too
  charts: ["gdpPerHead", "population", "worldPollution"],
  countries: ["rich1", "middle1", "poor1"],
  mode: "overlay",
  worldTotal: false,
  results: new Map(),          // scenario key -> {stop, series}
  ensemble: null,
};

// What the browser test and a curious user can read: each chart's uPlot,
// the time from the last changed input to its redrawn chart, runs made.
// `answers`: the part of each of those times until the server's answer.
const explorer = { charts: {}, lastRedrawMs: null, redraws: [], answers: [], runs: 0, ready: false, pending: null };
window.explorer = explorer;

async function api(path, options = {}) {
  const headers = Object.assign({ "X-Worldsim-Token": token }, options.headers || {});
  const response = await fetch(path, Object.assign({}, options, { headers }));
  const text = await response.text();
  if (!response.ok) {
    let message = text;
    try { message = JSON.parse(text).error; } catch (e) { /* plain text */ }
    const error = new Error(message);
    error.status = response.status;
    throw error;
  }
  return text;
}
const apiJson = async (path, options) => JSON.parse(await api(path, options));
const post = (body) => ({ method: "POST", body: JSON.stringify(body), headers: { "Content-Type": "application/json" } });

// ---- the address ----
function saveAddress() {
  const held = { s: state.scenarios, c: state.current, p: state.compare, v: state.charts, k: state.countries,
                 m: state.mode, w: state.worldTotal };
  history.replaceState(null, "", location.pathname + location.search + "#" + encodeURIComponent(JSON.stringify(held)));
}
function loadAddress() {
  if (location.hash.length < 2) return;
  try {
    const held = JSON.parse(decodeURIComponent(location.hash.slice(1)));
    if (held.s && typeof held.s === "object") state.scenarios = Object.assign({ baseline: [] }, held.s);
    if (typeof held.c === "string") state.current = held.c;
    if (Array.isArray(held.p)) state.compare = held.p.filter((n) => n in state.scenarios);
    if (Array.isArray(held.v)) state.charts = held.v.filter((v) => state.variables.has(v));
    if (Array.isArray(held.k)) state.countries = held.k;
    if (typeof held.m === "string") state.mode = held.m;
    state.worldTotal = !!held.w;
  } catch (e) {
    showStatus("the address holds no scenario that can be read", true);
  }
  state.scenarios.baseline = [];
  if (!(state.current in state.scenarios)) state.scenarios[state.current] = [];
}

function showStatus(text, stopped) {
  $("status").textContent = text;
  $("status").className = stopped ? "stopped" : "";
}

// ---- inputs ----
function describeInput(input) {
  const info = $("input-info");
  info.innerHTML = "";
  if (!input) return;
  const rows = [["name", input.name], ["unit", input.unit || "-"], ["range", input.range], ["role", input.role],
                ["value", input.value], ["meaning", input.meaning]];
  for (const [term, text] of rows) {
    const dt = document.createElement("dt"); dt.textContent = term;
    const dd = document.createElement("dd"); dd.textContent = text;
    info.append(dt, dd);
  }
}

function selectedInput() { return state.inputs.get($("input-search").value.trim()); }

// The slider's range: the input's range where it is finite, else around the value.
function sliderBounds(input, kind) {
  if (kind === "scale") return [0, 2];
  const value = Number(input.value);
  let low = input.low, high = input.high;
  if (low === null || !isFinite(low)) low = Math.min(0, value * 2);
  if (high === null || !isFinite(high)) high = value > 0 ? value * 2 : 1;
  if (!(high > low)) high = low + 1;
  return [low, high];
}
function syncSlider() {
  const input = selectedInput();
  if (!input) return;
  const [low, high] = sliderBounds(input, $("change-kind").value);
  const value = Number($("change-value").value);
  if (isFinite(value)) $("change-slider").value = String(Math.round(1000 * (value - low) / (high - low)));
}

// The refusal of a value outside the input's range, before any run.
function outOfRange(input, kind, value) {
  if (kind !== "set" || input.text) return null;
  const inside = (input.low === null || value > input.low || (value === input.low && !input.range.startsWith("(")))
    && (input.high === null || value < input.high || (value === input.high && !input.range.endsWith(")")));
  return inside && isFinite(value) ? null : `${input.name} = ${value} lies outside its range ${input.range}`;
}

function changeFromForm() {
  const input = selectedInput();
  if (!input) throw new Error("no input of that name: pick one from the list");
  const kind = $("change-kind").value;
  const text = $("change-value").value.trim();
  if (text === "") throw new Error("no value");
  const value = Number(text);
  const refusal = input.text ? null : (isFinite(value) ? outOfRange(input, kind, value) : `${text} is not a number`);
  if (refusal) throw new Error(refusal);
  const from = parseInt($("change-from").value || "1", 10);
  const to = $("change-to").value === "" ? null : parseInt($("change-to").value, 10);
  let argument = `${input.name}=${text}`;
  if (from > 1 || to !== null) argument += to !== null && to !== from ? `@${from}-${to}` : `@${from}`;
  return { kind, argument, input: input.name };
}

const inputOf = (change) => change.argument.split("=")[0];
const yearsOf = (change) => (change.argument.split("@")[1] || "");

async function applyChange(replaceLive) {
  $("change-error").textContent = "";
  explorer.pending = performance.now();
  let change;
  try {
    change = changeFromForm();
  } catch (error) {
    explorer.pending = null;
    $("change-error").textContent = error.message;
    return;
  }
  const changes = state.scenarios[state.current].slice();
  const last = changes[changes.length - 1];
  const plain = { kind: change.kind, argument: change.argument };
  if (replaceLive && last && inputOf(last) === change.input && last.kind === change.kind && yearsOf(last) === yearsOf(change)) {
    changes[changes.length - 1] = plain;
  } else {
    changes.push(plain);
  }
  try {
    await runScenario(state.current, changes);
  } catch (error) {
    explorer.pending = null;
    $("change-error").textContent = error.message;
    return;
  }
  if (explorer.pending !== null) explorer.answers.push(performance.now() - explorer.pending);
  state.scenarios[state.current] = changes;
  listChanges();
  saveAddress();
  redraw();
}

// The slider's changes one at a time: while one runs, the slider's latest
// value waits and goes next (the values between are skipped).
let applying = null;
let applyAgain = false;
async function applyFromSlider() {
  if (applying) { applyAgain = true; return; }
  do {
    applyAgain = false;
    applying = applyChange(true);
    await applying;
  } while (applyAgain);
  applying = null;
}

function listChanges() {
  const list = $("changes");
  list.innerHTML = "";
  const changes = state.scenarios[state.current] || [];
  if (state.current === "baseline") {
    const li = document.createElement("li"); li.textContent = "the baseline has no changes"; list.append(li);
  }
  changes.forEach((change, index) => {
    const li = document.createElement("li");
    li.textContent = (change.kind === "set" ? "--set " : "--scale ") + change.argument;
    const remove = document.createElement("button");
    remove.textContent = "remove";
    remove.className = "remove-change";
    remove.addEventListener("click", async () => {
      explorer.pending = performance.now();
      const rest = changes.filter((_, i) => i !== index);
      try { await runScenario(state.current, rest); } catch (error) { $("change-error").textContent = error.message; return; }
      state.scenarios[state.current] = rest;
      listChanges(); saveAddress(); redraw();
    });
    li.append(remove);
    list.append(li);
  });
}

// ---- runs ----
function wantedVariables() {
  return [...new Set(state.charts)];
}
const resultKey = (changes) => JSON.stringify([changes, wantedVariables()]);

async function runScenario(name, changes) {
  const key = resultKey(changes);
  if (state.results.has(key)) return state.results.get(key);
  const result = await apiJson("api/run", post({ changes, variables: wantedVariables() }));
  explorer.runs += 1;
  if (state.results.size > 64) state.results.clear();
  state.results.set(key, result);
  return result;
}

async function runAll() {
  const names = new Set(["baseline", state.current, ...state.compare]);
  for (const name of names) {
    try {
      await runScenario(name, state.scenarios[name] || []);
    } catch (error) {
      showStatus(`${name}: ${error.message}`, true);
    }
  }
}

function resultOf(name) { return state.results.get(resultKey(state.scenarios[name] || [])); }

function stopText(name, result) {
  const stop = result && result.stop;
  if (!stop) return "";
  const where = [`year ${stop.year}`];
  if (stop.step) where.push(`step ${stop.step}`);
  if (stop.country) where.push(`country ${stop.country}`);
  return `${name} stopped: ${stop.message} (${where.join(", ")})`;
}

// ---- charts ----
function seriesValues(result, variable, country) {
  const byCountry = result && result.series[variable];
  if (!byCountry) return null;
  if (country === "sum") {
    const countries = Object.keys(byCountry).filter((c) => c !== "world");
    if (countries.length === 0) return null;
    return byCountry[countries[0]].map((_, year) => {
      let total = 0;
      for (const c of countries) { const v = byCountry[c][year]; if (v === null) return null; total += v; }
      return total;
    });
  }
  return byCountry[country] || null;
}

function chartCountries(variable) {
  const own = state.variables.get(variable).countries;
  const list = own.includes("world") && own.length === 1 ? ["world"] : state.countries.filter((c) => own.includes(c));
  if (state.worldTotal && !own.includes("world") && own.length > 1) list.push("sum");
  return list;
}

function chartData(variable) {
  const years = Array.from({ length: state.world.lastYear }, (_, i) => i + 1);
  const data = [years];
  const series = [{ label: "year" }];
  const baseline = resultOf("baseline");
  const drawn = [[state.current, []]];
  if (state.mode === "overlay" && state.current !== "baseline") drawn.push(["baseline", [10, 5]]);
  state.compare.filter((n) => n !== state.current).forEach((n) => drawn.push([n, [2, 3]]));
  for (const country of chartCountries(variable)) {
    const colour = country === "sum" ? "#555555" : palette[state.world.countries.indexOf(country)];
    for (const [name, dash] of drawn) {
      let values = seriesValues(resultOf(name), variable, country);
      if (!values) continue;
      if (state.mode === "difference") {
        const base = seriesValues(baseline, variable, country) || [];
        values = values.map((v, i) => (v === null || base[i] == null ? null : v - base[i]));
      }
      data.push(values);
      const label = `${country === "sum" ? "sum of the countries" : country} (${name})`;
      series.push({ label, stroke: colour, width: name === state.current ? 2 : 1.5, dash: dash.length ? dash : undefined,
                    value: (u, v) => (v == null ? "-" : v.toPrecision(6)) });
    }
  }
  return { data, series };
}

function chartWidth() { return Math.max(400, $("charts").clientWidth - 20); }

function drawChart(variable) {
  const box = document.querySelector(`.chart[data-variable="${variable}"]`);
  const { data, series } = chartData(variable);
  const old = explorer.charts[variable];
  const sameSeries = old && old.series.length === series.length && old.series.every((s, i) => s.label === series[i].label);
  if (sameSeries) {
    old.setData(data);
    return;
  }
  if (old) old.destroy();
  const info = state.variables.get(variable);
  const options = {
    width: chartWidth(), height: 260,
    series,
    scales: { x: { time: false } },
    axes: [{ label: "year" }, { label: (state.mode === "difference" ? "difference, " : "") + (info.unit || variable), size: 70 }],
    hooks: { draw: [() => chartDrawn(variable)] },
  };
  explorer.charts[variable] = new uPlot(options, data, box.querySelector(".plot"));
}

function chartDrawn(variable) {
  if (explorer.pending !== null && variable === state.charts[0]) {
    explorer.lastRedrawMs = performance.now() - explorer.pending;
    explorer.redraws.push(explorer.lastRedrawMs);
    explorer.pending = null;
  }
}

function buildCharts() {
  const box = $("charts");
  for (const variable of Object.keys(explorer.charts)) {
    if (!state.charts.includes(variable)) { explorer.charts[variable].destroy(); delete explorer.charts[variable]; }
  }
  for (const element of [...box.querySelectorAll(".chart")]) {
    if (!state.charts.includes(element.dataset.variable)) element.remove();
  }
  for (const variable of state.charts) {
    if (box.querySelector(`.chart[data-variable="${variable}"]`)) continue;
    const info = state.variables.get(variable);
    const element = document.createElement("div");
    element.className = "chart";
    element.dataset.variable = variable;
    element.id = `chart-${variable}`;
    const remove = document.createElement("button");
    remove.className = "remove"; remove.textContent = "remove chart";
    remove.addEventListener("click", () => { state.charts = state.charts.filter((v) => v !== variable); buildCharts(); saveAddress(); });
    const title = document.createElement("h3");
    title.textContent = `${variable}${info.unit ? " (" + info.unit + ")" : ""}`;
    const meaning = document.createElement("div");
    meaning.className = "meaning"; meaning.textContent = info.meaning;
    const plot = document.createElement("div"); plot.className = "plot";
    element.append(remove, title, meaning, plot);
    box.append(element);
  }
  refresh();
}

function redraw() {
  const stops = ["baseline", state.current, ...state.compare].map((n) => stopText(n, resultOf(n))).filter((t) => t);
  showStatus(stops.join("\n"), stops.length > 0);
  for (const variable of state.charts) drawChart(variable);
  drawPyramid();
}

// The pyramids' variables: the population by single year of age, 80 and
// over last, asked for one country at a time once the charts are drawn.
const ageNames = [...Array.from({ length: 80 }, (_, age) => `populationAge.${age}`), "populationAge.80+"];
const pyramidResults = new Map();

async function pyramidResult(name, country) {
  const changes = state.scenarios[name] || [];
  const key = JSON.stringify([changes, country]);
  if (!pyramidResults.has(key)) {
    if (pyramidResults.size > 32) pyramidResults.clear();
    pyramidResults.set(key, await apiJson("api/run", post({ changes, variables: ["population", ...ageNames], countries: [country] })));
  }
  return pyramidResults.get(key);
}

// One side of a pyramid: the share of the population per year of age, by
// age 0 .. 90 (a step from each age to the next; 80 and over spread over
// the ages 80-89).
function pyramidSide(result, country, year, sign) {
  const total = seriesValues(result, "population", country);
  if (!total || total[year - 1] === null) return null;
  const values = [];
  for (let age = 0; age <= 90; ++age) {
    const counts = seriesValues(result, ageNames[Math.min(age, 80)], country);
    const value = counts && counts[year - 1] !== null ? counts[year - 1] / total[year - 1] * 100 / (age >= 80 ? 10 : 1) : null;
    values.push(value === null ? null : sign * value);
  }
  return values;
}

async function drawPyramid() {
  const country = $("pyramid-country").value;
  const year = Number($("pyramid-year").value);
  $("pyramid-year-shown").textContent = String(year);
  const ages = Array.from({ length: 91 }, (_, age) => age);
  let left, right;
  try {
    left = pyramidSide(await pyramidResult("baseline", country), country, year, -1);
    right = pyramidSide(await pyramidResult(state.current, country), country, year, 1);
  } catch (error) { return; }
  if (country !== $("pyramid-country").value || year !== Number($("pyramid-year").value)) return;
  if (!left || !right) return;
  const data = [ages, left, right];
  const colour = palette[state.world.countries.indexOf(country)];
  const key = country + "|" + state.current;
  if (explorer.charts.pyramid && explorer.charts.pyramid.key === key) {
    explorer.charts.pyramid.setData(data, false);
    return;
  }
  const options = {
    width: Math.min(700, chartWidth()), height: 360,
    scales: { x: { time: false, ori: 1, dir: 1 }, y: { ori: 0, range: (u, low, high) => { const m = Math.max(-low, high, 0.5) * 1.05; return [-m, m]; } } },
    series: [{ label: "age" },
      { label: `${country} (baseline)`, stroke: colour, fill: colour + "55", paths: uPlot.paths.stepped({ align: 1 }), value: (u, v) => (v == null ? "-" : Math.abs(v).toFixed(3) + " %") },
      { label: `${country} (${state.current})`, stroke: colour, fill: colour + "AA", paths: uPlot.paths.stepped({ align: 1 }), value: (u, v) => (v == null ? "-" : v.toFixed(3) + " %") }],
    axes: [{ side: 3, label: "age (years)" }, { side: 2, label: "% per year of age", values: (u, splits) => splits.map((v) => Math.abs(v).toFixed(2)) }],
  };
  replaceChart("pyramid", $("pyramid-chart"), options, data);
  explorer.charts.pyramid.key = key;
}

async function refresh() {
  await runAll();
  redraw();
}

// ---- scenarios ----
function listScenarios() {
  const select = $("scenario-select");
  select.innerHTML = "";
  for (const name of Object.keys(state.scenarios)) {
    const option = document.createElement("option");
    option.value = name; option.textContent = name; option.selected = name === state.current;
    select.append(option);
  }
  const compare = $("compare-list");
  compare.innerHTML = "";
  for (const name of Object.keys(state.scenarios)) {
    if (name === state.current || name === "baseline") continue;
    const label = document.createElement("label");
    const box = document.createElement("input");
    box.type = "checkbox"; box.checked = state.compare.includes(name);
    box.addEventListener("change", () => {
      state.compare = box.checked ? [...state.compare, name] : state.compare.filter((n) => n !== name);
      saveAddress(); refresh();
    });
    label.append(box, " " + name + " ");
    compare.append(label);
  }
}

function keepScenario(name, changes) {
  state.scenarios[name] = changes.slice();
  state.current = name;
  state.compare = state.compare.filter((n) => n !== name);
  listScenarios(); listChanges(); saveAddress(); refresh();
}

function download(name, text, type) {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([text], { type }));
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
}
const fileStem = (name) => name.replace(/[^A-Za-z0-9._-]+/g, "_");

// ---- ensembles ----
async function listEnsembles() {
  const found = await apiJson("api/ensemble");
  const select = $("ensemble-select");
  select.innerHTML = "";
  for (const path of found.ensembles) {
    const option = document.createElement("option"); option.value = path; option.textContent = path; select.append(option);
  }
  $("ensemble-open").disabled = found.ensembles.length === 0;
}

async function openEnsemble(path) {
  $("ensemble-error").textContent = "";
  let view;
  try {
    view = await apiJson("api/ensemble?path=" + encodeURIComponent(path));
  } catch (error) { $("ensemble-error").textContent = error.message; return; }
  state.ensemble = view;
  $("ensemble-view").hidden = false;
  $("ensemble-name").textContent = path;
  const counts = {};
  for (const run of view.runs) counts[run.status] = (counts[run.status] || 0) + 1;
  $("ensemble-summary").textContent = `${view.method}, ${view.runs.length} runs (` +
    Object.entries(counts).map(([s, n]) => `${n} ${s}`).join(", ") + `); factors ${view.factors.join(", ")}`;
  const fans = $("fan-series");
  fans.innerHTML = "";
  for (const s of view.series) {
    const option = document.createElement("option");
    option.value = JSON.stringify([s.variable, s.country]); option.textContent = `${s.variable} of ${s.country}`;
    fans.append(option);
  }
  if (view.series.length) await drawFan(view.series[0].variable, view.series[0].country);
  drawSensitivity();
  drawDiscovery();
}

function replaceChart(name, element, options, data) {
  if (explorer.charts[name]) explorer.charts[name].destroy();
  element.innerHTML = "";
  explorer.charts[name] = new uPlot(options, data, element);
}

async function drawFan(variable, country) {
  const fan = await apiJson(`api/fan?path=${encodeURIComponent(state.ensemble.path)}&variable=${encodeURIComponent(variable)}&country=${encodeURIComponent(country)}`);
  const [q05, q25, q50, q75, q95] = fan.bands;
  const info = state.variables.get(variable);
  const options = {
    title: `${variable} of ${country}: median and the middle 50 % and 90 % of the completed runs (${Math.max(...fan.runs)})`,
    width: chartWidth(), height: 280, scales: { x: { time: false } },
    series: [{ label: "year" },
      { label: "5 %", stroke: fanColours[0] }, { label: "25 %", stroke: fanColours[1] }, { label: "median", stroke: fanColours[2], width: 2 },
      { label: "75 %", stroke: fanColours[1] }, { label: "95 %", stroke: fanColours[0] }],
    bands: [{ series: [5, 1], fill: fanColours[0] + "99" }, { series: [4, 2], fill: fanColours[1] + "99" }],
    axes: [{ label: "year" }, { label: info && info.unit ? info.unit : variable, size: 70 }],
  };
  replaceChart("fan", $("fan-chart"), options, [fan.years, q05, q25, q50, q75, q95]);
  $("fan-chart").dataset.points = String(fan.years.length);
}

function drawSensitivity() {
  const rows = state.ensemble.sensitivity;
  $("sensitivity-block").hidden = !rows || rows.length === 0;
  if (!rows || rows.length === 0) return;
  const outcomes = [...new Set(rows.map((r) => r.outcome))];
  const measures = [...new Set(rows.map((r) => r.measure))];
  const fill = (select, names) => {
    const chosen = select.value;
    select.innerHTML = "";
    for (const n of names) { const o = document.createElement("option"); o.value = n; o.textContent = n; select.append(o); }
    if (names.includes(chosen)) select.value = chosen;
  };
  fill($("sensitivity-outcome"), outcomes);
  fill($("sensitivity-measure"), measures);
  const chosen = rows.filter((r) => r.outcome === $("sensitivity-outcome").value && r.measure === $("sensitivity-measure").value);
  const factors = chosen.map((r) => r.factor);
  const number = (v) => (typeof v === "number" ? v : null);
  const values = chosen.map((r) => number(r.value));
  const lows = chosen.map((r) => number(r.low));
  const highs = chosen.map((r) => number(r.high));
  const options = {
    title: `${$("sensitivity-measure").value} of ${$("sensitivity-outcome").value} by factor`,
    width: chartWidth(), height: 240,
    scales: { x: { time: false, range: [-0.5, factors.length - 0.5] } },
    series: [{ label: "factor", value: (u, i) => factors[i] ?? "" },
      { label: $("sensitivity-measure").value, fill: palette[5], stroke: palette[5], paths: uPlot.paths.bars({ size: [0.6] }), points: { show: false } },
      { label: "interval low", stroke: palette[0], paths: () => null, points: { show: true, size: 8, fill: palette[0] } },
      { label: "interval high", stroke: palette[0], paths: () => null, points: { show: true, size: 8, fill: palette[0] } }],
    axes: [{ values: (u, splits) => splits.map((i) => factors[i] ?? ""), splits: () => factors.map((_, i) => i) }, { size: 60 }],
  };
  replaceChart("sensitivity", $("sensitivity-chart"), options, [factors.map((_, i) => i), values, lows, highs]);
}

function drawDiscovery() {
  const trajectory = state.ensemble.discoveryTrajectory;
  const box = state.ensemble.discoveryBox;
  $("discovery-block").hidden = !trajectory;
  if (!trajectory) return;
  const points = trajectory.slice().sort((a, b) => a.coverage - b.coverage);
  const options = {
    title: "the peeling trajectory: density against coverage of the boxes",
    width: chartWidth(), height: 240, scales: { x: { time: false } },
    series: [{ label: "coverage" }, { label: "density", stroke: palette[6], points: { show: true, size: 6 } }],
    axes: [{ label: "coverage" }, { label: "density" }],
  };
  replaceChart("tradeoff", $("tradeoff-chart"), options, [points.map((p) => p.coverage), points.map((p) => p.density)]);
  const table = $("discovery-box");
  table.innerHTML = "";
  if (!box || box.length === 0) return;
  const header = Object.keys(box[0]);
  const head = document.createElement("tr");
  for (const h of header) { const th = document.createElement("th"); th.textContent = h; head.append(th); }
  table.append(head);
  for (const row of box) {
    const tr = document.createElement("tr");
    for (const h of header) { const td = document.createElement("td"); td.textContent = row[h] === null ? "" : String(row[h]); tr.append(td); }
    table.append(tr);
  }
}

async function rerunEnsembleRun() {
  $("ensemble-error").textContent = "";
  const run = $("ensemble-run").value;
  try {
    const point = await apiJson(`api/point?path=${encodeURIComponent(state.ensemble.path)}&run=${encodeURIComponent(run)}`);
    await runScenario(`ensemble run ${point.run}`, point.changes);
    keepScenario(`ensemble run ${point.run}`, point.changes);
  } catch (error) { $("ensemble-error").textContent = error.message; }
}

// ---- start ----
function fillControls() {
  $("world-name").textContent = "of " + state.world.world;
  const names = $("input-names");
  for (const input of state.world.inputs) {
    const option = document.createElement("option"); option.value = input.name; names.append(option);
  }
  const countries = $("countries");
  for (const country of state.world.countries.slice(1)) {
    const label = document.createElement("label");
    const box = document.createElement("input");
    box.type = "checkbox"; box.value = country; box.checked = state.countries.includes(country);
    box.className = "country";
    box.addEventListener("change", () => {
      state.countries = [...countries.querySelectorAll("input:checked")].map((b) => b.value);
      saveAddress(); redraw();
    });
    const swatch = document.createElement("span");
    swatch.textContent = "\u25A0 "; swatch.style.color = palette[state.world.countries.indexOf(country)];
    label.append(box, " ", swatch, country);
    countries.append(label);
  }
  const add = $("add-variable");
  for (const variable of state.world.variables) {
    const option = document.createElement("option");
    option.value = variable.name; option.textContent = `${variable.name}${variable.unit ? " (" + variable.unit + ")" : ""}`;
    option.title = variable.meaning;
    add.append(option);
  }
  for (const country of state.world.countries.slice(1)) {
    const option = document.createElement("option"); option.value = country; option.textContent = country;
    $("pyramid-country").append(option);
  }
  $("pyramid-country").value = "poor1";
  $("mode").value = state.mode;
  $("world-total").checked = state.worldTotal;
}

function wire() {
  $("input-search").addEventListener("input", () => {
    const input = selectedInput();
    describeInput(input);
    if (input) { $("change-value").value = input.value; syncSlider(); }
  });
  $("change-kind").addEventListener("change", () => {
    const input = selectedInput();
    if (input) $("change-value").value = $("change-kind").value === "scale" ? "1" : input.value;
    syncSlider();
  });
  $("change-value").addEventListener("input", syncSlider);
  $("change-value").addEventListener("keydown", (event) => { if (event.key === "Enter") $("change-apply").click(); });
  $("change-slider").addEventListener("input", () => {
    const input = selectedInput();
    if (!input || input.text) return;
    const [low, high] = sliderBounds(input, $("change-kind").value);
    const value = low + (high - low) * Number($("change-slider").value) / 1000;
    $("change-value").value = String(Number(value.toPrecision(6)));
    applyFromSlider();
  });
  $("change-apply").addEventListener("click", async () => {
    while (applying) await applying;
    applyChange(false);
  });
  $("mode").addEventListener("change", () => { state.mode = $("mode").value; saveAddress(); rebuildAll(); });
  $("world-total").addEventListener("change", () => { state.worldTotal = $("world-total").checked; saveAddress(); redraw(); });
  $("add-chart").addEventListener("click", () => {
    const variable = $("add-variable").value;
    if (!state.charts.includes(variable)) state.charts.push(variable);
    saveAddress(); buildCharts();
  });
  $("scenario-select").addEventListener("change", () => {
    state.current = $("scenario-select").value;
    state.compare = state.compare.filter((n) => n !== state.current);
    listScenarios(); listChanges(); saveAddress(); refresh();
  });
  $("scenario-keep").addEventListener("click", () => {
    const name = $("scenario-name").value.trim();
    if (!name || name === "baseline") { showStatus("give the scenario a name other than baseline", true); return; }
    keepScenario(name, state.scenarios[state.current]);
  });
  $("scenario-delete").addEventListener("click", () => {
    if (state.current === "baseline") return;
    delete state.scenarios[state.current];
    state.compare = state.compare.filter((n) => n in state.scenarios);
    state.current = Object.keys(state.scenarios).find((n) => n !== "baseline") || "baseline";
    listScenarios(); listChanges(); saveAddress(); refresh();
  });
  $("scenario-open").addEventListener("change", async () => {
    const file = $("scenario-open").files[0];
    if (!file) return;
    try {
      const read = await apiJson("api/read-scenario", post({ name: file.name, text: await file.text() }));
      await runScenario(file.name, read.changes);
      keepScenario(file.name.replace(/\.txt$/, ""), read.changes);
    } catch (error) { showStatus(`${file.name}: ${error.message}`, true); }
    $("scenario-open").value = "";
  });
  $("download-scenario").addEventListener("click", async () => {
    try {
      const text = await api("api/scenario", post({ changes: state.scenarios[state.current] }));
      download(fileStem(state.current) + ".txt", text, "text/plain");
    } catch (error) { showStatus(error.message, true); }
  });
  $("download-csv").addEventListener("click", async () => {
    try {
      const text = await api("api/csv", post({ changes: state.scenarios[state.current] }));
      download(fileStem(state.current) + ".csv", text, "text/csv");
    } catch (error) { showStatus(error.message, true); }
  });
  $("pyramid-country").addEventListener("change", drawPyramid);
  $("pyramid-year").addEventListener("input", drawPyramid);
  $("ensemble-open").addEventListener("click", () => openEnsemble($("ensemble-select").value));
  $("fan-series").addEventListener("change", () => { const [v, c] = JSON.parse($("fan-series").value); drawFan(v, c); });
  $("sensitivity-outcome").addEventListener("change", drawSensitivity);
  $("sensitivity-measure").addEventListener("change", drawSensitivity);
  $("ensemble-rerun").addEventListener("click", rerunEnsembleRun);
  window.addEventListener("resize", () => { for (const u of Object.values(explorer.charts)) u.setSize({ width: chartWidth(), height: u.height }); });
}

function rebuildAll() {
  for (const variable of state.charts) {
    if (explorer.charts[variable]) { explorer.charts[variable].destroy(); delete explorer.charts[variable]; }
  }
  redraw();
}

async function start() {
  try {
    state.world = await apiJson("api/world");
  } catch (error) { showStatus(error.message, true); return; }
  for (const input of state.world.inputs) state.inputs.set(input.name, input);
  for (const variable of state.world.variables) state.variables.set(variable.name, variable);
  loadAddress();
  if (!(state.current in state.scenarios)) state.scenarios[state.current] = [];
  fillControls();
  wire();
  listScenarios();
  listChanges();
  saveAddress();
  buildCharts();
  await refresh();
  await listEnsembles();
  explorer.ready = true;
  document.body.dataset.ready = "true";
}

start();
