# A whole game in the browser build, driven only through the page (Chromium headless, its software
# WebGL2): the fleet placed by clicks at the cells' pixels (the desktop program's cell table at the
# same size), the battle to its end, Escape ending the game on the page, "Play again" reloading it,
# and the score found in the high-score list kept in IndexedDB. With --keys the menu is pressed,
# the fleet placed and three shots fired by the keyboard instead, and the test ends there.
# With --resize WxH the page is resized in the middle of placement (the canvas follows the page's
# size and the form is laid out again): the ships placed before and after show where they were
# clicked, at the cell table of the new size.
# Usage: test_browser_game.py PAGE_FOLDER NATIVE_GAME WIDTH HEIGHT [--keys] [--resize WxH]
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser_support import (FLEET, SHIP_CLASSES, TURN_AFTER, Keys, Page, Server,  # noqa: E402
                             TestFailure, classify, colour_near, game_over_rect,
                             read_cell_pixels, run, wait_for_ship)

PAGE, NATIVE, WIDTH, HEIGHT = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
KEYS = "--keys" in sys.argv[5:]
RESIZE = None
if "--resize" in sys.argv[5:]:
    RESIZE = tuple(map(int, sys.argv[sys.argv.index("--resize") + 1].split("x")))

# The points of each of the 21 ship cells of a fleet (the computer's has the same classes).
POINTS_OF_CELLS = [20] * 5 + [40] * 6 + [60] * 6 + [80] * 4
FLEET_POINTS = 1020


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
    global WIDTH, HEIGHT
    cell = read_cell_pixels(NATIVE, WIDTH, HEIGHT)

    def shows(shot, c):
        return classify(shot.pixel(*cell[c]))

    def green_text(r, g, b):
        return colour_near((r, g, b), (112, 219, 147), 40)

    def dark(r, g, b):
        return r < 40 and g < 40 and b < 40

    def game_over_text(shot):
        red = lambda r, g, b: r > 200 and g < 60 and b < 60  # noqa: E731
        return shot.count(*game_over_rect(WIDTH, HEIGHT), red) > 300

    def look_at_cells_and_texts():
        line_rects = [(70, 8 + 35 * n, 150, 32) for n in (1, 2)]
        page.look_at(cell.values(), [(0, 0, 200, 130), game_over_rect(WIDTH, HEIGHT),
                                     *line_rects])

    # A hundred times the game's pace: every shot's outcome is read from the sea it was fired at
    # (below), at any pace; the computer's turns pass within a few frames.
    page.count_gl_calls()
    page.open("?timescale=100")
    shot = page.screenshot("menu")
    if (shot.width, shot.height) != (WIDTH, HEIGHT):
        raise TestFailure(f"the canvas draws {shot.width}x{shot.height}, not {WIDTH}x{HEIGHT}")
    # The menu stands still: once drawn, its frames make no WebGL call (the browser then
    # composites nothing).
    page.wait_for("the menu's frames to stop drawing", 10, lambda: page.js(
        "const n = window.vantrelGlCalls;"
        "return new Promise(r => setTimeout(() => r(window.vantrelGlCalls === n), 1000))"))

    look_at_cells_and_texts()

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
        if n == TURN_AFTER and RESIZE:
            WIDTH, HEIGHT = RESIZE
            page.width, page.height = RESIZE
            page.exact_viewport()
            cell = read_cell_pixels(NATIVE, WIDTH, HEIGHT)
            look_at_cells_and_texts()
            page.wait_for("the canvas at the page's new size", 10, lambda shot: (
                shot.width, shot.height) == RESIZE, shots=True)
            page.wait_for("the ships so far at the new size's cells", 10, lambda shot: all(
                shows(shot, c) == k for c, k in ours.items()), shots=True)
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
        wait_for_ship(lambda what, seconds, test: page.wait_for(what, seconds, test, shots=True),
                      lambda: page.recent, shows, ours, kind, anchor)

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

            # The shot's own outcome, read on the computer's sea alone: after a miss the
            # player's sea is shown at once, and its cell under the target shows the computer's
            # shots there, not this one. At any pace a miss may be seen as the player's sea
            # ("switched") or, once the turn has come back, as the target marked on the
            # computer's sea. A game over on the computer's sea is this shot's win; on the
            # player's sea the computer ended the game, so this shot missed.
            def result(shot):
                computer_sea = not player_sea_shown(shot)
                if game_over_text(shot):
                    return "won" if computer_sea else "lost"
                if not computer_sea:
                    return "switched"
                seen = shows(shot, target)
                return seen if seen in ("hit", "miss") else None
            outcome = page.wait_for(f"the shot at {target} to show", 10, result, shots=True)
            if KEYS and key_shots == 3:
                # Placement and shots by keys are what this run is for: the rest of a game by
                # clicks is the other run's.
                print(f"{WIDTH}x{HEIGHT} by keys: the fleet placed and three shots fired")
                return
            if outcome in ("hit", "won"):
                comp[target] = "hit"
                hits += 1
                X, Y = target
                queue += [n for n in [(X + 1, Y), (X - 1, Y), (X, Y + 1), (X, Y - 1)]
                          if comp.get(n) == "water"]
                if outcome == "won":
                    break
                continue
            comp[target] = "miss"
            misses += 1
            if outcome == "lost":
                # Seen straight after the click, before any picture of the computer's turn: the
                # case a reading of "Game Over" as this shot's hit would count wrongly.
                print(f"the shot at {target} missed and the computer won in its turn")
            break  # the computer's turn, or its win ("lost"): the next wait sees which
        if hits == 21:
            break
    page.wait_for("\"Game Over\"", 15, game_over_text, shots=True)
    # A win scores every ship cell; a loss the cells hit, which the sea does not tell apart:
    # the score lies between the unhit cells being the dearest and the cheapest ones.
    unhit = sorted(POINTS_OF_CELLS)[:21 - hits]
    dearest_unhit = sorted(POINTS_OF_CELLS)[hits:]
    score_range = (FLEET_POINTS - sum(dearest_unhit) - 5 * misses,
                   FLEET_POINTS - sum(unhit) - 5 * misses)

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

    saved = page.saved_scores() or ""
    first = saved.split("\r\n")[0]
    if not first.startswith("1="):
        raise TestFailure(f"the saved list after the reload is {saved!r}")
    score = int(first[2:])
    if not score_range[0] <= score <= score_range[1]:
        made = (f"make {score_range[0]}" if hits == 21 else
                f"make {score_range[0]} to {score_range[1]}")
        raise TestFailure(f"the saved score is {score}, but {hits} hits and {misses} misses "
                          f"{made}")

    # The high-score list shows rank 1 (a line every 35 pixels under a heading) and no rank 2.
    page.click(HEIGHT // 2 + 75, HEIGHT // 2 + 25)  # at the page's size now
    line_top = lambda n: 8 + 35 * n  # noqa: E731
    page.wait_for("the high-score list with rank 1", 10,
                  lambda shot: shot.count(70, line_top(1), 150, 32, dark) > 20, shots=True)
    if page.recent[-1].count(70, line_top(2), 150, 32, dark) != 0:
        raise TestFailure("rank 2 of the list shows a value")
    winner = "the player" if hits == 21 else "the computer"
    print(f"{WIDTH}x{HEIGHT}{' by keys' if KEYS else ''}: {turns} turns, {hits} hits, "
          f"{misses} misses, {winner} won, score {score} kept after the reload (the shots make "
          f"{score_range[0]} to {score_range[1]})")


run(main, f"browser_game_{WIDTH}x{HEIGHT}" + ("_keys" if KEYS else ""))
