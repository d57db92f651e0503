# The four views of the demo (menu, placement, battle, game over) in the browser build compared
# with the desktop build's at the same size: the desktop's `--demo --screenshots` under Xvfb, the
# browser's `?demo` captures of its canvas.
# Usage: test_browser_pictures.py PAGE_FOLDER NATIVE_GAME WIDTH HEIGHT [KEEP_FOLDER]
# KEEP_FOLDER, when given, receives the browser's pictures as PNG files.
#
# Tolerance: the two builds draw the same draw data with the same shaders (GLSL 3.30 against
# GLSL ES 3.00), but on different rasterisers (Mesa's llvmpipe against SwiftShader under ANGLE):
# edges of triangles and glyphs may fall one pixel apart, and interpolated colours and lighting
# differ by a few levels. The demo's fleets, shots and the seas' waves also differ between the two
# runs (each is seeded from the time of day it starts at, and the waves follow the clock). So a
# view counts as the same when at least 85% of its pixels are within 40 levels in every channel of
# the desktop's: a wrong view (another screen, a panel missing or misplaced, the sea or the
# skin's colours wrong, a view flipped or scaled) differs in far more.
import base64
import os
import signal
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser_support import Page, Server, TestFailure, run  # noqa: E402

PAGE, NATIVE, WIDTH, HEIGHT = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
KEEP = sys.argv[5] if len(sys.argv) > 5 else None
VIEWS = ["menu", "placement", "battle", "game-over"]
LEVELS = 40
SHARE = 0.85
# The demo's pace: its pictures are taken by the program itself, at any pace.
SCALE = "100"


def rgb_of_png(path):
    """The picture's width, height and RGB bytes, through ImageMagick."""
    size = subprocess.run(["identify", "-format", "%w %h", path], check=True,
                          stdout=subprocess.PIPE, text=True).stdout.split()
    data = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True,
                          stdout=subprocess.PIPE).stdout
    return int(size[0]), int(size[1]), data


def share_alike(a, b):
    near = 0
    n = len(a) // 3
    for i in range(0, len(a), 3):
        if (abs(a[i] - b[i]) <= LEVELS and abs(a[i + 1] - b[i + 1]) <= LEVELS
                and abs(a[i + 2] - b[i + 2]) <= LEVELS):
            near += 1
    return near / n


def main(work):
    # The desktop's demo under Xvfb and the browser's side by side: each spends most of its time
    # in the demo's pauses.
    desktop = os.path.join(work, "desktop")
    env = dict(os.environ, VANTREL_TIME_SCALE=SCALE)
    native = subprocess.Popen(["xvfb-run", "-a", "-s", f"-screen 0 {WIDTH}x{HEIGHT}x24 -nolisten tcp",
                               NATIVE, "--demo", "--screenshots", desktop], env=env,
                              cwd=os.path.dirname(NATIVE), start_new_session=True)
    server = Server(PAGE)
    page = Page(work, server.url, WIDTH, HEIGHT)
    try:
        page.open(f"?demo&timescale={SCALE}")
        page.wait_for("the demo's four pictures", 240, lambda: page.js(
            "return window.vantrelCaptures && Object.keys(window.vantrelCaptures).length === 4"))
        captures = page.js("return window.vantrelCaptures")
        if native.wait(300) != 0:
            raise TestFailure(f"the desktop's demo failed with exit code {native.returncode}")
    finally:
        page.quit()
        server.stop()
        if native.poll() is None:
            os.killpg(native.pid, signal.SIGTERM)
            native.wait()

    browser = os.path.join(work, "browser")
    os.makedirs(browser)
    failures = []
    for view in VIEWS:
        path = os.path.join(browser, f"{view}.png")
        with open(path, "wb") as f:
            f.write(base64.b64decode(captures[view].split(",", 1)[1]))
        if KEEP:
            os.makedirs(KEEP, exist_ok=True)
            subprocess.run(["convert", path, "-strip", os.path.join(KEEP, f"{view}.png")],
                           check=True)
        bw, bh, b = rgb_of_png(path)
        dw, dh, d = rgb_of_png(os.path.join(desktop, f"{view}.png"))
        if (bw, bh) != (dw, dh) or (bw, bh) != (WIDTH, HEIGHT):
            failures.append(f"{view}: the browser's picture is {bw}x{bh}, the desktop's {dw}x{dh}")
            continue
        share = share_alike(b, d)
        print(f"{view}: {share:.1%} of the pixels within {LEVELS} levels of the desktop's")
        if share < SHARE:
            failures.append(f"{view}: only {share:.1%} of the pixels are within {LEVELS} levels")
    if failures:
        raise TestFailure("; ".join(failures) + f" (pictures in {work})")


run(main, f"browser_pictures_{WIDTH}x{HEIGHT}")
