# The page's start: the canvas's WebGL2 context has the attributes the game draws with (no alpha,
# no antialiasing, the drawing buffer kept between frames, which drawing only the damage needs);
# the high scores kept in IndexedDB reach a click made before they were loaded (IndexedDB made to
# answer 3 s late: the menu shows first and the click waits); and a page whose program the server
# cannot give (the script or the WebAssembly missing from its folder) names the file in its error
# box before the game starts, and the game draws nothing.
# Usage: test_browser_start.py PAGE_FOLDER
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser_support import Page, Server, TestFailure, run  # noqa: E402

PAGE = sys.argv[1]

# (the file left out, what the error box must say)
CASES = [
    ("vantrel.js", "The game could not be loaded from the server (vantrel.js)"),
    ("vantrel.wasm", "The game could not be loaded from the server (vantrel.wasm: the server "
                     "answered 404)"),
]


# The context's attributes the game draws with (TCanvasViewerBackend::Open).
CONTEXT = {"alpha": False, "depth": True, "stencil": False, "antialias": False,
           "premultipliedAlpha": True, "preserveDrawingBuffer": True}


def check_context(page):
    page.open()
    found = page.js("return document.getElementById('canvas').getContext('webgl2')"
                    ".getContextAttributes();")
    wrong = {k: found.get(k) for k, v in CONTEXT.items() if found.get(k) != v}
    if wrong:
        raise TestFailure(f"the context has {wrong}, the game asks for {CONTEXT}")
    print(f"the context: {found}")


# IndexedDB's databases open DELAY ms late (the handlers IDBFS sets on the request are called
# from the real request's events).
_LATE_INDEXED_DB = """
(() => {
  const open = IDBFactory.prototype.open;
  IDBFactory.prototype.open = function (...args) {
    const late = {};
    setTimeout(() => {
      const request = open.apply(this, args);
      for (const kind of ['upgradeneeded', 'success', 'error', 'blocked']) {
        request.addEventListener(kind, (e) => {
          if (kind === 'success') late.result = request.result;
          if (late['on' + kind]) late['on' + kind].call(request, e);
        });
      }
    }, DELAY);
    return late;
  };
})();
"""


def check_late_saved_folder(page):
    page.open()
    page.saved_scores()
    page.driver.execute_async_script(
        "const done = arguments[0];"
        "Module.FS.writeFile('/saved/score.txt', '1=4242\\r\\n');"
        "Module.FS.syncfs(false, (err) => done(err ? String(err) : ''));")
    page.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                {"source": _LATE_INDEXED_DB.replace("DELAY", "3000")})
    page.open()
    if page.js("return !!(Module.vantrelSavedFolder && Module.vantrelSavedFolder.loaded)"):
        raise TestFailure("the saved folder was loaded with the menu: IndexedDB was not late")
    # "Scores": the menu's buttons are 150 x 50, their left edge at half the height, Scores in
    # the middle; the list's rank 1 has its value right of its label, 43 pixels down.
    h = page.height
    page.click(h // 2 + 75, h // 2 + 25)
    rank1 = (70, 43, 150, 32)
    page.look_at([], [rank1])
    page.wait_for("rank 1 of the list to show the saved score", 15, lambda shot: shot.count(
        *rank1, lambda r, g, b: r < 40 and g < 40 and b < 40) > 20, shots=True)
    page.look_at()
    print("a click made before the saved folder was loaded showed the saved score")


def check_missing_file(work, page, missing, expected):
    folder = os.path.join(work, "without-" + missing)
    shutil.copytree(PAGE, folder)
    os.remove(os.path.join(folder, missing))
    server = Server(folder)
    try:
        page.driver.get(server.url)
        page.wait_for(f"the error box without {missing}", 30, page.error_text,
                      error_box_fails=False)
        text = page.error_text()
        if expected not in text:
            raise TestFailure(f"without {missing} the error box says {text!r}")
        if page.js("return performance.getEntriesByName('vantrel-menu-shown').length") != 0:
            raise TestFailure(f"without {missing} the page marked the menu as shown")
        print(f"without {missing} the page says: {text.strip()}")
    finally:
        server.stop()


def main(work):
    # One browser for all: each page comes from a server of its own (an origin of its own).
    server = Server(PAGE)
    page = Page(work, server.url, 800, 600)
    try:
        check_context(page)
        check_late_saved_folder(page)
        for missing, expected in CASES:
            check_missing_file(work, page, missing, expected)
    finally:
        page.quit()
        server.stop()


run(main, "browser_start")
