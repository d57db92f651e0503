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


# The colours of some of the canvas's pixels, [[r, g, b], ...], and the count of the pixels of a
# rectangle that are strongly red (the "Game Over" text): a picture's worth of answers without
# sending the picture.
_PROBE = """
const [points, rect] = arguments;
const c = document.getElementById('canvas');
const g = window.vantrelGrab || (window.vantrelGrab = document.createElement('canvas'));
g.width = c.width; g.height = c.height;
const ctx = g.getContext('2d', {willReadFrequently: true});
ctx.drawImage(c, 0, 0);
const d = ctx.getImageData(0, 0, g.width, g.height).data;
const colours = points.map(([x, y]) => { const i = (y * g.width + x) * 4; return [d[i], d[i + 1], d[i + 2]]; });
let red = 0;
const [rx, ry, rw, rh] = rect;
for (let y = ry; y < ry + rh; ++y) for (let x = rx; x < rx + rw; ++x) {
  const i = (y * g.width + x) * 4;
  if (d[i] > 200 && d[i + 1] < 60 && d[i + 2] < 60) ++red;
}
return [colours, red];
"""


# Counts every call of a WebGL2 context's methods in window.vantrelGlCalls, from before the page's
# own scripts run.
_COUNT_GL_CALLS = """
window.vantrelGlCalls = 0;
const proto = WebGL2RenderingContext.prototype;
for (const name of Object.getOwnPropertyNames(proto)) {
  const d = Object.getOwnPropertyDescriptor(proto, name);
  if (typeof d.value !== 'function' || name === 'constructor') continue;
  const f = d.value;
  proto[name] = function (...args) { window.vantrelGlCalls++; return f.apply(this, args); };
}
"""


# Some pixels and some rectangles of the canvas, as RGB bytes in base64: what a test looks at,
# without sending the whole picture over the driver's connection.
_PARTS = """
const [points, rects] = arguments;
const c = document.getElementById('canvas');
const g = window.vantrelGrab || (window.vantrelGrab = document.createElement('canvas'));
g.width = c.width; g.height = c.height;
const ctx = g.getContext('2d', {willReadFrequently: true});
ctx.drawImage(c, 0, 0);
const d = ctx.getImageData(0, 0, g.width, g.height).data;
const rgb = (x, y) => { const i = (y * g.width + x) * 4; return [d[i], d[i + 1], d[i + 2]]; };
const encode = (bytes) => {
  let s = '';
  for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  return btoa(s);
};
const rectBytes = rects.map(([x0, y0, w, h]) => {
  const out = new Uint8Array(w * h * 3);
  let j = 0;
  for (let y = y0; y < y0 + h; ++y) for (let x = x0; x < x0 + w; ++x) {
    const [r, gg, b] = (x < g.width && y < g.height) ? rgb(x, y) : [0, 0, 0];
    out[j++] = r; out[j++] = gg; out[j++] = b;
  }
  return encode(out);
});
return [g.width, g.height, points.map(([x, y]) => rgb(x, y)), rectBytes];
"""


class PartialShot:
    """The pixels and rectangles of the canvas a test asked for, with Screenshot's pixel() and
    count() over them."""

    def __init__(self, width, height, points, colours, rects, rect_bytes, name):
        self.width, self.height, self.name = width, height, name
        self.colours = {tuple(p): tuple(c) for p, c in zip(points, colours)}
        self.rects = {tuple(r): base64.b64decode(b) for r, b in zip(rects, rect_bytes)}

    def pixel(self, x, y):
        return self.colours[(x, y)]

    def count(self, x0, y0, w, h, test):
        data = self.rects[(x0, y0, w, h)]
        return sum(1 for i in range(0, len(data), 3) if test(data[i], data[i + 1], data[i + 2]))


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

    def __init__(self, work, server_url, width, height, extra_arguments=()):
        self.url = server_url
        self.width, self.height = width, height
        self.recent = []
        self.shots = 0
        self.work = work
        options = Options()
        for a in ["--headless=new", "--no-sandbox", "--use-angle=swiftshader",
                  "--enable-unsafe-swiftshader", f"--user-data-dir={work}/profile",
                  "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
                  "--disable-backgrounding-occluded-windows", f"--window-size={width},{height}",
                  *extra_arguments]:
            options.add_argument(a)
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        self.driver = webdriver.Chrome(service=Service(shutil.which("chromedriver")),
                                       options=options)
        self.driver.set_script_timeout(30)
        self.exact_viewport()

    def count_gl_calls(self):
        """From the next page loaded on, window.vantrelGlCalls counts the page's WebGL calls."""
        self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                    {"source": _COUNT_GL_CALLS})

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

    def look_at(self, points, rects):
        """From now on the pictures of wait_for are of these pixels and rectangles alone."""
        self.parts = ([list(p) for p in points], [list(r) for r in rects])

    def screenshot(self, name=None):
        self.shots += 1
        name = name or f"shot{self.shots}"
        if getattr(self, "parts", None) is not None:
            points, rects = self.parts
            w, h, colours, rect_bytes = self.js(_PARTS, points, rects)
            shot = PartialShot(w, h, points, colours, rects, rect_bytes, name)
        else:
            w, h, data = self.js(_GRAB)
            shot = Screenshot(w, h, base64.b64decode(data), name)
        self.recent = (self.recent + [shot])[-3:]
        return shot

    def probe(self, points, rect):
        """The colours at `points` and the count of red pixels in `rect` (x, y, w, h)."""
        colours, red = self.js(_PROBE, [list(p) for p in points], list(rect))
        return [tuple(c) for c in colours], red

    def save(self, shot, path):
        with open(path, "wb") as f:
            f.write(shot.raw)

    def wait_for(self, what, seconds, test, shots=False, error_box_fails=True):
        """Polls test(shot) (or test() without shots) until it gives a true value, which is
        returned; fails after `seconds`, or as soon as the page's error box opens (unless
        error_box_fails is False), with what the box says."""
        deadline = time.monotonic() + seconds
        while True:
            value = test(self.screenshot()) if shots else test()
            if value:
                return value
            if error_box_fails and self.error_text():
                raise TestFailure(f"waiting for {what}, the page showed: {self.error_text()}")
            if time.monotonic() > deadline:
                if shots and self.recent and isinstance(self.recent[-1], Screenshot):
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
