# The browser takes the page's WebGL context away and gives it back (WEBGL_lose_context): while it
# is lost the page shows no error and the game runs on; once it is restored the menu is drawn
# again, the same picture as before the loss, and a click on New Game still reaches the game.
# Usage: test_browser_context_lost.py PAGE_FOLDER NATIVE_GAME
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser_support import (Page, Server, TestFailure, classify, read_cell_pixels,  # noqa: E402
                             run)

PAGE, NATIVE = sys.argv[1], sys.argv[2]
WIDTH, HEIGHT = 800, 600

# The game's own context: getContext gives the canvas's existing one.
_LOSE_CONTEXT = """
const gl = document.getElementById('canvas').getContext('webgl2');
window.vantrelLoseContext = gl.getExtension('WEBGL_lose_context');
window.vantrelLoseContext.loseContext();
"""


def main(work):
    server = Server(PAGE)
    page = Page(work, server.url, WIDTH, HEIGHT)
    try:
        cell = read_cell_pixels(NATIVE, WIDTH, HEIGHT)
        page.open()
        before = page.screenshot("before")
        page.js(_LOSE_CONTEXT)
        page.wait_for("the context to be lost", 10, lambda: page.js(
            "return document.getElementById('canvas').getContext('webgl2').isContextLost()"))
        page.js("return new Promise(r => setTimeout(r, 300))")  # frames while it is lost
        page.js("window.vantrelLoseContext.restoreContext()")
        page.wait_for("the menu drawn again after the context came back", 20,
                      lambda shot: shot.pixels == before.pixels, shots=True)
        # The picking works through the new renderer: New Game opens the placement screen.
        page.click(HEIGHT // 2 + 75, HEIGHT // 2 - 75 + 25)
        page.wait_for("the placement screen", 15, lambda shot: classify(
            shot.pixel(*cell[(5, 5)])) == "water", shots=True)
        if page.error_text():
            raise TestFailure(f"the page showed: {page.error_text()}")
        print("the menu came back the same after the context was lost and restored")
    finally:
        if page.recent:
            with open(os.path.join(work, "last.ppm"), "wb") as f:
                f.write(page.recent[-1].raw)
        page.quit()
        server.stop()


run(main, "browser_context_lost")
