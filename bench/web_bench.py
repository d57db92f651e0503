#!/usr/bin/python3
"""The browser build beside the bare WebGL2 page (bench/web/bare.html) in headless Chromium on
its software renderer (SwiftShader), driven through Selenium and chromedriver. Prints rows of
bench.sh's table:

- start-up: from navigation start to the game's 'vantrel-menu-shown' mark (its first frame that
  shows the menu) beside the bare page's 'bare-first-frame' mark. Each run starts a browser with
  a fresh profile (empty caches: a first visit), loads the page, then loads it again in the same
  browser (warm: HTTP cache and compiled WebAssembly kept). Runs alternate between the game and
  the bare page; the rows give medians.
- frames: the intervals between animation frames, read from requestAnimationFrame timestamps
  recorded by a script injected before the page's own, in the menu (the page left alone) and in
  the views of the demo (`?demo`), beside the bare page's in the same browser just before and
  after. The demo's views are found by its marks, set as it reaches each stage and before it
  keeps a picture of it: 'vantrel-demo-menu' (as it presses "Start New Game"),
  'vantrel-demo-placement' (six ships placed), 'vantrel-demo-battle' (fourteen shots fired),
  'vantrel-demo-game-over' (its last, 2.5 s into the game-over view).

  web_bench.py startup PAGE_DIR BARE_DIR SIZE RUNS
  web_bench.py frames PAGE_DIR BARE_DIR SIZE RUNS
"""

import functools
import http.server
import math
import os
import signal
import shutil
import statistics
import sys
import tempfile
import threading
import time

try:
    from selenium import webdriver
except ImportError:  # the figures' arithmetic is tested without a browser
    webdriver = None

MENU_MARK = "vantrel-menu-shown"
BARE_MARK = "bare-first-frame"
# Budgets: the game's start-up against the bare page's, and its median frame interval.
STARTUP_BUDGET = 2.0
FRAME_BUDGET = 1.05
# Seconds of frames sampled on the bare page (before and after each demo) and in the menu, after
# the first frame and a settling time.
STEADY_SECONDS = 3.0
SETTLE_SECONDS = 1.0
# How often the page is asked for its marks while waiting.
POLL_SECONDS = 0.25
# The longest a demo may take to reach its game-over mark.
DEMO_SECONDS = 900.0

# Records every animation frame's timestamp from the document's start on.
RECORDER = """
window.__vantrelFrames = [];
(function tick(t) {
  window.__vantrelFrames.push(t);
  requestAnimationFrame(tick);
})(performance.now());
"""

# The windows of time (seconds) of the views after the menu in the demo, from marks: (view, from
# mark, offset, to mark, offset). Each lies wholly inside its view: six ships take at least six
# clicks 0.35 s apart after "Start New Game" is pressed; fourteen shots at least 4.9 s; the
# game-over mark comes 2.5 s after the last shot. The menu is sampled on the page without the
# demo, as the bare page is: STEADY_SECONDS after SETTLE_SECONDS.
VIEWS = [
    ("placement", "vantrel-demo-menu", 0.5, "vantrel-demo-placement", 0.0),
    ("battle", "vantrel-demo-battle", -3.0, "vantrel-demo-battle", 0.0),
    ("game over", "vantrel-demo-game-over", -2.2, "vantrel-demo-game-over", 0.0),
]
LAST_MARK = "vantrel-demo-game-over"


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve(folder):
    """A static file server on a free port of 127.0.0.1; returns its base address."""
    handler = functools.partial(QuietHandler, directory=folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return f"http://127.0.0.1:{server.server_port}/"


def process_tree(root):
    """The process ids of a process and all its descendants, read from /proc."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as stat:
                    parent = int(stat.read().rsplit(")", 1)[1].split()[1])
            except (OSError, IndexError, ValueError):
                continue
            children.setdefault(parent, []).append(int(entry))
    found, todo = [], [root]
    while todo:
        pid = todo.pop()
        found.append(pid)
        todo += children.get(pid, [])
    return found


class Browser:
    """Headless Chromium with a fresh profile and an exact viewport. A browser still open after
    `seconds` is killed, with chromedriver: a page that swamps the renderer can leave the driver's
    calls waiting for ever, and the call waiting then fails."""

    def __init__(self, size, seconds=120.0):
        self.profile = tempfile.mkdtemp(prefix="vantrel-web-bench-")
        self.watchdog = None
        width, height = size
        options = webdriver.ChromeOptions()
        for flag in ["--headless=new", "--no-sandbox", "--use-angle=swiftshader",
                     "--enable-unsafe-swiftshader", f"--window-size={width},{height}",
                     f"--user-data-dir={self.profile}"]:
            options.add_argument(flag)
        self.driver = webdriver.Chrome(options=options)
        self.watchdog = threading.Timer(seconds, self.kill)
        self.watchdog.daemon = True
        self.watchdog.start()
        self.driver.set_page_load_timeout(60)
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": 1, "mobile": False})
        self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": RECORDER})

    def kill(self):
        print("web_bench: the browser did not answer in time; killed", file=sys.stderr)
        for pid in reversed(process_tree(self.driver.service.process.pid)):
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass

    def close(self):
        try:
            if self.watchdog is not None:
                self.watchdog.cancel()
            self.driver.quit()
        except Exception as error:  # a killed browser cannot be asked to quit
            print(f"web_bench: closing the browser: {error}", file=sys.stderr)
        finally:
            shutil.rmtree(self.profile, ignore_errors=True)

    def marks(self):
        return dict(self.driver.execute_script(
            "return performance.getEntriesByType('mark').map(e => [e.name, e.startTime]);"))

    def wait_mark(self, name, timeout):
        """The mark's time from navigation start (ms), or None when it does not come in time. It
        asks the page four times a second, the same while game and bare frames are sampled."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            found = self.marks().get(name)
            if found is not None:
                return found
            time.sleep(POLL_SECONDS)
        return None

    def load(self, url, mark, timeout=60.0):
        self.driver.get(url)
        return self.wait_mark(mark, timeout)

    def frames(self):
        return self.driver.execute_script("return window.__vantrelFrames;")

    def now(self):
        return self.driver.execute_script("return performance.now();")


def median(values):
    return statistics.median(values) if values else float("nan")


def p90(values):
    if not values:
        return float("nan")
    # The nearest rank: the smallest value at least 90% of the values do not exceed.
    ordered = sorted(values)
    return ordered[math.ceil(0.9 * len(ordered)) - 1]


def verdict(ratio, budget):
    return "ok" if not math.isnan(ratio) and ratio <= budget else "MISSED"


def ratio_text(ratio):
    return "nan" if math.isnan(ratio) else f"{ratio:.2f}"


def intervals(stamps, start, end):
    """Intervals (ms) between consecutive frames whose timestamps lie within [start, end]."""
    inside = [t for t in stamps if start <= t <= end]
    return [b - a for a, b in zip(inside, inside[1:])]


def view_intervals(marks, stamps):
    """Each view's frame intervals in one demo, from its marks (name: ms) and the frames'
    timestamps; a view whose marks are missing gets none."""
    found = {}
    for view, first, first_offset, last, last_offset in VIEWS:
        if first in marks and last in marks:
            found[view] = intervals(stamps, marks[first] + first_offset * 1000.0,
                                    marks[last] + last_offset * 1000.0)
        else:
            found[view] = []
    return found


def startup_row(size_text, cache, game, bare):
    """The table's row of start-up figures (ms from navigation start) of one kind of cache."""
    g, b = median(game), median(bare)
    r = g / b if game and bare else float("nan")
    return (f"| browser start-up to the menu (bare page: its first frame), {cache}, median of "
            f"{len(game)} / {len(bare)} | {size_text} | {g:.0f} ms | {b:.0f} ms | {ratio_text(r)}"
            f" | {STARTUP_BUDGET:g} | {verdict(r, STARTUP_BUDGET)} |")


def frame_row(size_text, view, game, bare):
    """The table's row of a view's frame intervals (ms) beside the bare page's."""
    g_med, b_med = median(game), median(bare)
    r = g_med / b_med if game and bare else float("nan")
    return (f"| browser frame interval, {view}, median / p90 ({len(game)} / {len(bare)} frames) "
            f"| {size_text} | {g_med:.2f} / {p90(game):.2f} ms | {b_med:.2f} / {p90(bare):.2f} "
            f"ms | {ratio_text(r)} | {FRAME_BUDGET:g} | {verdict(r, FRAME_BUDGET)} |")


def startup(page, bare, size, runs):
    game_url, bare_url = serve(page), serve(bare) + "bare.html"
    figures = {"game": ([], []), "bare": ([], [])}
    for _ in range(runs):
        for kind, url, mark in (("game", game_url, MENU_MARK), ("bare", bare_url, BARE_MARK)):
            browser = None
            try:
                browser = Browser(size)
                cold = browser.load(url, mark)
                browser.driver.get("about:blank")
                warm = browser.load(url, mark)
            except Exception as error:  # the browser failed or was killed: no figure
                print(f"web_bench: {kind} page: {error}", file=sys.stderr)
                cold = warm = None
            finally:
                if browser is not None:
                    browser.close()
            for figure, kept in zip((cold, warm), figures[kind]):
                if figure is not None:
                    kept.append(figure)
    size_text = f"{size[0]}x{size[1]}"
    for index, cache in enumerate(("empty cache: fresh profile, first visit",
                                   "warm cache: the page loaded again")):
        print(startup_row(size_text, cache, figures["game"][index], figures["bare"][index]))


def sample_steady(browser, url, mark):
    """Frame intervals of a page left alone, from SETTLE_SECONDS after its mark."""
    if browser.load(url, mark) is None:
        return []
    time.sleep(SETTLE_SECONDS)
    start = browser.now()
    browser.wait_mark("no such mark", STEADY_SECONDS)
    return intervals(browser.frames(), start, start + STEADY_SECONDS * 1000.0)


def frames(page, bare, size, runs):
    game_url, bare_url = serve(page), serve(bare) + "bare.html"
    bare_intervals = []
    views = {view: [] for view in ["menu"] + [view[0] for view in VIEWS]}
    browser = None
    try:
        # Each run: a whole demo (at most DEMO_SECONDS) and three steady samples.
        browser = Browser(size, seconds=runs * (DEMO_SECONDS + 60.0))
        for _ in range(runs):
            bare_intervals += sample_steady(browser, bare_url, BARE_MARK)
            views["menu"] += sample_steady(browser, game_url, MENU_MARK)
            # A whole demo: a few minutes of real time.
            if browser.load(game_url + "?demo", MENU_MARK) is not None:
                browser.wait_mark(LAST_MARK, DEMO_SECONDS)
                for view, found in view_intervals(browser.marks(), browser.frames()).items():
                    views[view] += found
            bare_intervals += sample_steady(browser, bare_url, BARE_MARK)
    except Exception as error:  # the browser failed or was killed: the figures so far
        print(f"web_bench: {error}", file=sys.stderr)
    finally:
        if browser is not None:
            browser.close()
    for view, game in views.items():
        print(frame_row(f"{size[0]}x{size[1]}", view, game, bare_intervals))


def main(argv):
    if len(argv) < 6 or argv[1] not in ("startup", "frames"):
        print(__doc__, file=sys.stderr)
        return 2
    mode, page, bare, size_arg, runs = argv[1], argv[2], argv[3], argv[4], int(argv[5])
    size = tuple(int(n) for n in size_arg.split("x"))
    if mode == "startup":
        startup(page, bare, size, runs)
    else:
        frames(page, bare, size, runs)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
