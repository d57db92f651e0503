# Two tabs of the browser build (two windows of one Chromium profile, so one IndexedDB) each play a
# game to its end from the same empty high-score list, their salvos of shots interleaved to the
# end; afterwards a reload finds both scores in the list: neither tab's save overwrote the
# other's.
# Usage: test_browser_two_tabs.py PAGE_FOLDER NATIVE_GAME
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser_support import Page, Server, TestFailure, read_cell_pixels, run  # noqa: E402

PAGE, NATIVE = sys.argv[1], sys.argv[2]
WIDTH, HEIGHT = 1024, 768
SALVO = 10  # clicks a tab fires before the other tab's turn


class Tab:
    def __init__(self, handle, seed):
        self.handle = handle
        order = [(X, Y) for X in range(1, 11) for Y in range(1, 11)]
        random.Random(seed).shuffle(order)
        self.salvos = [order[n:n + SALVO] for n in range(0, len(order), SALVO)]
        self.fired = 0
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
        # A thousand times the game's pace: the computer's turns pass within a frame or two.
        page.open("?timescale=1000")
        tabs.append(Tab(driver.current_window_handle, n))

    for tab in tabs:
        driver.switch_to.window(tab.handle)
        page.start_and_place_fleet(cell)

    # Turn about: each tab fires a salvo of clicks, until both games are over.
    rounds = 0
    while not all(t.over for t in tabs):
        rounds += 1
        if rounds > 200:
            raise TestFailure("the two games did not end")
        for tab in tabs:
            if tab.over:
                continue
            driver.switch_to.window(tab.handle)
            tab.over = page.fire_at(cell, tab.salvos[tab.fired % len(tab.salvos)])
            tab.fired += 1
        if page.error_text():
            raise TestFailure(f"the page showed: {page.error_text()}")

    for tab in tabs:
        driver.switch_to.window(tab.handle)
        page.wait_for("the tab's save to finish", 15, lambda: page.js(
            "return navigator.locks.query().then(q => q.held.length + q.pending.length === 0)"))
        if page.error_text():
            raise TestFailure(f"a tab could not save its score: {page.error_text()}")
    driver.switch_to.window(tabs[0].handle)
    page.open()
    saved = page.saved_scores() or ""
    values = {}
    for line in saved.split("\r\n"):
        name, _, value = line.partition("=")
        if value:
            values[name] = value
    if sorted(values) != ["1", "2"]:
        raise TestFailure(f"after both games the list is {saved!r}: not two scores")
    print(f"both scores kept: {values['1']} and {values['2']}")


run(main, "browser_two_tabs")
