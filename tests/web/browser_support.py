# Shared helpers of the browser tests: the page served from the browser build's folder on a free
# port of 127.0.0.1, Chromium headless on its software WebGL2 driven through chromedriver with an
# exact viewport, pictures of the canvas, clicks at drawable pixels, keys, bounded waits, and the
# desktop tests' cell table and colours (tests/e2e/e2e_support.py).
import base64
import os
import shutil
import subprocess
import sys
import tempfile
import time
import traceback

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(SOURCE, "tests", "e2e"))
from e2e_support import (SHIP_CLASSES, Screenshot, TestFailure, classify,  # noqa: E402,F401
                         colour_near)

from selenium import webdriver  # noqa: E402
from selenium.webdriver.chrome.options import Options  # noqa: E402
from selenium.webdriver.chrome.service import Service  # noqa: E402
from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.actions.action_builder import ActionBuilder  # noqa: E402
from selenium.webdriver.common.actions.pointer_input import PointerInput  # noqa: E402
from selenium.webdriver.common.actions import interaction  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402,F401

# The canvas's pixels as RGB bytes, read through a 2-D canvas (the WebGL canvas keeps its drawing
# buffer, so it can be read between frames).
_GRAB = """
const c = document.getElementById('canvas');
const g = window.vantrelGrab || (window.vantrelGrab = document.createElement('canvas'));
g.width = c.width; g.height = c.height;
const ctx = g.getContext('2d', {willReadFrequently: true});
ctx.drawImage(c, 0, 0);
const rgba = ctx.getImageData(0, 0, g.width, g.height).data;
const rgb = new Uint8Array(g.width * g.height * 3);
for (let i = 0, j = 0; i < rgba.length; i += 4, j += 3) {
  rgb[j] = rgba[i]; rgb[j + 1] = rgba[i + 1]; rgb[j + 2] = rgba[i + 2];
}
let s = '';
for (let i = 0; i < rgb.length; i += 0x8000) s += String.fromCharCode.apply(null, rgb.subarray(i, i + 0x8000));
return [g.width, g.height, btoa(s)];
"""


def read_cell_pixels(native_game, width, height):
    """(X, Y) -> (x, y): the centre pixel of each cell, from the desktop program's own camera."""
    table = subprocess.run([native_game, f"--cell-pixels={width}x{height}"], check=True,
                           stdout=subprocess.PIPE, text=True).stdout
    cell = {}
    for line in table.splitlines():
        X, Y, x, y = map(int, line.split())
        cell[(X, Y)] = (x, y)
    if len(cell) != 144:
        raise TestFailure(f"--cell-pixels gave {len(cell)} cells, not 144")
    return cell


class Page:
    """One headless Chromium (one profile: its IndexedDB is shared by its tabs) on the served
    page."""

    def __init__(self, work, server_url, width, height):
        self.url = server_url
        self.width, self.height = width, height
        self.recent = []
        self.shots = 0
        self.work = work
        options = Options()
        for a in ["--headless=new", "--no-sandbox", "--use-angle=swiftshader",
                  "--enable-unsafe-swiftshader", f"--user-data-dir={work}/profile",
                  "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
                  "--disable-backgrounding-occluded-windows", f"--window-size={width},{height}"]:
            options.add_argument(a)
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        self.driver = webdriver.Chrome(service=Service(shutil.which("chromedriver")),
                                       options=options)
        self.driver.set_script_timeout(30)
        self.exact_viewport()

    def exact_viewport(self):
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": self.width, "height": self.height, "deviceScaleFactor": 1, "mobile": False})

    def open(self, query=""):
        self.driver.get(self.url + query)
        self.wait_for("the game to draw its menu", 60, lambda: self.js(
            "return performance.getEntriesByName('vantrel-menu-shown').length > 0") or
            self.error_text())
        if self.error_text():
            raise TestFailure(f"the page shows an error: {self.error_text()}")

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def error_text(self):
        return self.js("const b = document.getElementById('error-box');"
                       "return b && b.open ? document.getElementById('error-messages').innerText"
                       " : ''")

    def console(self):
        return [e["message"] for e in self.driver.get_log("browser")]

    def screenshot(self, name=None):
        w, h, data = self.js(_GRAB)
        self.shots += 1
        shot = Screenshot(w, h, base64.b64decode(data), name or f"shot{self.shots}")
        self.recent = (self.recent + [shot])[-3:]
        return shot

    def save(self, shot, path):
        with open(path, "wb") as f:
            f.write(shot.raw)

    def wait_for(self, what, seconds, test, shots=False):
        """Polls test(shot) (or test() without shots) until it gives a true value, which is
        returned; fails after `seconds`, with the page's error box and console in the message."""
        deadline = time.monotonic() + seconds
        while True:
            value = test(self.screenshot()) if shots else test()
            if value:
                return value
            if self.error_text():
                raise TestFailure(f"waiting for {what}, the page showed: {self.error_text()}")
            if time.monotonic() > deadline:
                if shots and self.recent:
                    path = os.path.join(self.work, f"timeout-{self.recent[-1].name}.ppm")
                    self.save(self.recent[-1], path)
                    print(f"last picture: {path}", file=sys.stderr)
                raise TestFailure(f"timed out after {seconds} s waiting for {what}")
            time.sleep(0.05)

    def pointer(self):
        return ActionBuilder(self.driver, mouse=PointerInput(interaction.POINTER_MOUSE, "mouse"))

    def click(self, x, y, button=0):
        """A press and release at drawable pixel (x, y) (CSS pixels at device scale 1)."""
        actions = self.pointer()
        actions.pointer_action.move_to_location(x, y)
        actions.pointer_action.pointer_down(button=button)
        actions.pointer_action.pointer_up(button=button)
        actions.perform()

    def keys(self, *names):
        chain = ActionChains(self.driver)
        for n in names:
            chain.send_keys(n)
        chain.perform()

    def quit(self):
        try:
            self.driver.quit()
        except Exception:
            pass


class Server:
    """scripts/serve-web.py on a free port, for the test's lifetime."""

    def __init__(self, folder):
        self.process = subprocess.Popen(
            [sys.executable, os.path.join(SOURCE, "scripts", "serve-web.py"), folder, "0"],
            stdout=subprocess.PIPE, text=True, start_new_session=True)
        line = self.process.stdout.readline()
        if "http://" not in line:
            raise TestFailure(f"the page's server did not start: {line!r}")
        self.url = line[line.index("http://"):].strip()

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(5)
        except subprocess.TimeoutExpired:
            self.process.kill()


def run(main, name):
    """Runs main(work) with a scratch folder; prints the failure and exits 1 on a TestFailure."""
    work = tempfile.mkdtemp(prefix=f"vantrel-web-{name}-")
    try:
        main(work)
    except TestFailure as e:
        print(f"FAIL {name}: {e}", file=sys.stderr)
        print(f"(pictures and profile kept in {work})", file=sys.stderr)
        sys.exit(1)
    except Exception:
        traceback.print_exc()
        print(f"(pictures and profile kept in {work})", file=sys.stderr)
        sys.exit(1)
    shutil.rmtree(work, ignore_errors=True)
    print(f"PASS {name}")
