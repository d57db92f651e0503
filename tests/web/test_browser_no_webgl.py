# A browser without WebGL2 (Chromium with its 3-D APIs turned off): the page's error box says so
# before the game starts, and the game draws nothing.
# Usage: test_browser_no_webgl.py PAGE_FOLDER
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser_support import Page, Server, TestFailure, run  # noqa: E402

PAGE = sys.argv[1]


def main(work):
    server = Server(PAGE)
    page = Page(work, server.url, 800, 600, extra_arguments=["--disable-3d-apis"])
    try:
        page.driver.get(server.url)
        page.wait_for("the error box", 30, page.error_text, error_box_fails=False)
        text = page.error_text()
        if "This browser cannot show WebGL2" not in text:
            raise TestFailure(f"the error box says {text!r}")
        if page.js("return performance.getEntriesByName('vantrel-menu-shown').length") != 0:
            raise TestFailure("the page marked the menu as shown")
        print(f"the page says: {text.strip()}")
    finally:
        page.quit()
        server.stop()


run(main, "browser_no_webgl")
