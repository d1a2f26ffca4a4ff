"""The browser page of the built program in headless Chromium, against the
program's own simulated radio:

    page_test.py TOVRIL_BINARY [SCREENSHOT.png]

The page shows the radio's frequency in the display's form with its Hz in
data-hz, and the live region; a frequency typed into the entry and Enter
goes on the radio's wire (the serial trace); a text the command language
refuses shows its error beside the field; a change made through the
network control port is pushed to the page and said by the live region;
at a phone's width and at 200 % zoom nothing runs off the side. Exits 77
(skipped) when Chromium is not installed, 0 when all holds, 1 with what
failed on standard error (its driver or Selenium missing beside it among
them). Every wait is for what the page or the trace shows, checked every
50 ms with a deadline of 60 s, never a pause of a set length.
"""
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

SKIP = 77
DEADLINE_S = 60


def find_chromium():
    for name in ("chromium", "chromium-browser"):
        path = shutil.which(name)
        if path:
            return path
    return None


def wait_for(what, check, deadline_s=DEADLINE_S):
    """check() until it gives a true value, which is returned."""
    end = time.monotonic() + deadline_s
    while True:
        value = check()
        if value:
            return value
        if time.monotonic() > end:
            raise AssertionError("waited %d s for %s" % (deadline_s, what))
        time.sleep(0.05)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Program:
    """The binary, headless, with the page on a port the system chooses and
    the control port on a free one (tried again if it was taken meanwhile)."""

    def __init__(self, binary, folder):
        self.folder = folder
        self.trace = os.path.join(folder, "trace")
        for attempt in range(5):
            self.listen_port = free_port()
            errors = open(os.path.join(folder, "errors"), "w")
            env = dict(os.environ, TOVRIL_COM1="sim", TOVRIL_AUDIO="none")
            self.process = subprocess.Popen(
                [binary, "--http=127.0.0.1:0", "--listen=127.0.0.1:%d" % self.listen_port,
                 "--trace=" + self.trace, "RADIO=IC-735"],
                cwd=folder, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                stderr=errors, start_new_session=True)
            errors.close()
            line = wait_for("the page's address on standard error", self.address_or_end)
            if line != "ended":
                self.url = line
                return
        raise AssertionError("the program did not start: " + self.errors())

    def errors(self):
        with open(os.path.join(self.folder, "errors")) as f:
            return f.read()

    def address_or_end(self):
        m = re.search(r"the browser page is at (http://\S+)", self.errors())
        if m:
            return m.group(1)
        return "ended" if self.process.poll() is not None else None

    def wire(self):
        try:
            with open(self.trace) as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def ask(self, line):
        """One line to the control port; its answer line."""
        with socket.create_connection(("127.0.0.1", self.listen_port), timeout=DEADLINE_S) as s:
            s.sendall(line.encode() + b"\n")
            answer = b""
            while not answer.endswith(b"\n"):
                chunk = s.recv(100)
                if not chunk:
                    break
                answer += chunk
            return answer.decode().strip()

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(DEADLINE_S)
            except subprocess.TimeoutExpired:
                self.process.kill()


def main():
    binary = sys.argv[1]
    screenshot = sys.argv[2] if len(sys.argv) > 2 else None
    chromium = find_chromium()
    if chromium is None:
        print("skipped: Chromium (Debian's chromium) is not installed")
        return SKIP
    # With Chromium there, its driver and Selenium are part of the tests'
    # packages (scripts/deps.sh --tests): their absence is a failure.
    driver_path = shutil.which("chromedriver")
    if driver_path is None:
        raise AssertionError("chromedriver is missing: scripts/deps.sh --tests installs chromium-driver")
    try:
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
        from selenium.webdriver.common.by import By
        from selenium.webdriver.common.keys import Keys
    except ImportError:
        raise AssertionError("Selenium is missing: scripts/deps.sh --tests installs python3-selenium")

    folder = tempfile.mkdtemp(prefix="tovril-browser-")
    # A macro file, for the page's list.
    with open(os.path.join(folder, "NET.TVX"), "w") as f:
        f.write("FREQ=14.300.00\r\nMODE=USB\r\n")
    program = Program(binary, folder)
    options = webdriver.ChromeOptions()
    options.binary_location = chromium
    for flag in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                 "--window-size=900,1300", "--user-data-dir=" + os.path.join(folder, "profile")):
        options.add_argument(flag)
    browser = None
    try:
        browser = webdriver.Chrome(service=Service(executable_path=driver_path), options=options)
        browser.set_page_load_timeout(DEADLINE_S)
        browser.get(program.url)
        frequency = browser.find_element(By.ID, "frequency")

        # The simulated radio's frequency, in the display's form and in Hz.
        wait_for("the radio's frequency on the page", lambda: frequency.get_attribute("data-hz") == "14250000")
        assert frequency.text == "14.250.00", frequency.text
        assert browser.find_element(By.ID, "mode").text == "USB"
        live = browser.find_element(By.CSS_SELECTOR, "[aria-live=polite]")
        assert live.get_attribute("id") == "announcer"
        for control in browser.find_elements(By.CSS_SELECTOR, "input, select"):
            label = browser.find_elements(By.CSS_SELECTOR, "label[for='%s']" % control.get_attribute("id"))
            assert label, "no label for #" + control.get_attribute("id")

        # What the command language refuses is shown beside the field, and
        # nothing goes on the wire.
        entry = browser.find_element(By.ID, "frequency-entry")
        entry.send_keys("14.25.00" + Keys.ENTER)
        error = browser.find_element(By.ID, "frequency-entry-error")
        wait_for("the language's error", lambda: error.text == "Incomplete or invalid frequency")

        # A typed frequency on the radio's wire: the CI-V frame for 7.070.00
        # (an IC-735's four-byte field, address 04), then on the page.
        entry.clear()
        entry.send_keys("7.070.00" + Keys.ENTER)
        wait_for("the frame on the wire", lambda: "TX  FE FE 04 E0 05 00 00 07 07 FD" in program.wire())
        wait_for("the new frequency on the page", lambda: frequency.get_attribute("data-hz") == "7070000")
        assert error.text == "", error.text

        # A change through the network control port, pushed to the page.
        assert program.ask("F 21250000") == "RPRT 0"
        asked = time.monotonic()
        wait_for("the network's change on the page", lambda: frequency.get_attribute("data-hz") == "21250000")
        print("a network change reached the page in %.0f ms" % ((time.monotonic() - asked) * 1000))
        assert frequency.text == "21.250.00", frequency.text

        # The live region says it, once the frequency has settled.
        wait_for("the change said", lambda: "21.250.00 MHz" in live.get_attribute("textContent"))

        names = [o.text for o in browser.find_elements(By.CSS_SELECTOR, "#macro-list option")]
        assert names == ["NET"], names

        if screenshot:
            browser.save_screenshot(screenshot)
        # A phone's width, and this window at 200 % zoom: nothing runs off
        # the side, and every control is still reached from the keyboard.
        for width in (360, 450):
            browser.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                    {"width": width, "height": 800, "deviceScaleFactor": 2, "mobile": True})
            wide = browser.execute_script("return document.documentElement.scrollWidth - window.innerWidth")
            assert wide <= 0, "%d px too wide at %d px" % (wide, width)
        unreached = browser.execute_script(
            "return [...document.querySelectorAll('button, input, select')]"
            ".filter(e => e.offsetParent !== null && (e.tabIndex < 0 || e.disabled)).map(e => e.id)")
        assert unreached == [], unreached
        print("page test: all held")
        return 0
    finally:
        if browser is not None:
            browser.quit()
        program.stop()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    try:
        sys.exit(main())
    except AssertionError as e:
        print("page test failed: %s" % e, file=sys.stderr)
        sys.exit(1)
