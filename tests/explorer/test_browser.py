"""The explorer in headless Chromium, driven by Selenium: an input changed
from a later year redraws the GDP-per-head chart with the program's values,
an ensemble's fan chart has data, the scenario file downloaded replays with
worldsim to the same data. Leaves a screenshot and the time from a changed
input to its redrawn chart in the build folder."""

import os
import shutil
import statistics
import tempfile
import time
from pathlib import Path

import pytest
from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import Select, WebDriverWait

from conftest import BUILD, program_data, series_of

WAIT = 120  # seconds before a condition that never holds fails the test


def program_path(setting, name):
    """A program named by the environment variable `setting`, else on PATH."""
    found = os.environ.get(setting) or shutil.which(name)
    if not found:
        pytest.fail(f"{name} not found: install the Debian package (apt-get install chromium chromium-driver) "
                    f"or name it in {setting}")
    return found


@pytest.fixture(scope="module")
def browser():
    profile = tempfile.mkdtemp(prefix="worldsim-explore-chromium-")
    downloads = Path(tempfile.mkdtemp(prefix="worldsim-explore-downloads-"))
    options = webdriver.ChromeOptions()
    options.binary_location = program_path("WORLDSIM_CHROMIUM", "chromium")
    for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--no-proxy-server", "--window-size=1400,1800",
                 "--user-data-dir=" + profile):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    service = Service(program_path("WORLDSIM_CHROMEDRIVER", "chromedriver"))
    driver = webdriver.Chrome(service=service, options=options)
    driver.execute_cdp_cmd("Page.setDownloadBehavior", {"behavior": "allow", "downloadPath": str(downloads)})
    driver.downloads = downloads
    yield driver
    driver.quit()
    shutil.rmtree(profile, ignore_errors=True)
    shutil.rmtree(downloads, ignore_errors=True)


def wait_for(driver, condition, what):
    return WebDriverWait(driver, WAIT).until(lambda d: condition(d), message="waited for " + what)


def chart_series(driver, variable, label):
    """The values the chart of `variable` draws for the series of `label`, or None."""
    return driver.execute_script(
        "const u = explorer.charts[arguments[0]]; if (!u) return null;"
        "const i = u.series.findIndex(s => s.label === arguments[1]);"
        "return i < 0 ? null : u.data[i];", variable, label)


def changes_listed(driver):
    """The changes in force as the page lists them: "--set NAME=VALUE@YEAR" ..."""
    return driver.execute_script(
        "return [...document.querySelectorAll('#changes li')].map(li => li.firstChild.textContent)")


def set_field(driver, element_id, text):
    field = driver.find_element(By.ID, element_id)
    field.clear()
    field.send_keys(text)


def downloaded(driver, name):
    file = driver.downloads / name
    wait_for(driver, lambda d: file.exists() and file.stat().st_size > 0, "the download of " + name)
    return file


def test_the_page(browser, explorer, ensembles, tmp_path):
    browser.get(explorer.address)
    wait_for(browser, lambda d: d.execute_script("return explorer.ready"), "the page to be ready")
    baseline = wait_for(browser, lambda d: chart_series(d, "gdpPerHead", "poor1 (baseline)"), "the baseline's chart")

    # poor1.educationShare set to 0.06 from year 20, as a user does it.
    set_field(browser, "input-search", "poor1.educationShare")
    wait_for(browser, lambda d: "the share of income" in d.find_element(By.ID, "input-info").text.lower()
             or "poor1.educationShare" in d.find_element(By.ID, "input-info").text, "the input's description")
    assert "[0, 1)" in browser.find_element(By.ID, "input-info").text
    set_field(browser, "change-value", "0.06")
    set_field(browser, "change-from", "20")
    browser.find_element(By.ID, "change-apply").click()
    wait_for(browser, lambda d: "poor1.educationShare=0.06@20" in d.find_element(By.ID, "changes").text,
             "the change in the list")
    drawn = wait_for(browser, lambda d: chart_series(d, "gdpPerHead", "poor1 (scenario 1)"), "the scenario's chart")
    expected = series_of(program_data(tmp_path, "--set", "poor1.educationShare=0.06@20"), "gdpPerHead", "poor1")
    assert drawn == [expected[year] for year in range(1, 103)]
    assert drawn[:19] == baseline[:19] and drawn[-1] != baseline[-1]
    assert "poor1.educationShare=0.06@20" in browser.current_url.replace("%3D", "=").replace("%40", "@")

    # poor1's pyramid in year 102: the share of each year of age, from the
    # population by single year of age.
    pyramid = wait_for(browser, lambda d: d.execute_script(
        "const u = explorer.charts.pyramid; return u && u.key === 'poor1|scenario 1' ? u.data : null"), "the pyramid")
    ages = program_data(tmp_path / "ages", "--set", "poor1.educationShare=0.06@20", "--ages", "single")
    total = series_of(ages, "population", "poor1")[102]
    for age in (0, 30, 79):
        assert pyramid[2][age] == series_of(ages, f"populationAge.{age}", "poor1")[102] / total * 100 / 1
    assert pyramid[2][85] == series_of(ages, "populationAge.80+", "poor1")[102] / total * 100 / 10

    # A value outside the range is refused with the range, and nothing runs.
    runs = browser.execute_script("return explorer.runs")
    set_field(browser, "change-value", "1.5")
    browser.find_element(By.ID, "change-apply").click()
    assert "outside its range [0, 1)" in wait_for(
        browser, lambda d: d.find_element(By.ID, "change-error").text, "the refusal")
    assert browser.execute_script("return explorer.runs") == runs

    # The time from a changed input to its redrawn chart, over ten new values.
    browser.execute_script("explorer.redraws = []; explorer.answers = []")
    for step in range(10):
        set_field(browser, "change-value", f"0.0{step + 1}1")
        browser.find_element(By.ID, "change-apply").click()
        wait_for(browser, lambda d: len(d.execute_script("return explorer.redraws")) > step, "redraw %d" % step)
    redraws = browser.execute_script("return explorer.redraws")
    answers = browser.execute_script("return explorer.answers")
    median = statistics.median(redraws)
    (BUILD / "explorer-redraw.txt").write_text(
        f"from a changed input to the redrawn chart: median {median:.1f} ms, "
        f"range {min(redraws):.1f} to {max(redraws):.1f} ms over {len(redraws)} changes; "
        f"of it until the server's answer: median {statistics.median(answers):.1f} ms\n")
    assert median < 1000

    # The slider moved quickly: the last value is the one in force and drawn.
    browser.execute_script("const s = document.getElementById('change-slider');"
                           "for (const v of [100, 150, 200, 250]) { s.value = v; s.dispatchEvent(new Event('input')); }")
    wait_for(browser, lambda d: changes_listed(d)[-1] == "--set poor1.educationShare=0.25@20",
             "the slider's last value in force")
    listed = [change.split(" ", 1) for change in changes_listed(browser)]
    assert len(listed) == 11  # the slider moved the last change, of the same input and years
    in_force = explorer.run([{"kind": kind.removeprefix("--"), "argument": argument} for kind, argument in listed])
    wait_for(browser, lambda d: chart_series(d, "gdpPerHead", "poor1 (scenario 1)") == in_force["series"]["gdpPerHead"]["poor1"],
             "the chart of the changes in force")
    # Back to the one change: each of the others removed, last first.
    while len(browser.find_elements(By.CSS_SELECTOR, "#changes button.remove-change")) > 1:
        count = len(browser.find_elements(By.CSS_SELECTOR, "#changes button.remove-change"))
        browser.find_elements(By.CSS_SELECTOR, "#changes button.remove-change")[-1].click()
        wait_for(browser, lambda d: len(d.find_elements(By.CSS_SELECTOR, "#changes button.remove-change")) < count,
                 "a change removed")
    assert chart_series(browser, "gdpPerHead", "poor1 (scenario 1)") == drawn

    # The scenario file and the data downloaded; the file replayed by worldsim.
    browser.find_element(By.ID, "download-scenario").click()
    scenario = downloaded(browser, "scenario_1.txt")
    browser.find_element(By.ID, "download-csv").click()
    data = downloaded(browser, "scenario_1.csv")
    assert data.read_text() == program_data(tmp_path / "replay", "--scenario", scenario)

    # The scenario file opened again is a scenario of its own, with the same chart.
    browser.find_element(By.ID, "scenario-open").send_keys(str(scenario))
    assert wait_for(browser, lambda d: chart_series(d, "gdpPerHead", "poor1 (scenario_1)"), "the file's chart") == drawn
    Select(browser.find_element(By.ID, "scenario-select")).select_by_visible_text("scenario 1")
    wait_for(browser, lambda d: chart_series(d, "gdpPerHead", "poor1 (scenario 1)"), "the first scenario again")

    # The address reopens the same scenario.
    address = browser.current_url
    browser.get("about:blank")
    browser.get(address)
    wait_for(browser, lambda d: d.execute_script("return explorer.ready"), "the page to be ready again")
    assert wait_for(browser, lambda d: chart_series(d, "gdpPerHead", "poor1 (scenario 1)"), "the chart") == drawn

    # The ensemble: its fan chart has data.
    browser.find_element(By.ID, "ensemble-open").click()
    wait_for(browser, lambda d: int(d.find_element(By.ID, "fan-chart").get_attribute("data-points") or 0) > 0,
             "the fan chart")
    median_line = browser.execute_script("return explorer.charts.fan.data[3]")
    assert len(median_line) == 102 and all(value > 0 for value in median_line)
    assert browser.find_element(By.ID, "sensitivity-chart").find_elements(By.TAG_NAME, "canvas")
    assert browser.find_element(By.ID, "tradeoff-chart").find_elements(By.TAG_NAME, "canvas")
    browser.save_screenshot(str(BUILD / "explorer-screenshot.png"))

    # A run of the ensemble made again from its design point: the ensemble's outcome.
    set_field(browser, "ensemble-run", "7")
    browser.find_element(By.ID, "ensemble-rerun").click()
    rerun = wait_for(browser, lambda d: chart_series(d, "gdpPerHead", "poor1 (ensemble run 7)"), "the run's chart")
    outcome = [line.split(",")[2] for line in (ensembles / "small" / "outcomes.csv").read_text().splitlines()
               if line.startswith("7,poor1.gdpPerHead.102,")]
    assert rerun[101] == float(outcome[0])
