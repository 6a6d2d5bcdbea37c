"""The explorer's server: the token, the directories it may read, many
clients at once, malformed requests, stops, the time limit and the files
it gives for download."""

import json
import socket
import subprocess
from concurrent.futures import ThreadPoolExecutor

import pytest

from conftest import BASELINE, SOURCE, WORLDSIM, program_data, series_of, start_explorer, stop_explorer

EDUCATION = [{"kind": "set", "argument": "poor1.educationShare=0.06@20"}]


@pytest.mark.parametrize("path", ["/", "/explorer.js", "/uPlot.iife.min.js", "/api/world", "/api/ensemble"])
def test_requests_without_the_token_are_refused(explorer, path):
    assert explorer.request("GET", path, token=False)[0] == 403
    assert explorer.request("GET", path, token=False, headers={"X-Worldsim-Token": "0" * 32})[0] == 403
    assert explorer.request("GET", path + "?token=" + explorer.token[:-1], token=False)[0] == 403
    assert explorer.request("POST", "/api/run", {"changes": []}, token=False)[0] == 403
    # The token in the address, and the cookie the page's address sets.
    status, _ = explorer.request("GET", path + "?token=" + explorer.token, token=False)
    assert status == 200
    cookie = {"Cookie": "worldsim-explore-token=" + explorer.token}
    assert explorer.request("GET", path, token=False, headers=cookie)[0] == 200


@pytest.mark.parametrize("path", ["/etc", "/", "..", "{root}/..", "{root}/../runs/small/..", "{root}/small/../small",
                                  "{root}", "../../../../etc/passwd", "{root}/small/design.toml"])
def test_paths_outside_the_given_directories_are_refused(explorer, ensembles, path):
    path = path.format(root=ensembles)
    for api in ("/api/ensemble?path=", "/api/fan?variable=gdpPerHead&country=poor1&path=", "/api/point?run=1&path="):
        status, text = explorer.request("GET", api + path)
        assert status == 403, (api, path, text)
    assert explorer.request("GET", "/../../../etc/passwd")[0] in (400, 404)
    assert explorer.request("GET", "/index.html/../../etc/passwd")[0] in (400, 404)


def test_the_ensembles_given_are_listed_and_read(explorer, ensembles):
    listed = json.loads(explorer.request("GET", "/api/ensemble")[1])["ensembles"]
    assert listed == [str(ensembles / "small")]
    status, text = explorer.request("GET", "/api/fan?variable=gdpPerHead&country=poor1&path=" + listed[0])
    fan = json.loads(text)
    assert status == 200 and fan["years"] == list(range(1, 103))
    assert all(low <= median <= high for low, median, high in zip(fan["bands"][0], fan["bands"][2], fan["bands"][4]))
    # A run of the ensemble made again here has the ensemble's outcome.
    run = json.loads(explorer.request("GET", "/api/point?run=5&path=" + listed[0])[1])
    outcome = [line.split(",")[2] for line in (ensembles / "small" / "outcomes.csv").read_text().splitlines()
               if line.startswith("5,poor1.gdpPerHead.102,")]
    assert explorer.run(run["changes"])["series"]["gdpPerHead"]["poor1"][101] == float(outcome[0])


def test_many_clients_at_once_are_all_answered_correctly(explorer):
    scenarios = [[], EDUCATION] + [[{"kind": "scale", "argument": f"*.educationShare={factor}"}]
                                   for factor in (0.8, 0.9, 1.1, 1.2)]
    expected = [explorer.run(changes) for changes in scenarios]
    world = explorer.request("GET", "/api/world")[1]

    def ask(index):
        if index % 5 == 0:
            return explorer.request("GET", "/api/world") == (200, world)
        choice = index % len(scenarios)
        return explorer.run(scenarios[choice]) == expected[choice]

    with ThreadPoolExecutor(max_workers=50) as clients:
        answers = list(clients.map(ask, range(1000)))
    assert answers.count(True) == 1000


def raw_exchange(explorer, data):
    """What the server answers to the bytes `data`, the connection kept open
    until it has answered (after its request timeout, for a request cut short)."""
    with socket.create_connection((explorer.host, explorer.port), timeout=60) as connection:
        connection.sendall(data)
        answer = b""
        while b"\r\n\r\n" not in answer and (chunk := connection.recv(65536)):
            answer += chunk
    return answer.decode("latin-1")


def post_bytes(explorer, body, length=None):
    length = len(body) if length is None else length
    return (f"POST /api/run HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Worldsim-Token: {explorer.token}\r\n"
            f"Content-Type: application/json\r\nContent-Length: {length}\r\nConnection: close\r\n\r\n").encode() + body


MALFORMED = {
    "bad JSON": ({"body": b'{"changes": [{"kind": "set", "argument": '}, 400),
    "not an object": ({"body": b"[1, 2]"}, 400),
    "NaN as a number": ({"body": b'{"changes": [{"kind": "set", "argument": "poor1.educationShare=0.06"}], "x": NaN}'}, 400),
    "NaN as a value": ({"change": "poor1.educationShare=nan"}, 422),
    "infinite value": ({"change": "poor1.educationShare=1e999"}, 422),
    "out of range": ({"change": "poor1.educationShare=1.5"}, 422),
    "unknown input": ({"change": "poor1.educationShar=0.06"}, 422),
    "pattern matching nothing": ({"change": "nowhere*.x=1"}, 422),
    "no value": ({"change": "poor1.educationShare"}, 422),
    "year outside the run": ({"change": "poor1.educationShare=0.06@200"}, 422),
    "unknown kind": ({"body": b'{"changes": [{"kind": "add", "argument": "poor1.educationShare=1"}]}'}, 400),
    "changes not a list": ({"body": b'{"changes": "poor1.educationShare=1"}'}, 400),
    "unknown variable": ({"body": b'{"changes": [], "variables": ["gdpPerHeads"]}'}, 400),
    "unknown country": ({"body": b'{"changes": [], "variables": ["gdpPerHead"], "countries": ["poor3"]}'}, 400),
    "control bytes": ({"change": "poor1.\x01\x7f=1"}, 422),
    "invalid UTF-8": ({"body": b'{"changes": [{"kind": "set", "argument": "\xff\xfe=1"}]}'}, 400),
    # Refused by its length alone (a body sent too might meet a reset as the
    # server closes with it unread, and lose the answer).
    "huge body": ({"raw": "huge"}, 413),
    "truncated body": ({"raw": "truncated"}, 400),
    "truncated headers": ({"raw": b"POST /api/run HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Le"}, 400),
    "garbage request line": ({"raw": b"\x00\x01 nonsense\r\n\r\n"}, 400),
    "header too long": ({"raw": b"GET /api/world HTTP/1.1\r\nX-Long: " + b"a" * 20000 + b"\r\n\r\n"}, 400),
}


@pytest.mark.parametrize("case", MALFORMED.keys())
def test_malformed_requests_get_an_error_and_the_server_goes_on(explorer, case):
    request, status = MALFORMED[case]
    if "change" in request:
        got, text = explorer.request("POST", "/api/run", {"changes": [{"kind": "set", "argument": request["change"]}]})
        assert (got, "error" in json.loads(text)) == (status, True), text
    elif "body" in request:
        got, text = explorer.request("POST", "/api/run", request["body"])
        assert got == status, text
    else:
        data = {"truncated": post_bytes(explorer, b'{"changes": []', 200),
                "huge": post_bytes(explorer, b"", 2 << 20)}.get(request["raw"], request["raw"])
        try:
            answer = raw_exchange(explorer, data)
        except ConnectionResetError:
            # A header beyond the library's 8 KiB is answered and the
            # connection closed with the rest unread: the reset that follows
            # can overtake the answer.
            assert case == "header too long"
        else:
            assert answer.startswith(f"HTTP/1.1 {status}"), answer[:200]
    assert explorer.run(EDUCATION)["stop"] is None


def test_refusals_give_the_range_and_the_nearest_names(explorer):
    _, text = explorer.request("POST", "/api/run", {"changes": [{"kind": "set", "argument": "poor1.educationShare=1.5"}]})
    assert json.loads(text)["error"] == "poor1.educationShare = 1.5 lies outside its range [0, 1)"
    _, text = explorer.request("POST", "/api/run", {"changes": [{"kind": "scale", "argument": "poor1.educationShare=40"}]})
    assert "lies outside its range [0, 1)" in json.loads(text)["error"]
    _, text = explorer.request("POST", "/api/run", {"changes": [{"kind": "set", "argument": "poor1.educationShar=0.1"}]})
    assert "nearest: poor1.educationShare" in json.loads(text)["error"]


def test_the_scenario_file_and_the_data_replay_with_worldsim(explorer, tmp_path):
    changes = EDUCATION + [{"kind": "scale", "argument": "world.depreciationRate=1.1"},
                           {"kind": "scale", "argument": "world.industry.productivity=1.05@30-40"}]
    status, scenario = explorer.request("POST", "/api/scenario", {"changes": changes})
    assert status == 200
    (tmp_path / "scenario.txt").write_text(scenario)
    status, data = explorer.request("POST", "/api/csv", {"changes": changes})
    assert status == 200
    assert data == program_data(tmp_path, "--scenario", tmp_path / "scenario.txt")
    status, text = explorer.request("POST", "/api/read-scenario", {"name": "scenario.txt", "text": scenario})
    assert (status, json.loads(text)["changes"]) == (200, changes)
    status, text = explorer.request("POST", "/api/read-scenario", {"name": "bad.txt", "text": "poor1.educationShare\n"})
    assert status == 422 and "bad.txt line 1" in json.loads(text)["error"]
    ran = explorer.run(changes, ["gdpPerHead", "worldPollution"])["series"]
    expected = series_of(data, "gdpPerHead", "poor1")
    assert ran["gdpPerHead"]["poor1"] == [expected[year] for year in range(1, 103)]


@pytest.mark.parametrize("world, number", [("divisionByZero", 200), ("badNumber", 106)])
def test_a_stop_is_answered_with_its_year_step_and_country(tmp_path, world, number):
    stopping = start_explorer("--in", SOURCE / "tests" / "data" / "errors" / world)
    try:
        stop = stopping.run([])["stop"]
    finally:
        stop_explorer(stopping)
    program = subprocess.run([str(WORLDSIM), "--in", str(SOURCE / "tests" / "data" / "errors" / world),
                              "--out", str(tmp_path)], capture_output=True, text=True)
    assert stop["number"] == program.returncode == number
    assert stop["message"] == program.stderr.strip()
    if number == 200:
        assert stop["year"] > 0 and stop["step"] and stop["message"].startswith("Runtime error 200: ")


def test_a_run_beyond_the_time_limit_stops():
    hurried = start_explorer("--in", BASELINE, "--time-limit", "0.0001")
    try:
        stop = hurried.run([])["stop"]
        assert hurried.request("GET", "/api/world")[0] == 200
    finally:
        stop_explorer(hurried)
    assert stop["number"] == 143 and "the explorer's time limit of 0.0001 s" in stop["message"]


def test_a_port_in_use_is_refused(explorer):
    result = subprocess.run([str(WORLDSIM.parent / "worldsim-explore"), "--in", str(BASELINE), "--port",
                             str(explorer.port)], capture_output=True, text=True, timeout=60)
    assert result.returncode == 1 and "cannot listen on 127.0.0.1 port" in result.stderr


def test_another_address_is_warned_of_and_a_bad_command_line_refused():
    result = subprocess.run([str(WORLDSIM.parent / "worldsim-explore"), "--port", "70000"], capture_output=True, text=True)
    assert result.returncode == 64 and result.stderr.startswith("worldsim-explore: ")
    result = subprocess.run([str(WORLDSIM.parent / "worldsim-explore"), "--in", "/nonexistent/world", "--port", "0"],
                            capture_output=True, text=True)
    assert result.returncode == 1 and result.stderr.startswith("worldsim-explore: ")
    wide = start_explorer("--in", BASELINE, "--address", "0.0.0.0")
    try:
        assert wide.request("GET", "/api/world")[0] == 200
    finally:
        wide.process.terminate()
        wide.process.wait(timeout=60)
        warning = wide.process.stderr.read()
        wide.process.stdout.close()
        wide.process.stderr.close()
    assert "worldsim-explore: warning: listening on 0.0.0.0" in warning
