# The page's start: the canvas's WebGL2 context has the attributes the game draws with (no alpha,
# no antialiasing, the drawing buffer kept between frames, which drawing only the damage needs);
# and a page whose program the server cannot give (the script or the WebAssembly missing from its
# folder) names the file in its error box before the game starts, and the game draws nothing.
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
        for missing, expected in CASES:
            check_missing_file(work, page, missing, expected)
    finally:
        page.quit()
        server.stop()


run(main, "browser_start")
