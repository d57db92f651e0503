# A whole game in the browser build, driven only through the page (Chromium headless, its software
# WebGL2): the fleet placed by clicks at the cells' pixels (the desktop program's cell table at the
# same size), the battle to its end, Escape ending the game on the page, "Play again" reloading it,
# and the score found in the high-score list kept in IndexedDB. With --keys the fleet is placed
# and the first shots fired by the keyboard instead.
# Usage: test_browser_game.py PAGE_FOLDER NATIVE_GAME WIDTH HEIGHT [--keys]
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser_support import (SHIP_CLASSES, Keys, Page, Server, TestFailure,  # noqa: E402
                             classify, colour_near, read_cell_pixels, run)

PAGE, NATIVE, WIDTH, HEIGHT = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
KEYS = "--keys" in sys.argv[5:]

# The fleet: (anchor, cells, class); the large and gigantic ships after a turn, along Y.
FLEET = [((X, 1), [(X, 1)], "small") for X in (1, 3, 5, 7, 9)]
FLEET += [((X, 3), [(X, 3), (X + 1, 3)], "medium") for X in (1, 4, 7)]
TURN_AFTER = len(FLEET)
FLEET += [((X, 6), [(X, 5), (X, 6), (X, 7)], "large") for X in (1, 4)]
FLEET += [((8, 10), [(8, 7), (8, 8), (8, 9), (8, 10)], "gigantic")]
FLEET_POINTS = 5 * 20 + 3 * 2 * 40 + 2 * 3 * 60 + 4 * 80  # 1020


def main(work):
    server = Server(PAGE)
    page = Page(work, server.url, WIDTH, HEIGHT)
    try:
        play(page)
    except TestFailure:
        for line in page.console()[-20:]:
            print("console:", line, file=sys.stderr)
        raise
    finally:
        page.quit()
        server.stop()


def play(page):
    cell = read_cell_pixels(NATIVE, WIDTH, HEIGHT)

    def shows(shot, c):
        return classify(shot.pixel(*cell[c]))

    def green_text(r, g, b):
        return colour_near((r, g, b), (112, 219, 147), 40)

    def dark(r, g, b):
        return r < 40 and g < 40 and b < 40

    def game_over_text(shot):
        red = lambda r, g, b: r > 200 and g < 60 and b < 60  # noqa: E731
        return shot.count(WIDTH // 2 - 200, HEIGHT // 2, 400, 110, red) > 300

    # Ten times the game's pace, as the desktop's end-to-end tests play.
    page.open("?timescale=10")
    shot = page.screenshot("menu")
    if (shot.width, shot.height) != (WIDTH, HEIGHT):
        raise TestFailure(f"the canvas draws {shot.width}x{shot.height}, not {WIDTH}x{HEIGHT}")

    # --- the menu ---------------------------------------------------------------------------------
    button_x = HEIGHT // 2 + 75
    new_game_y = HEIGHT // 2 - 75 + 25
    if KEYS:
        page.keys(Keys.DOWN, Keys.RETURN)  # New Game, the first button
    else:
        page.click(button_x, new_game_y)
    page.wait_for("the placement screen's status text", 15,
                  lambda shot: shot.count(0, 0, 200, 130, green_text) > 100, shots=True)

    # --- placement ----------------------------------------------------------------------------
    ours = {}
    cursor = [None, None]

    def move_to(c):
        if cursor[0] is None:
            page.keys(*[Keys.LEFT] * 10, *[Keys.DOWN] * 10)
            cursor[:] = [1, 1]
        X, Y = c
        path = [Keys.RIGHT if X > cursor[0] else Keys.LEFT] * abs(X - cursor[0])
        path += [Keys.UP if Y > cursor[1] else Keys.DOWN] * abs(Y - cursor[1])
        if path:
            page.keys(*path)
        cursor[:] = [X, Y]

    for n, (anchor, cells, kind) in enumerate(FLEET):
        if n == TURN_AFTER:
            if KEYS:
                page.keys("r")
            else:
                page.click(*cell[(5, 5)], button=2)
        if KEYS:
            move_to(anchor)
            page.keys(Keys.RETURN if n % 2 == 0 else Keys.SPACE)
        else:
            page.click(*cell[anchor])
        for c in cells:
            ours[c] = kind
        if n == len(FLEET) - 1:
            break  # the battle begins at once, on the computer's sea
        try:
            page.wait_for(f"the {kind} ship at {anchor}", 10,
                          lambda shot: all(shows(shot, c) == k for c, k in ours.items()),
                          shots=True)
        except TestFailure:
            shot = page.recent[-1]
            wrong = {c: shows(shot, c) for c, k in ours.items() if shows(shot, c) != k}
            raise TestFailure(f"the {kind} ship at {anchor} was not placed; cells showing "
                              f"otherwise: {wrong}")

    # --- the battle ---------------------------------------------------------------------------
    def player_sea_shown(shot):
        return any(shows(shot, c) in SHIP_CLASSES for c in ours)

    comp = {(X, Y): "water" for X in range(1, 11) for Y in range(1, 11)}
    queue = list(comp)
    random.Random(WIDTH).shuffle(queue)
    hits = misses = turns = 0
    key_shots = 0
    while True:
        def our_turn(shot):
            if game_over_text(shot):
                return "over"
            return "turn" if not player_sea_shown(shot) else None
        if page.wait_for("the player's turn or the game over", 30, our_turn,
                         shots=True) == "over":
            break
        shot = page.recent[-1]
        for c, state in comp.items():
            if shows(shot, c) != state:
                raise TestFailure(f"the computer's sea shows {shows(shot, c)} at {c}, "
                                  f"expected {state}")
        turns += 1
        while True:
            while comp[queue[-1]] != "water":
                queue.pop()
            target = queue.pop()
            # By keys until three shots have gone that way, then by clicks.
            if KEYS and key_shots < 3:
                move_to(target)
                page.keys(Keys.RETURN)
                key_shots += 1
            else:
                page.click(*cell[target])

            def result(shot):
                if game_over_text(shot):
                    return "over"
                seen = shows(shot, target)
                if seen in ("hit", "miss"):
                    return seen
                return "switched" if player_sea_shown(shot) else None
            outcome = page.wait_for(f"the shot at {target} to show", 10, result, shots=True)
            if outcome == "hit" or (outcome == "over" and hits == 20):
                comp[target] = "hit"
                hits += 1
                X, Y = target
                queue += [n for n in [(X + 1, Y), (X - 1, Y), (X, Y + 1), (X, Y - 1)]
                          if comp.get(n) == "water"]
                if outcome == "over":
                    break
                continue
            if outcome in ("miss", "switched"):
                comp[target] = "miss"
                misses += 1
            break
        if hits == 21:
            break
    page.wait_for("\"Game Over\"", 15, game_over_text, shots=True)
    score_expected = FLEET_POINTS - 5 * misses if hits == 21 else None

    # --- Escape ends the game on the page; "Play again" reloads it ------------------------------
    page.keys(Keys.ESCAPE)
    page.wait_for("the page to say the game has ended", 10, lambda: page.js(
        "return !document.getElementById('ended').hidden"))
    text = page.js("return document.getElementById('ended').innerText")
    if "The game has ended" not in text:
        raise TestFailure(f"the page says {text!r} after Escape")
    # The score is saved under the page's lock; the reload waits until it is.
    page.wait_for("the score to be saved", 10, lambda: page.js(
        "return navigator.locks.query().then(q => q.held.length === 0 && q.pending.length === 0)"))
    page.js("document.getElementById('play-again').click()")
    page.wait_for("the reloaded menu", 60, lambda: page.js(
        "return performance.getEntriesByName('vantrel-menu-shown').length > 0 && "
        "document.getElementById('ended').hidden"))

    saved = page.js("return new TextDecoder().decode(Module.FS.readFile('/saved/score.txt'))")
    first = saved.split("\r\n")[0]
    if not first.startswith("1="):
        raise TestFailure(f"the saved list after the reload is {saved!r}")
    score = int(first[2:])
    if score_expected is not None and score != score_expected:
        raise TestFailure(f"the saved score is {score}, but 21 hits and {misses} misses make "
                          f"{score_expected}")

    # The high-score list shows rank 1 (a line every 35 pixels under a heading) and no rank 2.
    page.click(button_x, HEIGHT // 2 + 25)
    line_top = lambda n: 8 + 35 * n  # noqa: E731
    page.wait_for("the high-score list with rank 1", 10,
                  lambda shot: shot.count(70, line_top(1), 150, 32, dark) > 20, shots=True)
    if page.recent[-1].count(70, line_top(2), 150, 32, dark) != 0:
        raise TestFailure("rank 2 of the list shows a value")
    print(f"{WIDTH}x{HEIGHT}{' by keys' if KEYS else ''}: {turns} turns, {hits} hits, "
          f"{misses} misses, score {score} kept after the reload")


run(main, f"browser_game_{WIDTH}x{HEIGHT}" + ("_keys" if KEYS else ""))
