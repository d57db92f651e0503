# A whole game with the real program under Xvfb by keyboard alone (xdotool key; the pointer is
# never moved): the menu's focus shown and pressed, the fleet placed and turned with the cell
# cursor, the battle fired by Return to the game over, the score entered, and Escape.
# Usage: test_keyboard_game.py GAME_BINARY
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_support import (FLEET, SHIP_CLASSES, TURN_AFTER, TestFailure, classify,  # noqa: E402
                         colour_near, read_cell_pixels, run, wait_for_ship)

GAME = sys.argv[1]
WIDTH, HEIGHT = 1024, 768
EMPTY_LIST = b"".join(f"{n}=\r\n".encode() for n in range(1, 11))



def main(s):
    s.start_xvfb(WIDTH, HEIGHT)
    s.stage_game()
    score_path = os.path.join(s.score_dir, "score.txt")
    with open(score_path, "wb") as f:
        f.write(EMPTY_LIST)
    cell = read_cell_pixels(s.game_dir, WIDTH, HEIGHT)

    def shows(shot, c):
        return classify(shot.pixel(*cell[c]))

    def keys(*names):
        s.xdotool("key", *names)

    s.start_game()

    # --- the menu: no focus until a key, then the focused button's pressed face ----------------
    # A point of each button's face away from its caption: New Game, Scores, Exit.
    faces = [(400, HEIGHT // 2 - 75 + 8), (400, HEIGHT // 2 + 8), (400, HEIGHT // 2 + 75 + 8)]
    panel = (WIDTH - 100, 100)

    def menu_shown(shot):
        # Buttons drawn, and all three alike.
        a, b, c = (shot.pixel(*p) for p in faces)
        return (not colour_near(shot.pixel(*panel), a, 10) and colour_near(a, b, 4)
                and colour_near(b, c, 4))
    s.wait_for("the menu with no button focused", 30, menu_shown)
    keys("Down", "Down", "Up")  # New Game: first, then Scores, then back

    def new_game_focused(shot):
        a, b, c = (shot.pixel(*p) for p in faces)
        return not colour_near(a, b, 20) and colour_near(b, c, 4)
    s.wait_for("New Game shown focused", 10, new_game_focused)
    keys("Return")
    green_text = lambda r, g, b: colour_near((r, g, b), (112, 219, 147), 40)  # noqa: E731
    s.wait_for("the placement screen's status text", 15,
               lambda shot: shot.count(0, 0, 200, 130, green_text) > 100)

    # --- placement: the cursor driven into the corner (1, 1), wherever it started --------------
    keys(*["Left"] * 10, *["Down"] * 10)
    cursor = [1, 1]

    def move_to(c):
        X, Y = c
        path = ["Right" if X > cursor[0] else "Left"] * abs(X - cursor[0])
        path += ["Up" if Y > cursor[1] else "Down"] * abs(Y - cursor[1])
        if path:
            keys(*path)
        cursor[:] = [X, Y]

    ours = {}
    for n, (anchor, cells, kind) in enumerate(FLEET):
        if n == TURN_AFTER:
            keys("r")
        move_to(anchor)
        keys("Return" if n % 2 == 0 else "space")
        for c in cells:
            ours[c] = kind
        if n == len(FLEET) - 1:
            break  # the battle begins at once, on the computer's sea: seen on its turn below
        wait_for_ship(s.wait_for, lambda: s.recent, shows, ours, kind, anchor)

    # --- the battle: row by row over the computer's sea, one Return a cell -----------------------
    def player_sea_shown(shot):
        return any(shows(shot, c) in SHIP_CLASSES for c in ours)

    def game_over_text(shot):
        red = lambda r, g, b: r > 200 and g < 60 and b < 60  # noqa: E731
        return shot.count(WIDTH // 2 - 200, HEIGHT // 2, 400, 110, red) > 300

    def whole_fleet_shown(shot):
        return all(shows(shot, c) in (k, "hit") for c, k in ours.items())

    targets = [(X if Y % 2 else 11 - X, Y) for Y in range(1, 11) for X in range(1, 11)]
    hits = misses = 0
    fleet_checked = False
    while True:
        def our_turn(shot):
            if game_over_text(shot):
                return "over"
            return "turn" if not player_sea_shown(shot) else None
        if s.wait_for("the player's turn or the game over", 30, our_turn) == "over":
            break
        shot = s.recent[-1]
        # A Return that came as the turn passed fired nothing: its cell is still open water.
        while targets and shows(shot, targets[0]) in ("hit", "miss"):
            hits += shows(shot, targets[0]) == "hit"
            misses += shows(shot, targets[0]) == "miss"
            targets.pop(0)
        if not targets:
            raise TestFailure("every cell was fired at and the game is not over")
        target = targets[0]
        move_to(target)
        keys("Return")

        def result(shot):
            if game_over_text(shot) or player_sea_shown(shot):
                return "passed"
            return shows(shot, target) if shows(shot, target) in ("hit", "miss") else None
        if s.wait_for(f"the shot at {target} to show", 10, result) != "passed":
            hits += shows(s.recent[-1], target) == "hit"
            misses += shows(s.recent[-1], target) == "miss"
            targets.pop(0)
        elif not fleet_checked and not game_over_text(s.recent[-1]):
            # The computer's turn shows our sea: the whole fleet where the keys put it.
            s.wait_for("the whole fleet on the player's sea", 10, whole_fleet_shown)
            fleet_checked = True
    if not fleet_checked:
        raise TestFailure("the player's sea was never shown with the whole fleet")
    if hits + misses == 0:
        raise TestFailure("no shot of the keyboard showed on the computer's sea")

    # --- the score entered, and Escape ---------------------------------------------------------
    keys("Escape")
    code = s.wait_for_exit(15)
    if code != 0:
        raise TestFailure(f"Escape ended the game with code {code}")
    with open(score_path, "rb") as f:
        recorded = f.read()
    if recorded == EMPTY_LIST or not recorded.startswith(b"1="):
        raise TestFailure(f"the game over entered no score: {recorded!r}")
    print(f"{hits} hits and {misses} misses seen, list {recorded[:12]!r}")


run(main, GAME, "keyboard_game")
