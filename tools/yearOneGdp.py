#!/usr/bin/python3
"""Recomputes each country's year-1 GDP from input.txt and inpop.txt with the
equations of docs/model.md (steps 2 to 5 of a year), independently of the
program. Usage: tools/yearOneGdp.py [WORLD_DIR] (default examples/baseline).
Prints, per country, the wage found, real GDP and GDP per head."""
import re
import sys
from pathlib import Path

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


def labour_force(country):
    population, elderly_share = country["p"][0], country["p"][1]
    s = country["shares"]
    cohort = [population * s[0]] + [population * s[1] / 4] * 4
    for g in range(2, 17):
        cohort += [population * s[g] / 5] * 5
    cohort.append(population * s[17])  # age 80 and over
    return sum(cohort[65:81]) * elderly_share + sum(cohort[18:65])


def year_one(world, country):
    (a_i, a_s, a_r), (al_i, ga_i, be_i), (al_s, ga_s, be_s), (al_r, ga_r), (p_s, p_i, p_r), _ = world
    tech, res_tech, h, reserve, experience, delta, wage, _rent, k_s, k_i, k_r = country["v"][:11]
    n = labour_force(country)

    def goods_demand(w, al, be, ga, a, k, p):
        return (al ** (1 - be) * be ** be * p * a * tech * h ** al * k ** ga
                / (w ** (1 - be) * p_r ** be)) ** (1 / (1 - al - be))

    def resource_demand(w):
        return (p_r * a_r * reserve * res_tech * al_r * experience ** delta * k_r ** ga_r * h ** al_r / w) ** (1 / (1 - al_r))

    w = wage
    while (goods_demand(w, al_i, be_i, ga_i, a_i, k_i, p_i) + goods_demand(w, al_s, be_s, ga_s, a_s, k_s, p_s)
           + resource_demand(w)) > n:
        w *= 1.05
    l_i = goods_demand(w, al_i, be_i, ga_i, a_i, k_i, p_i)
    l_s = goods_demand(w, al_s, be_s, ga_s, a_s, k_s, p_s)
    l_r = resource_demand(w)
    resource_output = (h * l_r) ** al_r * k_r ** ga_r * experience ** delta * a_r * reserve * res_tech
    x_i = (l_i * w / p_r) * be_i / al_i
    x_s = (l_s * w / p_r) * be_s / al_s
    y_i = tech * a_i * (h * l_i) ** al_i * k_i ** ga_i * x_i ** be_i
    y_s = tech * a_s * (h * l_s) ** al_s * k_s ** ga_s * x_s ** be_s
    net = resource_output - (x_s + x_i)
    gdp = y_s * p_s + y_i * p_i + net * p_r  # real = nominal in year 1: the base prices are the input prices
    return w, gdp, gdp / country["p"][0]


def main():
    directory = sys.argv[1] if len(sys.argv) > 1 else "examples/baseline"
    world, countries = read_world(directory)
    print("country    wage      real GDP   GDP per head")
    for country in countries:
        w, gdp, per_head = year_one(world, country)
        print(f"{country['name']:9s} {w:8.4f} {gdp:12.4f} {per_head:10.4f}")


if __name__ == "__main__":
    main()
