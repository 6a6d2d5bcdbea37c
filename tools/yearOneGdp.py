#!/usr/bin/python3
"""Recomputes each country's year-1 GDP from input.txt and inpop.txt with the
equations of docs/model.md (steps 2 to 5 of a year), independently of the
program. Usage: tools/yearOneGdp.py [WORLD_DIR] (default examples/baseline).
Prints, per country, the wage found, real GDP and GDP per head;
tools/recompute.py goes on through the year and compares with data.csv."""
import sys

from recompute import Country, produce, read_world


def main():
    directory = sys.argv[1] if len(sys.argv) > 1 else "examples/baseline"
    world, sections = read_world(directory)
    prices = tuple(world[4])
    print("country    wage      real GDP   GDP per head")
    for section in sections:
        country = Country(world, section)
        produce(country, prices)
        print(f"{section['name']:9s} {country.wage:8.4f} {country.gdp:12.4f} {country.gdp / country.population:10.4f}")


if __name__ == "__main__":
    main()
