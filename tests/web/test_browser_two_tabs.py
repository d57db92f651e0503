# Two tabs of the browser build (two windows of one Chromium profile, so one IndexedDB) each play a
# game to its end from the same empty high-score list, their last turns interleaved; afterwards a
# reload finds both scores in the list: neither tab's save overwrote the other's.
# Usage: test_browser_two_tabs.py PAGE_FOLDER NATIVE_GAME
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser_support import (SHIP_CLASSES, Page, Server, TestFailure, classify,  # noqa: E402
                             read_cell_pixels, run)

PAGE, NATIVE = sys.argv[1], sys.argv[2]
WIDTH, HEIGHT = 1024, 768
FLEET = [((X, 1), [(X, 1)]) for X in (1, 3, 5, 7, 9)]
FLEET += [((X, 3), [(X, 3), (X + 1, 3)]) for X in (1, 4, 7)]
TURN_AFTER = len(FLEET)
FLEET += [((X, 6), [(X, 5), (X, 6), (X, 7)]) for X in (1, 4)]
FLEET += [((8, 10), [(8, 7), (8, 8), (8, 9), (8, 10)])]
OURS = [c for _, cells in FLEET for c in cells]
GAME_OVER_RECT = (WIDTH // 2 - 200, HEIGHT // 2, 400, 110)


class Tab:
    def __init__(self, page, handle, seed):
        self.page, self.handle = page, handle
        self.queue = [(X, Y) for X in range(1, 11) for Y in range(1, 11)]
        random.Random(seed).shuffle(self.queue)
        self.over = False


def main(work):
    server = Server(PAGE)
    page = Page(work, server.url, WIDTH, HEIGHT)
    try:
        play(page)
    finally:
        page.quit()
        server.stop()


def play(page):
    cell = read_cell_pixels(NATIVE, WIDTH, HEIGHT)
    driver = page.driver
    tabs = []
    for n in range(2):
        if n:
            driver.switch_to.new_window("window")
            page.exact_viewport()
        # A hundred times the game's pace: the computer's turns pass at once.
        page.open("?timescale=100")
        tabs.append(Tab(page, driver.current_window_handle, n))

    for tab in tabs:
        driver.switch_to.window(tab.handle)
        page.click(HEIGHT // 2 + 75, HEIGHT // 2 - 75 + 25)  # Start New Game
        page.wait_for("the placement screen", 15, lambda: classify(
            page.probe([cell[(5, 5)]], (0, 0, 1, 1))[0][0]) == "water")
        placed = []
        for n, (anchor, cells) in enumerate(FLEET):
            if n == TURN_AFTER:
                page.click(*cell[(5, 5)], button=2)
            page.click(*cell[anchor])
            placed += [cell[c] for c in cells]
            last = n == len(FLEET) - 1
            # Each ship in place before the next click; after the last, the computer's sea.
            page.wait_for(f"the ship at {anchor}", 15, lambda: all(
                (classify(p) == "water") == last for p in page.probe(placed, (0, 0, 1, 1))[0]))

    # Turn about: each tab fires once when it is its turn, until both games are over.
    ours = [cell[c] for c in OURS]
    rounds = 0
    while not all(t.over for t in tabs):
        rounds += 1
        if rounds > 2000:
            raise TestFailure("the two games did not end")
        for tab in tabs:
            if tab.over:
                continue
            driver.switch_to.window(tab.handle)
            colours, red = page.probe(ours, GAME_OVER_RECT)
            if red > 300:
                tab.over = True
                continue
            if any(classify(c) in SHIP_CLASSES for c in colours):
                continue  # the computer's turn
            target = cell[tab.queue.pop()] if tab.queue else None
            if target is None:
                raise TestFailure("a tab fired at every cell and its game is not over")
            page.click(*target)

            def shown():
                colours, red = page.probe(ours + [target], GAME_OVER_RECT)
                return (red > 300 or any(classify(c) in SHIP_CLASSES for c in colours[:-1])
                        or classify(colours[-1]) in ("hit", "miss"))
            page.wait_for("the shot to show", 10, shown)
        if page.error_text():
            raise TestFailure(f"the page showed: {page.error_text()}")

    for tab in tabs:
        driver.switch_to.window(tab.handle)
        page.wait_for("the tab's save to finish", 15, lambda: page.js(
            "return navigator.locks.query().then(q => q.held.length + q.pending.length === 0)"))
        if page.error_text():
            raise TestFailure(f"a tab could not save its score: {page.error_text()}")
    driver.switch_to.window(tabs[0].handle)
    page.open("?timescale=100")
    saved = page.js("return new TextDecoder().decode(Module.FS.readFile('/saved/score.txt'))")
    values = {}
    for line in saved.split("\r\n"):
        name, _, value = line.partition("=")
        if value:
            values[name] = value
    if sorted(values) != ["1", "2"]:
        raise TestFailure(f"after both games the list is {saved!r}: not two scores")
    print(f"both scores kept: {values['1']} and {values['2']}")


run(main, "browser_two_tabs")
