# A whole game with the real program under Xvfb, driven only through xdotool and read only through
# screenshots: menu and high-score list, the fleet placed by clicks (one turn, one drag, one
# refused cell), the battle to its end with checks on every turn, the score file, and Escape.
# Usage: test_whole_game.py GAME_BINARY WIDTH HEIGHT [--installed | --window | --wayland]
# With --installed the build is installed into a scratch prefix and run from another folder; the
# high-score list must then be the one in $XDG_DATA_HOME/vantrel.
# With --window the game plays in a WIDTH x HEIGHT window on a larger screen, which is resized in
# the middle of placement: the ships placed before and after must show where they were clicked.
# With --wayland the game runs natively on a Wayland compositor (weston, in the Xvfb) and must
# say that it got SDL's Wayland driver.
import os
import random
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_support import (SHIP_CLASSES, TestFailure, classify, colour_near,  # noqa: E402
                         read_cell_pixels, run)

GAME, WIDTH, HEIGHT = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
INSTALLED = "--installed" in sys.argv[4:]
WINDOWED = "--window" in sys.argv[4:]
WAYLAND = "--wayland" in sys.argv[4:]
# The window's size after the resize, and the screen that holds it either way.
RESIZED = (1000, 700)
WINDOW_SCREEN = (1280, 1024)

# CR LF line ends; ranks 1, 2 and 4 taken. Any score of this game (at most 1020) beats the empty
# rank 3 and nothing above it.
FIXTURE = b"1=1500\r\n2=1100\r\n3=\r\n4=300\r\n5=\r\n6=\r\n7=\r\n8=\r\n9=\r\n10=\r\n"


def expected_list(score):
    return (f"1=1500\r\n2=1100\r\n3={score}\r\n4=\r\n5=300\r\n6=\r\n7=\r\n8=\r\n9=\r\n10=\r\n"
            .encode())


# The fleet by class, in the order the game offers the classes. Small ships stand alone; the
# large ships and the gigantic one lie along Y (after one right press).
SMALL_FIRST = (1, 1)
SMALL_DRAG = [(3, 1), (4, 1), (5, 1), (6, 1), (7, 1), (8, 1), (9, 1)]  # places 3, 5, 7 and 9
SMALL_CELLS = [(1, 1), (3, 1), (5, 1), (7, 1), (9, 1)]
MEDIUM_ANCHORS = [(1, 3), (4, 3), (7, 3)]  # along X: (X, Y) and (X + 1, Y)
LARGE_ANCHORS = [(1, 6), (4, 6)]  # along Y: (X, Y - 1) to (X, Y + 1)
GIGANTIC_ANCHOR = (8, 10)  # along Y: (8, 7) to (8, 10)
REFUSED = (2, 1)  # beside the first small ship

POINTS = {"small": 20, "medium": 40, "large": 60, "gigantic": 80}
FLEET_POINTS = 5 * 20 + 3 * 2 * 40 + 2 * 3 * 60 + 4 * 80  # 1020


def main(s):
    global WIDTH, HEIGHT
    s.start_xvfb(*(WINDOW_SCREEN if WINDOWED else (WIDTH, HEIGHT)))
    if WAYLAND:
        s.start_weston()
    if INSTALLED:
        s.install_game()
        os.makedirs(s.score_dir)
    else:
        s.stage_game()
    score_path = os.path.join(s.score_dir, "score.txt")
    with open(score_path, "wb") as f:
        f.write(FIXTURE)

    # Cell centres from the program's own camera and projection at this screen size.
    cell = {}

    def take_cell_pixels():
        cell.clear()
        cell.update(read_cell_pixels(s.game_dir, WIDTH, HEIGHT))
    take_cell_pixels()

    def shows(shot, X, Y):
        return classify(shot.pixel(*cell[(X, Y)]))

    if WINDOWED:
        s.start_game("--window", f"{WIDTH}x{HEIGHT}")
        s.find_window()
    else:
        s.start_game()

    # --- the menu -----------------------------------------------------------------------------
    skin = os.path.join(s.data_dir, "data", "GUI", "DefaultSkin.bmp")
    face = tuple(int(v) for v in subprocess.run(
        ["convert", skin, "-format", "%[fx:int(255*p{20,75}.r)] %[fx:int(255*p{20,75}.g)] "
         "%[fx:int(255*p{20,75}.b)]", "info:"], check=True, stdout=subprocess.PIPE,
        text=True).stdout.split())
    # Buttons: 150 x 50, left edge at half the screen's height, tops 75 pixels apart around it.
    button_x = HEIGHT // 2 + 75
    new_game_y, scores_y = HEIGHT // 2 - 75 + 25, HEIGHT // 2 + 25

    def menu_shown(shot):
        return all(colour_near(shot.pixel(x, y), face, 10)
                   for x, y in [(WIDTH - 100, 100), (WIDTH - 100, HEIGHT - 100), (40, HEIGHT - 40)])
    s.wait_for("the menu panel", 30, menu_shown)

    def dark(r, g, b):
        return r < 40 and g < 40 and b < 40
    # The list: a heading, then a line every 35 pixels; rank 1 has a value, rank 3 none.
    line_top = lambda n: 8 + 35 * n  # noqa: E731
    s.click(button_x, scores_y)
    s.wait_for("the high-score list", 10,
               lambda shot: shot.count(70, line_top(1), 150, 32, dark) > 50)
    shot = s.screenshot("scores")
    if shot.count(70, line_top(3), 150, 32, dark) != 0:
        raise TestFailure("rank 3 of the list shows a value")
    if shot.count(70, line_top(4), 150, 32, dark) < 20:
        raise TestFailure("rank 4 of the list shows no value")
    s.click(20, 20)
    s.wait_for("the high-score list to hide", 10,
               lambda shot: shot.count(0, 0, 300, 400, dark) == 0)

    s.click(button_x, new_game_y)
    green_text = lambda r, g, b: colour_near((r, g, b), (112, 219, 147), 40)  # noqa: E731
    s.wait_for("the placement screen's status text", 15,
               lambda shot: shot.count(0, 0, 200, 130, green_text) > 100)

    # --- placement ----------------------------------------------------------------------------
    ours = {}  # cell -> class

    def expect_ships(what):
        def placed(shot):
            return all(shows(shot, *c) == k for c, k in ours.items())
        try:
            s.wait_for(what, 10, placed)
        except TestFailure:
            shot = s.recent[-1]
            wrong = {c: shows(shot, *c) for c, k in ours.items() if shows(shot, *c) != k}
            raise TestFailure(f"timed out waiting for {what}; cells showing otherwise: {wrong}")

    s.click(*cell[SMALL_FIRST])
    ours[SMALL_FIRST] = "small"
    expect_ships("the first small ship")

    # Refused: beside a ship. Nothing appears there (checked after the drag, whose events come
    # after this click), and the small ships still go where the drag puts them.
    s.click(*cell[REFUSED])

    # One drag along row 1 places every other cell.
    s.xdotool(*s.pointer(*cell[SMALL_DRAG[0]]), "mousedown", 1)
    for c in SMALL_DRAG[1:]:
        s.xdotool(*s.pointer(*cell[c]))
    s.xdotool("mouseup", 1)
    for c in SMALL_CELLS:
        ours[c] = "small"
    expect_ships("the small ships of the drag")
    shot = s.recent[-1]
    for c in (4, 1), (6, 1), (8, 1), (2, 1):
        if shows(shot, *c) != "water":
            raise TestFailure(f"cell {c} between the drag's ships shows {shows(shot, *c)}")

    for X, Y in MEDIUM_ANCHORS:
        s.click(*cell[(X, Y)])
        ours[(X, Y)] = ours[(X + 1, Y)] = "medium"
        expect_ships(f"the medium ship at {(X, Y)}")

    if WINDOWED:
        # A resize in the middle of placement: the controls are laid out again and the camera
        # takes the new size, so the ships so far show at the new size's cell pixels, and the
        # clicks from here on pick the cells under the pointer.
        WIDTH, HEIGHT = RESIZED
        s.xdotool("windowsize", s.window, WIDTH, HEIGHT)
        take_cell_pixels()
        s.wait_for("the window at its new size", 10,
                   lambda shot: (shot.width, shot.height) == (WIDTH, HEIGHT))
        expect_ships("the ships so far, after the resize")
        s.wait_for("the status text after the resize", 10,
                   lambda shot: shot.count(0, 0, 200, 130, green_text) > 100)
        # The bottom panel follows the window's new height.
        panel = s.recent[-1].pixel(WIDTH // 2, HEIGHT - 20)
        if not colour_near(panel, face, 10):
            raise TestFailure(f"the bottom panel does not reach the resized window's foot: {panel}")

    s.click(*cell[(5, 5)], button=3)  # turn: the next ships lie along Y
    for X, Y in LARGE_ANCHORS:
        s.click(*cell[(X, Y)])
        for dy in (-1, 0, 1):
            ours[(X, Y + dy)] = "large"
        expect_ships(f"the large ship at {(X, Y)}")
    X, Y = GIGANTIC_ANCHOR
    s.click(*cell[(X, Y)])
    for dy in range(4):
        ours[(X, Y - dy)] = "gigantic"
    if len(ours) != 21:
        raise TestFailure(f"the test's own fleet has {len(ours)} cells")

    # --- the battle ---------------------------------------------------------------------------
    # The player's sea shows our ships; the computer's sea never shows a ship colour.
    def player_sea_shown(shot):
        return any(shows(shot, *c) in SHIP_CLASSES for c in ours)

    def game_over_text(shot):
        red = lambda r, g, b: r > 200 and g < 60 and b < 60  # noqa: E731
        return shot.count(WIDTH // 2 - 200, HEIGHT // 2, 400, 110, red) > 300

    comp = {c: "water" for X in range(1, 11) for Y in range(1, 11) for c in [(X, Y)]}
    # Our last shot and the click sent right behind it, when the view switched before the shot
    # showed: resolved from the computer's sea at our next turn.
    pending = None
    hits = misses = turns = ignored_checked = 0
    queue = [c for c in comp]
    random.Random(WIDTH).shuffle(queue)
    game_over = False

    def next_target(besides=None):
        # The queue may hold a cell twice (a neighbour of two hits).
        while comp[queue[-1]] != "water" or queue[-1] == besides:
            queue.pop()
        return queue.pop()

    def record_hit(c):
        nonlocal hits
        comp[c] = "hit"
        hits += 1
        X, Y = c
        for n in [(X + 1, Y), (X - 1, Y), (X, Y + 1), (X, Y - 1)]:
            if comp.get(n) == "water":
                queue.append(n)

    def check_computer_sea(shot):
        for c, state in comp.items():
            seen = shows(shot, *c)
            if seen != state:
                raise TestFailure(f"the computer's sea shows {seen} at {c}, expected {state}"
                                  f" (screenshot {shot.name})")

    while not game_over:
        # Our turn: the computer's sea, exactly as our shots left it.
        def our_turn(shot):
            if game_over_text(shot):
                return "over"
            return "turn" if not player_sea_shown(shot) else None
        state = s.wait_for("the player's turn (the computer's sea)", 30, our_turn)
        if state == "over":
            break
        shot = s.recent[-1]
        if pending is not None:
            target, follow = pending
            pending = None
            if target is not None:
                seen = shows(shot, *target)
                if seen == "miss":
                    comp[target] = "miss"
                    misses += 1
                elif seen == "hit" and follow is not None and shows(shot, *follow) == "miss":
                    # A hit keeps the turn: the click behind it was our next shot, and missed.
                    record_hit(target)
                    comp[follow] = "miss"
                    misses += 1
                    follow = None
                else:
                    raise TestFailure(f"after the turn passed, our shot at {target} shows {seen}"
                                      f" and the click behind it at {follow} shows "
                                      f"{shows(shot, *follow) if follow else None}")
            if follow is not None:
                # It came during the computer's turn and must have changed nothing.
                ignored_checked += 1
                if shows(shot, *follow) != "water":
                    raise TestFailure(f"a click during the computer's turn fired at {follow}"
                                      f" (screenshot {shot.name})")
        check_computer_sea(shot)
        turns += 1

        # Fire until a miss hands the turn over (or the game ends). Each shot is followed at
        # once by a click on another open cell: after a miss it lands during the computer's turn
        # (at least three seconds of the game's clock, far longer than the two clicks take) and
        # must be ignored; after a hit it is our next shot. Not behind a shot that may end the
        # game.
        follow_up = None
        while True:
            if follow_up is not None:
                target, follow_up = follow_up, None
            else:
                target = next_target()
                follow = None
                if hits < 20:
                    follow = next_target(besides=target)
                    queue.append(follow)  # still ours to fire at if it is ignored
                    s.xdotool(*s.pointer(*cell[target]), "click", 1,
                              *s.pointer(*cell[follow]), "click", 1)
                else:
                    s.click(*cell[target])

            def result(shot):
                if player_sea_shown(shot):
                    return "switched"
                seen = shows(shot, *target)
                return seen if seen in ("hit", "miss") else None
            outcome = s.wait_for(f"the shot at {target} to show", 10, result)
            if outcome == "hit":
                record_hit(target)
                if follow is None:
                    check_computer_sea(s.recent[-1])
                if hits == 21:
                    s.wait_for("\"Game Over\" after the last hit", 10, game_over_text)
                    game_over = True
                    break
                if follow is not None:
                    # The click behind it was a shot of ours: see what it did.
                    if follow in queue:
                        queue.remove(follow)
                    follow_up, follow = follow, None
                continue
            if outcome == "miss":
                comp[target] = "miss"
                misses += 1
                pending = (None, follow) if follow is not None else None
            else:
                pending = (target, follow)
            break
        if game_over:
            break

    s.wait_for("\"Game Over\"", 10, game_over_text)
    if pending is not None and pending[0] is not None:
        misses += 1  # the turn passed on it, so it or the click behind it missed

    # --- the score file and Escape ------------------------------------------------------------
    s.xdotool("key", "Escape")
    code = s.wait_for_exit(15)
    if code != 0:
        raise TestFailure(f"Escape ended the game with code {code}")
    with open(score_path, "rb") as f:
        recorded = f.read()
    lines = recorded.split(b"\r\n")
    if len(lines) != 11 or not lines[2].startswith(b"3="):
        raise TestFailure(f"score.txt is not the fixture with one new rank: {recorded!r}")
    score = int(lines[2][2:])
    if recorded != expected_list(score):
        raise TestFailure(f"score.txt is {recorded!r}, expected {expected_list(score)!r}")
    if hits == 21 and score != FLEET_POINTS - 5 * misses:
        raise TestFailure(f"recorded score {score}, but 21 hits and {misses} misses make "
                          f"{FLEET_POINTS - 5 * misses}")
    if hits < 21 and not (20 * hits - 5 * misses <= score <= 80 * hits - 5 * misses):
        raise TestFailure(f"recorded score {score} does not fit {hits} hits and {misses} misses")
    if WAYLAND:
        with open(os.path.join(s.work, "game.err")) as f:
            if "video driver wayland" not in f.read():
                raise TestFailure("the game did not run on SDL's Wayland driver")
    if INSTALLED:
        for folder in (s.game_dir, s.run_dir):
            if os.path.exists(os.path.join(folder, "score.txt")):
                raise TestFailure(f"the installed game wrote score.txt into {folder}")
    print(f"{WIDTH}x{HEIGHT}: {turns} turns, {hits} hits, {misses} misses, score {score}, "
          f"{ignored_checked} clicks during the computer's turn ignored")


run(main, GAME, f"whole_game_{WIDTH}x{HEIGHT}" + ("_installed" if INSTALLED else "")
    + ("_window" if WINDOWED else "") + ("_wayland" if WAYLAND else ""))
