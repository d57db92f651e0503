# A game in a window on Wayland (weston, in the Xvfb), minimised with its title bar's button, stops
# presenting frames but for about one a second; Wayland tells no client that its window is
# minimised. The placement screen, whose sea moves, presents frame after frame while in sight; the
# menu, whose picture stands still, presents nothing after its first frames. The presents are
# counted from the Wayland requests the game sends (WAYLAND_DEBUG).
# Usage: test_wayland_minimised.py GAME_BINARY
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_support import TestFailure, colour_near, run  # noqa: E402

# libdecor's title bar, and its minimise button's distance from the bar's right end.
TITLE_BAR = (8, 7, 6)
MINIMISE_FROM_RIGHT = 78
# The menu's first button in the 800x600 window, from the bar's right end and its top row.
NEW_GAME_FROM_RIGHT, NEW_GAME_BELOW_TOP = 424, 272


def main(s):
    s.start_xvfb(1024, 768)
    s.start_weston()
    s.stage_game()
    os.environ["WAYLAND_DEBUG"] = "client"
    s.start_game("--window", "800x600")
    err = os.path.join(s.work, "game.err")

    def presents():
        with open(err, errors="replace") as f:
            return len(re.findall(r"wl_surface@\d+\.commit\(\)", f.read()))

    def presents_in(seconds):
        before = presents()
        time.sleep(seconds)
        return presents() - before

    def title_bar(shot):
        for y in range(shot.height):
            xs = [x for x in range(shot.width) if shot.pixel(x, y) == TITLE_BAR]
            if len(xs) > 300:
                return y, xs[-1]
        return None
    top, right = s.wait_for("the window's title bar", 30, title_bar)
    time.sleep(1)
    still = presents_in(3)
    if still > 2:
        raise TestFailure(f"{still} presents in 3 s of a menu that does not change")
    s.click(right - NEW_GAME_FROM_RIGHT, top + NEW_GAME_BELOW_TOP)
    green_text = lambda r, g, b: colour_near((r, g, b), (112, 219, 147), 40)  # noqa: E731
    s.wait_for("the placement screen's status text", 15,
               lambda shot: shot.count(right - 800, top, 250, 160, green_text) > 100)
    time.sleep(1)
    # The sea's waves keep the game drawing: its frames are presented one after another.
    shown = presents_in(3)
    if shown < 12:
        raise TestFailure(f"only {shown} presents in 3 s of the placement screen in sight")
    s.click(right - MINIMISE_FROM_RIGHT, top + 2)
    s.wait_for("the window to be minimised", 10, lambda shot: title_bar(shot) is None)
    time.sleep(1)
    minimised = presents_in(3)
    # One trial frame a second; SDL alone would present every ten refresh periods (6 a second).
    if minimised > 5:
        raise TestFailure(f"{minimised} presents in 3 s with the window minimised "
                          f"({shown} with it shown)")
    print(f"presents in 3 s: {still} in the menu, {shown} in placement, {minimised} minimised")


run(main, sys.argv[1], "wayland_minimised")
