#!/usr/bin/python3
"""Recomputes parts of the first model year from input.txt and inpop.txt
with the equations of docs/model.md alone, without the program's code, and
compares them with the program's data.csv: every country's year-1 GDP
(steps 2 to 5), poor1's year-1 investment plan (steps 14 to 16), the world
prices of year 2 (step 31, after the year-end stocks of steps 25 and 30)
and the population step of year 1 (step 35).

Usage: tools/recompute.py [--program WORLDSIM] [--data DATA_CSV] [WORLD_DIR]
(default examples/baseline). With --program it runs `WORLDSIM --data` into
a scratch directory; with --data it reads that data.csv. Prints each value
recomputed beside the program's and exits with 1 when one differs by more
than 1e-12 relative.
"""
import argparse
import csv
import math
import re
import subprocess
import sys
import tempfile
from pathlib import Path

TOLERANCE = 1e-12
IDS = ["rich1", "rich2", "middle1", "middle2", "middle3", "poor1", "poor2"]
POOR1 = 5


NUMBER = re.compile(r"^[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?$")


def numbers(line, count):
    values = []
    for token in line.split():
        if len(values) == count or not NUMBER.match(token):
            break
        values.append(float(token))
    return values


def read_world(directory):
    lines = Path(directory, "input.txt").read_text().splitlines()
    world = [numbers(lines[i], n) for i, n in ((0, 3), (1, 3), (2, 3), (3, 2), (5, 3), (6, 1))]
    countries = []
    for k in range(7):
        section = lines[8 + 6 * k: 14 + 6 * k]
        countries.append({"name": section[0].strip(), "v": numbers(section[1], 6) + numbers(section[2], 2)
                          + numbers(section[3], 3) + numbers(section[4], 3)})
    pop_lines = Path(directory, "inpop.txt").read_text().splitlines()
    at = 0
    for country in countries:
        at += 4
        country["p"] = numbers(pop_lines[at], 7)
        country["m"] = numbers(pop_lines[at + 1], 12)
        shares = []
        at += 2
        while len(shares) < 18:
            shares += numbers(pop_lines[at], 18 - len(shares))
            at += 1
        country["shares"] = shares
    return world, countries


def power(x, y):
    """x^y, 0 for x <= 0: the page's rule for every power."""
    return math.exp(y * math.log(x)) if x > 0 else 0.0


class Country:
    """The record of one country at the start, from its input values."""

    def __init__(self, world, section):
        (a_i, a_s, a_r), (al_i, ga_i, be_i), (al_s, ga_s, be_s), (al_r, ga_r), _prices, (delta,) = world
        v = section["v"]
        (self.tech, self.res_tech, self.h, self.reserve, self.experience, self.exp_exponent, self.wage,
         self.rent, k_s, k_i, self.k_r, self.education_share, self.interest, self.capacity) = v[:14]
        self.capital = {"service": k_s, "industry": k_i}
        self.sector = {"service": (a_s, al_s, ga_s, be_s), "industry": (a_i, al_i, ga_i, be_i)}
        self.a_r, self.al_r, self.ga_r = a_r, al_r, ga_r
        self.delta = delta
        self.initial_reserve = self.reserve
        (self.population, self.elderly, *self.fertility) = section["p"]
        self.mortality = section["m"]
        shares = section["shares"]
        p = self.population
        self.cohort = [p * shares[0]] + [(p * shares[1]) / 4] * 4
        for g in range(2, 17):
            self.cohort += [(p * shares[g]) / 5] * 5
        self.cohort.append(p * shares[17])
        self.sum_groups()
        self.labour_force = self.pop65 * self.elderly + self.pop18to64

    def sum_groups(self):
        c = self.cohort
        self.pop0to5, self.pop6to17 = sum(c[0:6]), sum(c[6:18])
        self.pop18to64, self.pop65 = sum(c[18:65]), sum(c[65:81])

    def total_capital(self):
        return self.capital["service"] + self.capital["industry"] + self.k_r


# ---- Steps 2 to 5: labour market, production, national accounts.

def produce(country, prices):
    p_s, p_i, p_r = prices
    own = {"service": p_s, "industry": p_i}
    h = country.h

    def goods_demand(name, w):
        a, al, ga, be = country.sector[name]
        return (al ** (1 - be) * be ** be * own[name] * a * country.tech * h ** al
                * country.capital[name] ** ga / (w ** (1 - be) * p_r ** be)) ** (1 / (1 - al - be))

    def resource_demand(w):
        return (p_r * country.a_r * country.reserve * country.res_tech * country.al_r
                * country.experience ** country.exp_exponent * country.k_r ** country.ga_r
                * h ** country.al_r / w) ** (1 / (1 - country.al_r))

    w = country.wage
    while goods_demand("service", w) + goods_demand("industry", w) + resource_demand(w) > country.labour_force:
        w *= 1.05
    country.wage = w
    country.labour = {name: goods_demand(name, w) for name in ("service", "industry")}
    country.resource_labour = resource_demand(w)
    country.resource_output = (power(h * country.resource_labour, country.al_r) * power(country.k_r, country.ga_r)
                               * power(country.experience, country.exp_exponent) * country.a_r
                               * country.reserve * country.res_tech)
    country.inputs, country.output = {}, {}
    for name in ("service", "industry"):
        a, al, ga, be = country.sector[name]
        x = (country.labour[name] * w / p_r) * be / al
        country.inputs[name] = x
        country.output[name] = (country.tech * a * power(h * country.labour[name], al)
                                * power(country.capital[name], ga) * power(x, be))
    net = country.resource_output - (country.inputs["service"] + country.inputs["industry"])
    # Year 1: the base prices are the input prices, so real and nominal GDP agree.
    country.gdp = country.output["service"] * p_s + country.output["industry"] * p_i + net * p_r
    country.rent = (p_s * country.sector["service"][2] * country.output["service"]
                    + p_i * country.sector["industry"][2] * country.output["industry"]
                    + p_r * country.ga_r * country.resource_output) / country.total_capital()


# ---- Steps 10 and 11: the yardsticks of year 1.

def yardsticks(countries):
    per_child = [c.gdp * c.education_share / c.pop6to17 for c in countries]
    benchmarks = (sum(per_child[5:7]) / 2, sum(per_child[2:5]) / 3, sum(per_child[0:2]) / 2)  # poor, middle, rich
    income = [c.gdp / c.population for c in countries]
    rich_leader, rich_laggard = max(income[0], income[1]), min(income[0], income[1])
    rich1, middle2 = countries[0], countries[3]
    richest_gdp = max(rich1.gdp, countries[1].gdp)
    return {
        "benchmarks": benchmarks,
        "start_h": (countries[5].h, countries[2].h, countries[0].h),  # poor1, middle1, rich1 as read
        "rich_leader": rich_leader, "rich_laggard": rich_laggard,
        "middle": sum(income[2:5]) / 3,
        "welfare_base": power(0.75, 1 / rich_laggard),
        "diffusion": middle2.tech * 0.05 / (math.log(0.1 * richest_gdp) * power(rich1.h, 0.5)),
    }


# ---- Steps 14 and 15.

def save_and_depreciate(country, world):
    children = sum(country.cohort[0:15])
    m = min(1, (country.gdp / country.population) / world["rich_leader"])
    share = (-0.071 * math.log(m) + 0.34 + 0.7 * children / country.population
             + 2.1 * country.pop65 / country.population)
    share = min(share, 1 - country.education_share)
    country.consumption = share * country.gdp
    country.savings = max(0.0, (1 - share - country.education_share) * country.gdp)
    for name in country.capital:
        country.capital[name] *= 1 - country.delta
    country.k_r *= 1 - country.delta
    country.experience = max(1.0, (7 * country.experience + country.resource_output) / 8)


# ---- Step 16: the plan of one country (year 1: no foreign investment).

def skill(world, x):
    (x1, x2, x3), (y1, y2, y3) = world["benchmarks"], world["start_h"]
    value = 0.0
    if x <= x1:
        value = y1 * power(x / x1, 0.5)
    if x1 < x < x2:
        value = y1 + (y2 - y1) * (x - x1) / (x2 - x1)
    if x2 <= x < x3:
        value = y2 + (y3 - y2) * (x - x2) / (x3 - x2)
    if x3 <= x <= 2 * x3:
        value = y3 * x / x3
    if x > 2 * x3:
        value = 2 * y3 / power(2 * x3, 0.5) * power(x, 0.5)
    return value


class Plan:
    """The returns of one country's plan, as the page writes them."""

    def __init__(self, country, world, prices):
        self.c, self.world, self.prices = country, world, prices
        p_s, p_i, p_r = prices
        c, r, delta = country, country.interest, country.delta
        h = c.h
        self.C = (power(c.wage / 0.5, 0.5) * power(c.rent / 0.2, 0.2) * power(p_r / 0.3, 0.3)
                  / (c.tech * power(h, 0.5)))
        self.A = sum((1 - delta) ** (L - 1) * (1 + r) ** -L for L in range(1, math.trunc(1 / delta) + 1))
        self.T_mean = (c.tech + c.tech + c.res_tech) / 3
        self.a = 0.8 - 0.7 * power(world["welfare_base"], 0.0)  # smoothedIncome is 0 in year 1
        bands = [(12, c.mortality[3]), (10, c.mortality[4]), (10, c.mortality[5]), (10, c.mortality[6]),
                 (5, c.mortality[7])]
        self.W = 47 * math.prod(1 - 2 * n * m / (n * m + 2) for n, m in bands)
        own = {"service": p_s, "industry": p_i}
        self.value_scale = [(own[name] * c.output[name], c.sector[name][1]) for name in ("service", "industry")]
        self.value_scale.append((p_r * c.resource_output, c.al_r))
        g = 1 + r
        self.AE = (g ** self.W - 1) / (g ** self.W * r) * ((g ** 11 - 1) / (g ** 11 * r) + 1)
        self.x_mean = c.gdp * c.education_share / c.pop6to17  # year 1: this year's spending alone
        self.stayers, self.entrants = c.pop18to64 - c.cohort[64], c.pop6to17 / 12
        # Exploration: at the real rent and wage (year 1: real = nominal).
        self.U = (power(c.rent / 0.7, 0.7) * power(c.wage / 0.3, 0.3)
                  / (0.25 * c.initial_reserve * c.res_tech * power(h, 0.3)))
        self.depletion = power(0.1, 0 / c.initial_reserve)
        experience = c.experience
        for _ in range(5):
            experience = (7 * experience + c.resource_output) / 8
        self.projected_experience = experience
        self.q5 = 1 / ((1 + r) ** 5 * r)
        self.base_reserve = c.initial_reserve
        # Research.
        value = sum(scale for scale, _ in self.value_scale)
        capital_value = (c.capital["service"] + c.capital["industry"] + c.k_r) * self.C
        self.net = [value / ((1 + r) ** 10 * r) - (1 - delta) ** 10 * capital_value / (1 + r) ** 10]
        for j in range(1, 11):
            self.net.append(max(0.0, value / ((1 + r) ** (10 + j) * r)
                                - (1 - delta) ** (10 + j) * capital_value / (1 + r) ** (10 + j)))
        self.smoothed_research = 1.0
        self.latest_gain = 0.0

    def sector_returns(self):
        c, p_s, p_i, p_r = self.c, *self.prices
        own = {"service": p_s, "industry": p_i}
        returns = {name: own[name] * c.output[name] * c.sector[name][2] / c.capital[name] / self.C * self.A - 1
                   for name in ("service", "industry")}
        returns["resource"] = p_r * c.resource_output * c.ga_r / c.k_r / self.C * self.A - 1
        return returns  # a = 0.1 in year 1: no pollution charge

    def output_value(self, h_new):
        return sum(scale * (h_new / self.c.h) ** alpha for scale, alpha in self.value_scale)

    def human_capital(self, spending):
        return ((self.stayers * self.c.h + self.entrants * skill(self.world, spending))
                / (self.stayers + self.entrants))

    def education(self, x):
        if not x > 0:
            return 0.0
        spending = x / (12 * self.c.pop6to17) + self.x_mean
        gained = self.output_value(self.human_capital(spending)) - self.output_value(self.human_capital(self.x_mean))
        return gained / x * self.AE - 1

    def discovery(self, x):
        effort = x / self.U
        return (power(effort, 0.6) if effort >= 1 else effort) * self.depletion

    def supply(self, reserve):
        c, p_r = self.c, self.prices[2]
        f = 1 / (1 - c.al_r)
        return (power(c.h * c.al_r / c.wage, c.al_r * f)
                * power(c.a_r * c.res_tech * reserve * power(c.k_r, c.ga_r)
                        * power(self.projected_experience, c.exp_exponent), f)
                * power(p_r, c.al_r * f))

    def exploration_gain(self, r1, r0):
        return (self.supply(r1) - self.supply(r0)) * self.prices[2] * self.q5

    def exploration(self, x):
        if not x > 0:
            return 0.0
        return self.exploration_gain(self.base_reserve + self.discovery(x), self.base_reserve) / x - 1

    def gains(self, x):
        c = self.c
        s = (power(x, 1) + 4 * self.smoothed_research) / 5
        out = [math.log(s) * self.world["diffusion"] / power(self.T_mean, 0.5) * power(c.h, 0.8)]
        for _ in range(10):
            s = max(1.0, 4 * s / 5)
            out.append(math.log(s) * self.world["diffusion"] / power(self.T_mean, 0.5) * power(c.h, 0.5))
        return out

    def research_gain(self, high, low):
        return sum((g_high - g_low) * n for g_high, g_low, n in zip(self.gains(high), self.gains(low), self.net))

    def research(self, x):
        if x > 1:
            self.latest_gain = self.research_gain(x, 0)
        return self.latest_gain / x - 1 if x > 0.000001 else 0.0

    def emissions(self):
        c = self.c
        k, e = 1.155, 0.718  # smoothedIncome 0: the low class
        return c.output["industry"] / 3.902 + k * power(c.consumption / c.population, e) * c.population * 0.1

    def consumption_equivalent(self, p0, p1):
        c, a = self.c, self.a
        b = 1 - a

        def welfare(quality, per_head):
            return power(quality, a) * power(per_head, b) if quality >= 1 else power(per_head, b) / power(abs(quality), a)

        before = welfare(c.capacity - p0, c.consumption / c.population)
        quality = c.capacity - p1
        if quality >= 1:
            needed = power(before / power(quality, a), 1 / b) * c.population
        else:
            needed = power(power(abs(quality), a) * before, 1 / b) * c.population
        return needed - c.consumption

    @staticmethod
    def abated_share(z):
        return 0.99 - power(0.05, z) * 0.99

    def abatement(self, x):
        e = self.emissions()
        left = (1 - self.abated_share(x / e)) * e
        return self.consumption_equivalent(left, e) / x - 1 if x != 0 else 0.0


KINDS = ("education", "service", "industry", "resource", "exploration", "research", "abatement")


def plan(country, world, prices):
    """The seven amounts and the average return of step 16."""
    c, p = country, Plan(country, world, prices)
    r = dict.fromkeys(KINDS, 0.0)
    r.update(p.sector_returns())
    trial = {"research": 0.4 * c.savings, "exploration": 0.7 * c.savings,
             "education": 0.7 * c.savings, "abatement": 0.7 * c.savings}
    amount = dict.fromkeys(KINDS, 0.0)
    for _ in range(7):
        r["research"] = p.research(trial["research"])
        r["exploration"] = p.exploration(trial["exploration"])
        if trial["education"] > 0:
            r["education"] = p.education(trial["education"])
            if p.education(0.75 * trial["education"]) > r["education"]:
                trial["education"] *= 0.75
        else:
            r["education"] = 0.0
        r["abatement"] = p.abatement(trial["abatement"])
        emissions = p.emissions()
        for kind in KINDS:
            r[kind] = max(0.0, r[kind])
        total = sum(r[kind] for kind in KINDS)
        for kind in KINDS:
            amount[kind] = c.savings * r[kind] / total if total != 0 else 0.0
        for kind in trial:
            trial[kind] = (trial[kind] + amount[kind]) / 2

    # Exploration: cut from 70 % down while the top slice pays.
    X, cut_x = amount["exploration"], 0.0
    if X > 0:
        base = p.base_reserve
        k = 1
        while k < 8 and r["exploration"] >= 0:
            cut_x = (0.8 - 0.1 * k) * X
            r["exploration"] = p.exploration_gain(base + p.discovery(X), base + p.discovery(X - cut_x)) / cut_x - 1
            k += 1
        if k == 8 and r["exploration"] >= 0:
            cut_x = 0.0
        if cut_x > 0:
            cut_x += 0.05 * X
    average = (r["education"] + r["industry"] + r["service"] + r["resource"]) / 4

    def search(spending, steps, start, gain_of):
        cut, m = 0.0, 1.0
        if spending > 0:
            k = 1
            while k < steps and m > 0:
                cut = (start - 0.01 * k) * spending
                m = gain_of(k) / ((spending * 0.01) * (1 + average)) - 1
                k += 1
            if k == steps and m > 0:
                cut = 0.0
            if cut > 0:
                cut += 0.01 * spending
        return cut, m

    Y = amount["abatement"]

    def abatement_gain(k):
        kept = (1 - p.abated_share((0.1 + 0.01 * k) * Y / emissions)) * emissions
        step_below = (1 - p.abated_share(((k - 1) * 0.01 + 0.1) * Y / emissions)) * emissions
        return p.consumption_equivalent(kept, step_below)

    cut_y, m_y = search(Y, 90, 0.9, abatement_gain)
    if (cut_x > 0 and X > 0) or (cut_y > 0 and Y > 0):
        receivers = [kind for kind in ("education", "industry", "service", "resource", "research") if amount[kind] > 0]
        amount["exploration"], amount["abatement"] = X - cut_x, Y - cut_y
        returns = r["education"] + r["industry"] + r["service"] + r["resource"] + r["research"]
        for kind in receivers:
            amount[kind] += (cut_x + cut_y) * r[kind] / returns
    Z = amount["research"]
    cut_z, m_z = search(Z, 40, 0.4,
                        lambda k: p.research_gain((0.6 + 0.01 * k) * Z, ((k - 1) * 0.01 + 0.6) * Z))
    if cut_z > 0:
        amount["research"] = Z - cut_z
        receivers = [kind for kind in ("education", "industry", "service", "resource") if amount[kind] > 0]
        returns = r["education"] + r["industry"] + r["service"] + r["resource"]
        for kind in receivers:
            amount[kind] += cut_z * r[kind] / returns
    r["abatement"] = (r["abatement"] + m_y) / 2 if m_y >= 0 else r["abatement"] / 2
    r["research"] = (r["research"] + m_z) / 2 if m_z >= 0 else r["research"] / 2
    amount["average"] = sum(r[kind] for kind in KINDS) / 7
    return amount


# ---- Steps 25, 30 and 31: year-end stocks and next year's prices.

def grow(country, world, amount, prices):
    c, p_r = country, prices[2]
    cost = (power(c.wage / 0.5, 0.5) * power(c.rent / 0.2, 0.2) * power(p_r / 0.3, 0.3)
            / (c.tech * power(c.h, 0.5)))  # real = nominal prices in year 1
    c.capital["service"] += amount["service"] / cost
    c.capital["industry"] += amount["industry"] / cost
    c.k_r += amount["resource"] / cost
    spending = c.gdp * c.education_share
    mean = (11 * (spending / c.pop6to17) + (amount["education"] + spending) / c.pop6to17) / 12
    stayers, entrants = c.pop18to64 - c.cohort[64], c.cohort[17]
    c.h = (entrants * skill(world, mean) + stayers * c.h) / (stayers + entrants)


def next_prices(countries, prices):
    p_s, p_i, p_r = prices
    supply = {name: sum(c.output[name] for c in countries) for name in ("service", "industry")}
    new = {}
    for name, p in (("service", p_s), ("industry", p_i)):
        demand = sum(c.gdp / (2 * p) for c in countries)  # nominal GDP, half on each good
        new[name] = p + (demand / supply[name] - 1) * p / 4
    own = {"service": new["service"], "industry": new["industry"]}

    def optimal_output(c, name, q):
        a, al, ga, be = c.sector[name]
        e = 1 / (1 - al - be)
        return (power(a * c.tech * power(c.h, al) * power(c.capital[name], ga), e) * power(be / q, be * e)
                * power(al / c.wage, al * e) * power(own[name], (al + be) * e))

    def resource_supply(c, q):
        f = 1 / (1 - c.al_r)
        return (power(c.h * c.al_r / c.wage, c.al_r * f)
                * power(c.a_r * c.res_tech * c.reserve * power(c.k_r, c.ga_r) * power(c.experience, c.exp_exponent), f)
                * power(q, c.al_r * f))

    trial, resource = p_r, p_r
    for _ in range(6):
        supply_r = sum(resource_supply(c, trial) for c in countries)
        value = sum(own[name] * c.sector[name][3] * optimal_output(c, name, trial)
                    for c in countries for name in ("industry", "service"))
        resource = value / supply_r
        trial = (trial + resource) / 2
    return new["service"], new["industry"], resource


# ---- Step 35.

def population_year(country):
    m = country.mortality
    bands = [(0, 0, m[0]), (1, 4, m[1]), (5, 14, m[2]), (15, 29, m[3]), (30, 39, m[4]), (40, 49, m[5]),
             (50, 59, m[6]), (60, 64, m[7]), (65, 69, m[8]), (70, 74, m[9]), (75, 79, m[10]), (80, 80, m[11])]
    cohort = country.cohort[:]
    for first, last, rate in bands:
        for age in range(first, last + 1):
            cohort[age] -= cohort[age] * rate

    def women(first, last):
        return sum(0.5 * cohort[age] for age in range(first, last + 1))

    f = country.fertility
    births = (women(15, 19) * f[0] + women(20, 29) * f[1] + women(30, 34) * f[2] + women(35, 39) * f[3]
              + women(40, 49) * f[4])
    cohort = [births] + cohort[0:79] + [cohort[80] + cohort[79]]
    country.cohort = cohort
    country.sum_groups()


def recompute(directory):
    """(year, country, variable, value) of everything recomputed."""
    world_values, sections = read_world(directory)
    prices = tuple(world_values[4])
    countries = [Country(world_values, section) for section in sections]
    values = []
    for c, name in zip(countries, IDS):
        produce(c, prices)
        values += [(1, name, "wageRate", c.wage), (1, name, "realGdp", c.gdp),
                   (1, name, "gdpPerHead", c.gdp / c.population)]
    world = yardsticks(countries)
    amounts = []
    for c in countries:
        save_and_depreciate(c, world)
        amounts.append(plan(c, world, prices))
    poor1 = amounts[POOR1]
    values += [(1, "poor1", "savings", countries[POOR1].savings)]
    for kind, variable in (("education", "educationInvestment"), ("service", "serviceInvestment"),
                           ("industry", "industryInvestment"), ("resource", "resourceInvestment"),
                           ("exploration", "explorationSpending"), ("research", "researchSpending"),
                           ("abatement", "abatementSpending"), ("average", "averageReturn")):
        values.append((1, "poor1", variable, poor1[kind]))
    for c, amount in zip(countries, amounts):
        grow(c, world, amount, prices)
    service, industry, resource = next_prices(countries, prices)
    values += [(2, "world", "servicePrice", service), (2, "world", "industryPrice", industry),
               (2, "world", "resourcePrice", resource)]
    for c, name in zip(countries, IDS):
        population_year(c)
        values += [(1, name, "pop0to5", c.pop0to5), (1, name, "pop6to17", c.pop6to17),
                   (1, name, "pop18to64", c.pop18to64), (1, name, "pop65plus", c.pop65)]
    return values


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("world", nargs="?", default="examples/baseline")
    source = parser.add_mutually_exclusive_group(required=True)
    source.add_argument("--program", help="the worldsim program to run with --data")
    source.add_argument("--data", help="a data.csv of a run of the world")
    arguments = parser.parse_args()
    with tempfile.TemporaryDirectory() as scratch:
        data_path = arguments.data
        if arguments.program:
            subprocess.run([arguments.program, "--in", arguments.world, "--out", scratch, "--data"],
                           check=True, stdout=subprocess.DEVNULL)
            data_path = Path(scratch, "data.csv")
        with open(data_path, newline="") as data:
            recorded = {(int(row["year"]), row["country"], row["variable"]): float(row["value"])
                        for row in csv.DictReader(data)}
    worst = 0.0
    print(f"{'year':>4} {'country':8} {'variable':20} {'recomputed':>22} {'data.csv':>22} {'relative':>9}")
    for year, country, variable, value in recompute(arguments.world):
        kept = recorded[year, country, variable]
        relative = abs(value - kept) / abs(kept) if kept != 0 else abs(value)
        worst = max(worst, relative)
        print(f"{year:4d} {country:8} {variable:20} {value:22.15g} {kept:22.15g} {relative:9.1e}")
    print(f"largest relative difference {worst:.1e} (allowed {TOLERANCE:.0e})")
    return 0 if worst <= TOLERANCE else 1


if __name__ == "__main__":
    sys.exit(main())
