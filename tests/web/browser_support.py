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
import e2e_support  # noqa: E402
from e2e_support import (FLEET, SHIP_CLASSES, TURN_AFTER, Screenshot,  # noqa: E402,F401
                         TestFailure, classify, colour_near, wait_for_ship)

from selenium import webdriver  # noqa: E402
from selenium.webdriver.chrome.options import Options  # noqa: E402
from selenium.webdriver.chrome.service import Service  # noqa: E402
from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402,F401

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


# Some pixels and some rectangles of the canvas (null: the whole canvas) as RGB bytes in base64:
# what a test looks at, without sending the whole picture over the driver's connection. Only the
# box around them is copied out of the WebGL canvas (it keeps its drawing buffer, so it can be read
# between frames): reading back the whole canvas costs several times as much. Pixels outside the
# canvas read black.
_PARTS = """
const [points, rects] = arguments;
const c = document.getElementById('canvas');
const W = c.width, H = c.height;
const boxes = rects.map((r) => r || [0, 0, W, H]);
let x0 = W, y0 = H, x1 = 0, y1 = 0;
for (const [x, y, w, h] of [...points.map(([x, y]) => [x, y, 1, 1]), ...boxes]) {
  x0 = Math.min(x0, x); y0 = Math.min(y0, y); x1 = Math.max(x1, x + w); y1 = Math.max(y1, y + h);
}
x0 = Math.max(0, x0); y0 = Math.max(0, y0);
const bw = Math.max(1, Math.min(W, x1) - x0), bh = Math.max(1, Math.min(H, y1) - y0);
const g = window.vantrelGrab || (window.vantrelGrab = document.createElement('canvas'));
g.width = bw; g.height = bh;
const ctx = g.getContext('2d', {willReadFrequently: true});
ctx.drawImage(c, x0, y0, bw, bh, 0, 0, bw, bh);
const d = ctx.getImageData(0, 0, bw, bh).data;
const rgb = (x, y) => {
  if (x < x0 || y < y0 || x >= x0 + bw || y >= y0 + bh || x >= W || y >= H) return [0, 0, 0];
  const i = ((y - y0) * bw + (x - x0)) * 4;
  return [d[i], d[i + 1], d[i + 2]];
};
const encode = (bytes) => {
  let s = '';
  for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  return btoa(s);
};
const rectBytes = boxes.map(([rx, ry, w, h]) => {
  const out = new Uint8Array(w * h * 3);
  let j = 0;
  for (let y = ry; y < ry + h; ++y) for (let x = rx; x < rx + w; ++x) {
    const [r, gg, b] = rgb(x, y);
    out[j++] = r; out[j++] = gg; out[j++] = b;
  }
  return encode(out);
});
return [W, H, points.map(([x, y]) => rgb(x, y)), rectBytes];
"""


def _strong_red(r, g, b):
    """The "Game Over" text's colour."""
    return r > 200 and g < 60 and b < 60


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
    return e2e_support.read_cell_pixels(os.path.dirname(native_game), width, height)


def game_over_rect(width, height):
    """Where "Game Over" is written in strong red (x, y, w, h)."""
    return (width // 2 - 200, height // 2, 400, 110)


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

    def saved_scores(self):
        """The high-score file of the page's saved folder once loaded from IndexedDB (the game
        fills it beside its first frames), or None where there is none."""
        self.wait_for("the saved folder to be loaded", 30, lambda: self.js(
            "return performance.getEntriesByName('vantrel-saved-folder-loaded').length > 0"))
        return self.js("try { return new TextDecoder().decode("
                       "Module.FS.readFile('/saved/score.txt')); } catch (e) { return null; }")

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def error_text(self):
        return self.js("const b = document.getElementById('error-box');"
                       "return b && b.open ? document.getElementById('error-messages').innerText"
                       " : ''")

    def console(self):
        return [e["message"] for e in self.driver.get_log("browser")]

    def look_at(self, points=None, rects=None):
        """From now on the pictures of wait_for are of these pixels and rectangles alone; with
        neither, of the whole canvas again."""
        self.looked_at = None if points is None else (list(points), list(rects))

    def parts(self, points, rects, name):
        """A PartialShot of `points` and `rects` (x, y, w, h)."""
        points, rects = [list(p) for p in points], [list(r) for r in rects]
        w, h, colours, rect_bytes = self.js(_PARTS, points, rects)
        return PartialShot(w, h, points, colours, rects, rect_bytes, name)

    def screenshot(self, name=None):
        self.shots += 1
        name = name or f"shot{self.shots}"
        if getattr(self, "looked_at", None) is not None:
            shot = self.parts(*self.looked_at, name)
        else:
            w, h, _, (data,) = self.js(_PARTS, [], [None])
            shot = Screenshot(w, h, base64.b64decode(data), name)
        self.recent = (self.recent + [shot])[-3:]
        return shot

    def probe(self, points, rect):
        """The colours at `points` and the count of strongly red pixels ("Game Over") in `rect`
        (x, y, w, h)."""
        shot = self.parts(points, [rect], "probe")
        return [shot.pixel(*p) for p in points], shot.count(*rect, _strong_red)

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

    def click(self, x, y, button=0):
        """A move, press and release at drawable pixel (x, y) (CSS pixels at device scale 1),
        through the DevTools' input events (the browser's own input path, as WebDriver's
        actions take, at a sixth of their cost)."""
        name = ["left", "middle", "right"][button]
        for kind in ("mouseMoved", "mousePressed", "mouseReleased"):
            self.driver.execute_cdp_cmd("Input.dispatchMouseEvent", {
                "type": kind, "x": x, "y": y, "button": "none" if kind == "mouseMoved" else name,
                "clickCount": 0 if kind == "mouseMoved" else 1})

    def keys(self, *names):
        chain = ActionChains(self.driver)
        for n in names:
            chain.send_keys(n)
        chain.perform()

    def start_and_place_fleet(self, cell):
        """From the menu: New Game, then FLEET placed by clicks, each ship seen in place before
        the next click; returns once the battle shows the computer's sea."""
        self.click(self.height // 2 + 75, self.height // 2 - 75 + 25)
        self.wait_for("the placement screen", 15, lambda: classify(
            self.probe([cell[(5, 5)]], (0, 0, 1, 1))[0][0]) == "water")
        placed = []
        for n, (anchor, cells, kind) in enumerate(FLEET):
            if n == TURN_AFTER:
                self.click(*cell[(5, 5)], button=2)
            self.click(*cell[anchor])
            placed += [cell[c] for c in cells]
            last = n == len(FLEET) - 1
            # After the last ship, the battle on the computer's sea (all water there).
            self.wait_for(f"the {kind} ship at {anchor}", 15, lambda: all(
                (classify(p) == "water") == last for p in self.probe(placed, (0, 0, 1, 1))[0]))

    def fire_at(self, cell, targets):
        """Clicks the computer's cells `targets` one after another; True when "Game Over" shows
        after them. At a fast pace (?timescale=1000) the computer's turns pass within a frame
        or two, and clicks in them or at a cell shot before change nothing: a game ends after
        the cells have been clicked round a few times."""
        for c in targets:
            self.click(*cell[c])
        return self.probe([], game_over_rect(self.width, self.height))[1] > 300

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
