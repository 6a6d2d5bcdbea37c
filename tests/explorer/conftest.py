"""The explorer started on a world, and a small ensemble of that world, for
the server's tests and the browser's."""

import http.client
import json
import os
import subprocess
import sys
from pathlib import Path
from urllib.parse import urlsplit

import pytest

SOURCE = Path(os.environ.get("WORLDSIM_SOURCE_DIR", Path(__file__).resolve().parents[2]))
BUILD = Path(os.environ.get("WORLDSIM_BUILD_DIR", SOURCE / "build"))
WORLDSIM = Path(os.environ.get("WORLDSIM_BINARY", BUILD / "worldsim"))
EXPLORE = Path(os.environ.get("WORLDSIM_EXPLORE", BUILD / "worldsim-explore"))
ENSEMBLE = Path(os.environ.get("WORLDSIM_ENSEMBLE_BINARY", BUILD / "worldsim-ensemble"))
BASELINE = SOURCE / "examples" / "baseline"


class Explorer:
    """A running worldsim-explore: its address, token and a client."""

    def __init__(self, process, address):
        self.process = process
        self.address = address
        parts = urlsplit(address)
        self.host, self.port = parts.hostname, parts.port
        self.token = parts.query.split("token=")[1]

    def request(self, method, path, body=None, token=True, headers=None):
        """(status, body text) of one request on a connection of its own."""
        connection = http.client.HTTPConnection(self.host, self.port, timeout=60)
        sent = dict(headers or {})
        if token:
            sent["X-Worldsim-Token"] = self.token
        if isinstance(body, (dict, list)):
            body = json.dumps(body)
            sent["Content-Type"] = "application/json"
        connection.request(method, path, body=body, headers=sent)
        response = connection.getresponse()
        text = response.read().decode("utf-8")
        connection.close()
        return response.status, text

    def run(self, changes, variables=("gdpPerHead",)):
        status, text = self.request("POST", "/api/run", {"changes": changes, "variables": list(variables)})
        assert status == 200, text
        return json.loads(text)


def start_explorer(*arguments):
    """worldsim-explore on a free port, once it has printed its address."""
    process = subprocess.Popen([str(EXPLORE), "--port", "0", *map(str, arguments)], stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, text=True)
    line = process.stdout.readline()  # the server listens before it prints its address
    if " at http" not in line:
        process.kill()
        raise AssertionError("worldsim-explore did not start: " + line + process.stderr.read())
    return Explorer(process, line.split(" at ", 1)[1].strip())


def stop_explorer(explorer):
    explorer.process.terminate()
    assert explorer.process.wait(timeout=60) == 0
    explorer.process.stdout.close()
    explorer.process.stderr.close()


@pytest.fixture(scope="module")
def ensembles(tmp_path_factory):
    """A directory holding one small ensemble of the example world, analysed
    with a scenario discovery."""
    root = tmp_path_factory.mktemp("ensembles")
    design = (SOURCE / "examples" / "ensemble.toml").read_text()
    design = design.replace("samples = 1000", "samples = 16").replace(
        'world = "baseline"', "world = " + json.dumps(str(BASELINE)))
    (root / "small.toml").write_text(design)
    subprocess.run([str(ENSEMBLE), "run", str(root / "small.toml"), str(root / "runs" / "small"), "-q", "-j", "2"],
                   check=True)
    subprocess.run([str(ENSEMBLE), "analyse", str(root / "runs" / "small"), "--no-charts", "--discover",
                    "poor1.gdpPerHead.102 < 57"], check=True, stdout=subprocess.DEVNULL)
    return root / "runs"


@pytest.fixture(scope="module")
def explorer(ensembles):
    running = start_explorer("--in", BASELINE, "--ensembles", ensembles, "--request-timeout", "0.5")
    yield running
    stop_explorer(running)


def program_data(tmp_path, *arguments):
    """data.csv of `worldsim --in BASELINE ARGUMENTS --data` as text."""
    out = tmp_path / "program-run"
    subprocess.run([str(WORLDSIM), "--in", str(BASELINE), "--out", str(out), "--data", *map(str, arguments)],
                   check=True, stdout=subprocess.DEVNULL)
    return (out / "data.csv").read_text()


def series_of(data_csv, variable, country):
    """The values of one variable of one country by year from data.csv text."""
    values = {}
    for line in data_csv.splitlines()[1:]:
        year, row_country, row_variable, value = line.split(",")
        if row_variable == variable and row_country == country:
            values[int(year)] = float(value)
    return values
