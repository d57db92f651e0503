# A score that the browser refuses to store: IndexedDB's writes fail as a full quota makes them
# (every put throws QuotaExceededError, injected into the page), a game is played to its end at a
# thousand times the pace, and the page's box says "Your score could not be saved in this
# browser: <why>" while the list of this visit still holds the score. A reload then finds the
# list empty: the box told the truth.
# Usage: test_browser_failed_save.py PAGE_FOLDER NATIVE_GAME
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser_support import Page, Server, TestFailure, read_cell_pixels, run  # noqa: E402

PAGE, NATIVE = sys.argv[1], sys.argv[2]
WIDTH, HEIGHT = 800, 600
PREFIX = "Your score could not be saved in this browser: "

# Every write of IndexedDB fails from now on, as it does when the site's quota is used up.
_FULL_QUOTA = """
IDBObjectStore.prototype.put = function () {
  throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
};
"""


def main(work):
    server = Server(PAGE)
    page = Page(work, server.url, WIDTH, HEIGHT)
    try:
        cell = read_cell_pixels(NATIVE, WIDTH, HEIGHT)
        page.open("?timescale=1000")
        page.js(_FULL_QUOTA)
        page.start_and_place_fleet(cell)
        order = [(X, Y) for X in range(1, 11) for Y in range(1, 11)]
        random.Random(1).shuffle(order)
        rounds = [order[n:n + 20] for n in range(0, len(order), 20)]
        turn = iter(range(10 ** 6))
        page.wait_for("the game's end", 120, lambda: page.fire_at(
            cell, rounds[next(turn) % len(rounds)]), error_box_fails=False)
        page.wait_for("the box that says the score was not saved", 15, page.error_text,
                      error_box_fails=False)
        text = page.error_text().strip()
        if not text.startswith(PREFIX) or "quota" not in text:
            raise TestFailure(f"the page's box says {text!r}")
        listed = page.saved_scores() or ""
        if not listed.startswith("1=") or listed.startswith("1=\r\n"):
            raise TestFailure(f"the list of this visit is {listed!r}: the score is not in it")
        page.open()
        after = page.saved_scores()
        if after is not None and not after.startswith("1=\r\n"):
            raise TestFailure(f"after a reload the list is {after!r}, though the box said the "
                              "score was not saved")
        print(f"the page says: {text}; the list of the visit held {listed.split(chr(13))[0]}")
    finally:
        page.quit()
        server.stop()


run(main, "browser_failed_save")
