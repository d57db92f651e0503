# Shared helpers of the Python end-to-end tests: a private Xvfb, a staged copy of the game, input
# through xdotool, screenshots read straight from the X server (Xlib's XGetImage through ctypes),
# bounded waits, cleanup on every path.
import atexit
import ctypes
import ctypes.util
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time


class TestFailure(Exception):
    pass


class Screenshot:
    """A picture of the whole screen (or of the game's window): 8-bit RGB, row after row."""

    def __init__(self, width, height, pixels, name):
        if len(pixels) != width * height * 3:
            raise TestFailure(f"screenshot of {width}x{height} has {len(pixels)} bytes")
        self.width, self.height = width, height
        self.pixels = pixels
        self.name = name

    @property
    def raw(self):
        """The picture as a binary PPM file."""
        return b"P6\n%d %d\n255\n" % (self.width, self.height) + self.pixels

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.pixels[i:i + 3])

    def count(self, x0, y0, w, h, test):
        n = 0
        for y in range(max(0, y0), min(self.height, y0 + h)):
            row = y * self.width
            for x in range(max(0, x0), min(self.width, x0 + w)):
                i = (row + x) * 3
                if test(self.pixels[i], self.pixels[i + 1], self.pixels[i + 2]):
                    n += 1
        return n


def colour_near(a, b, tolerance):
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))


# --- what a cell's centre pixel shows --------------------------------------------------------

def classify(rgb):
    r, g, b = rgb
    if b > 150 and r < 70 and g < 70:
        return "hit"
    grey = max(rgb) - min(rgb) < 24
    if grey and max(rgb) >= 150:
        return "water"
    if grey and 30 <= max(rgb) < 120:
        return "miss"
    if r > 110 and g > 110 and b < 0.6 * min(r, g):
        return "small"
    if g > 60 and g > 1.6 * r and g > 1.6 * b:
        return "medium"
    if r > 60 and b > 80 and r > 1.5 * g and b > 1.5 * g:
        return "large"
    if r > 110 and g < 0.4 * r and b < 0.4 * r:
        return "gigantic"
    return "other"


SHIP_CLASSES = ("small", "medium", "large", "gigantic")

# The fleet the tests place: (anchor, cells, class); the large and gigantic ships after a turn,
# along Y.
FLEET = [((X, 1), [(X, 1)], "small") for X in (1, 3, 5, 7, 9)]
FLEET += [((X, 3), [(X, 3), (X + 1, 3)], "medium") for X in (1, 4, 7)]
TURN_AFTER = len(FLEET)
FLEET += [((X, 6), [(X, 5), (X, 6), (X, 7)], "large") for X in (1, 4)]
FLEET += [((8, 10), [(8, 7), (8, 8), (8, 9), (8, 10)], "gigantic")]


def wait_for_ship(wait_for, recent, shows, ours, kind, anchor):
    """Waits until every cell placed so far (`ours`: cell -> class) shows its class, through
    wait_for(what, seconds, test(shot)); fails naming the cells of the last picture (recent())
    that show otherwise."""
    try:
        wait_for(f"the {kind} ship at {anchor}", 10,
                 lambda shot: all(shows(shot, c) == k for c, k in ours.items()))
    except TestFailure:
        shot = recent()[-1]
        wrong = {c: shows(shot, c) for c, k in ours.items() if shows(shot, c) != k}
        raise TestFailure(f"the {kind} ship at {anchor} was not placed; cells showing "
                          f"otherwise: {wrong}")


def read_cell_pixels(game_dir, width, height):
    """The screen pixel of each cell's centre, (X, Y) -> (x, y), from the program's own camera
    and projection at this screen size."""
    table = subprocess.run([os.path.join(game_dir, "vantrel"), f"--cell-pixels={width}x{height}"],
                           check=True, stdout=subprocess.PIPE, text=True).stdout
    cell = {}
    for line in table.splitlines():
        X, Y, x, y = map(int, line.split())
        cell[(X, Y)] = (x, y)
    if len(cell) != 144:
        raise TestFailure(f"--cell-pixels gave {len(cell)} cells, not 144")
    return cell


class _XImage(ctypes.Structure):
    # The leading fields of Xlib's XImage, up to the colour masks.
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_char)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
                ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong)]


_X_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
_X_IO_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p)


class ScreenReader:
    """Reads the pixels of the root window or of one window of an X server, as they are: the
    server's own colours, the pointer not drawn. One connection for the whole test; an X error
    (a window gone, say) fails the picture instead of ending the test's process. A lost
    connection cannot be survived (Xlib ends the process after its handler): on_lost(reason) is
    called first, to clean up and report."""

    _ZPIXMAP = 2
    _ALL_PLANES = 0xFFFFFFFFFFFFFFFF

    def __init__(self, display, on_lost):
        path = ctypes.util.find_library("X11")
        if path is None:
            raise TestFailure("libX11 not found")
        x = ctypes.CDLL(path)
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        uint_out = ctypes.POINTER(ctypes.c_uint)
        int_out = ctypes.POINTER(ctypes.c_int)
        x.XGetGeometry.restype = ctypes.c_int
        x.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                   int_out, int_out, uint_out, uint_out, uint_out, uint_out]
        x.XGetImage.restype = ctypes.POINTER(_XImage)
        x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x.XDestroyImage.restype = ctypes.c_int
        x.XDestroyImage.argtypes = [ctypes.POINTER(_XImage)]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        x.XSetErrorHandler.restype = ctypes.c_void_p
        x.XSetErrorHandler.argtypes = [_X_ERROR_HANDLER]
        x.XSetIOErrorHandler.restype = ctypes.c_void_p
        x.XSetIOErrorHandler.argtypes = [_X_IO_ERROR_HANDLER]
        self._x = x
        self._errors = 0

        def on_error(_display, _event):
            self._errors += 1
            return 0

        def on_io_error(_display):
            on_lost(f"the connection to the X server {display} was lost")
            return 0
        # Kept alive as long as the reader: Xlib holds only the function pointers.
        self._on_error = _X_ERROR_HANDLER(on_error)
        self._on_io_error = _X_IO_ERROR_HANDLER(on_io_error)
        x.XSetErrorHandler(self._on_error)
        x.XSetIOErrorHandler(self._on_io_error)
        self._display = x.XOpenDisplay(display.encode())
        if not self._display:
            raise TestFailure(f"cannot open display {display} to read the screen")
        self._root = x.XDefaultRootWindow(self._display)

    def close(self):
        if self._display:
            self._x.XCloseDisplay(self._display)
            self._display = None

    def read(self, window=None):
        """(width, height, RGB bytes) of the window with the given id, or of the whole screen."""
        x = self._x
        drawable = int(window, 0) if window is not None else self._root
        self._errors = 0
        root = ctypes.c_ulong()
        left, top = ctypes.c_int(), ctypes.c_int()
        width, height, border, depth = (ctypes.c_uint() for _ in range(4))
        if not x.XGetGeometry(self._display, drawable, ctypes.byref(root), ctypes.byref(left),
                              ctypes.byref(top), ctypes.byref(width), ctypes.byref(height),
                              ctypes.byref(border), ctypes.byref(depth)) or self._errors:
            raise TestFailure(f"cannot read the size of {window or 'the screen'}")
        w, h = width.value, height.value
        image_ptr = x.XGetImage(self._display, drawable, 0, 0, w, h, self._ALL_PLANES,
                                self._ZPIXMAP)
        x.XSync(self._display, 0)
        if not image_ptr or self._errors:
            raise TestFailure(f"cannot read the pixels of {window or 'the screen'}")
        try:
            image = image_ptr.contents
            # The only layout Xvfb's 24-bit screens give: 32 bits a pixel, least significant
            # byte first, blue in the low byte.
            layout = (image.bits_per_pixel, image.byte_order, image.red_mask, image.green_mask,
                      image.blue_mask)
            if layout != (32, 0, 0xFF0000, 0x00FF00, 0x0000FF):
                raise TestFailure(f"screen pixels in an unexpected layout {layout}")
            stride = image.bytes_per_line
            data = ctypes.string_at(image.data, stride * h)
        finally:
            x.XDestroyImage(image_ptr)
        if stride != w * 4:
            data = b"".join(data[y * stride:y * stride + w * 4] for y in range(h))
        rgb = bytearray(w * h * 3)
        rgb[0::3] = data[2::4]
        rgb[1::3] = data[1::4]
        rgb[2::3] = data[0::4]
        return w, h, bytes(rgb)


class Session:
    """One test run: Xvfb, the staged game, its process, and the screenshots taken."""

    def __init__(self, game_binary, test_name):
        self.game_binary = os.path.realpath(game_binary)
        self.build_dir = os.path.dirname(self.game_binary)
        self.test_name = test_name
        self.work = tempfile.mkdtemp(prefix="vantrel-e2e.")
        self.game_dir = os.path.join(self.work, "game")
        # Where the program, its data and its high-score list are, and where it runs from.
        self.data_dir = self.game_dir
        self.score_dir = self.game_dir
        self.run_dir = self.game_dir
        self.xdg_data_home = None
        self.xvfb = None
        self.weston = None
        # The socket of the Wayland compositor the game talks to natively, if any.
        self.wayland = None
        self.game = None
        self.game_err = None
        self.weston_log = None
        self.display = None
        # The game's window when it plays in one: pictures and pointer are then the window's.
        self.window = None
        self.screen = None
        self.shot_number = 0
        self.recent = []
        atexit.register(self.cleanup)
        for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            signal.signal(sig, self._on_signal)

    def _on_signal(self, signum, frame):
        self.cleanup()
        sys.exit(128 + signum)

    # --- processes -------------------------------------------------------------------------

    def start_xvfb(self, width, height, extra=()):
        # -noreset: without it the server resets itself whenever its last client leaves, and a
        # client connecting meanwhile has its connection reset (lib.sh says more).
        read_fd, write_fd = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{width}x{height}x24",
             "-nolisten", "tcp", "-noreset", *extra],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        number = b""
        deadline = time.monotonic() + 20
        with os.fdopen(read_fd, "rb", buffering=0) as pipe:
            while not number.endswith(b"\n"):
                if time.monotonic() > deadline:
                    raise TestFailure("timed out after 20 s waiting for Xvfb to name its display")
                chunk = pipe.read(1)
                if not chunk:
                    raise TestFailure("Xvfb ended before naming its display")
                number += chunk
        self.display = ":" + number.decode().strip()
        self.width, self.height = width, height

    def start_weston(self):
        """A Wayland compositor in the Xvfb: weston's X11 back end, in a window over the whole X
        screen. The game then runs natively on Wayland (DISPLAY unset); pictures and pointer are
        those of weston's window, which holds the game's full-screen picture."""
        runtime = os.path.join(self.work, "runtime")
        os.mkdir(runtime, 0o700)
        self.runtime_dir = runtime
        self.wayland = "wayland-vantrel"
        env = self.env()
        env["XDG_RUNTIME_DIR"] = runtime
        self.weston_log = open(os.path.join(self.work, "weston.log"), "wb")
        self.weston = subprocess.Popen(
            ["weston", "--backend=x11-backend.so", f"--socket={self.wayland}",
             f"--width={self.width}", f"--height={self.height}", "--no-config",
             "--idle-time=0"], env=env, stdout=self.weston_log, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + 20
        while not os.path.exists(os.path.join(runtime, self.wayland)):
            if self.weston.poll() is not None or time.monotonic() > deadline:
                raise TestFailure("weston did not open its socket within 20 s")
            time.sleep(0.1)
        self.find_window("Weston Compositor", by="--class")
        # Seen here: where the game's window maps under the pointer away from the top-left
        # corner, weston 10 now and then sends every later motion as a leave and an entry at
        # (0, 0), which SDL 2.26 takes for the pointer's place, and clicks land there. With the
        # pointer parked at the corner, the entry comes at its true place.
        self.xdotool(*self.pointer(0, 0))

    def env(self):
        """The environment of the tools that work on the X server (xdotool, the screen)."""
        env = dict(os.environ)
        env["DISPLAY"] = self.display
        env.pop("WAYLAND_DISPLAY", None)
        return env

    def game_env(self):
        env = self.env()
        if self.wayland is not None:
            del env["DISPLAY"]
            env["WAYLAND_DISPLAY"] = self.wayland
            env["XDG_RUNTIME_DIR"] = self.runtime_dir
            env["VANTREL_LOG_VIDEO_DRIVER"] = "1"
        return env

    def stage_game(self):
        """A copy of the game and its data in a scratch folder: score.txt beside the program."""
        os.makedirs(self.game_dir)
        shutil.copy2(self.game_binary, os.path.join(self.game_dir, "vantrel"))
        shutil.copytree(os.path.join(self.build_dir, "data"), os.path.join(self.game_dir, "data"))

    def install_game(self):
        """Installs the build into a scratch prefix; the game then runs from another folder with
        its own XDG data folder, where it must keep its high-score list."""
        prefix = os.path.join(self.work, "prefix")
        subprocess.run(["cmake", "--install", self.build_dir, "--prefix", prefix], check=True,
                       stdout=subprocess.DEVNULL)
        self.prefix = prefix
        self.game_dir = os.path.join(prefix, "games")
        self.data_dir = os.path.join(prefix, "share", "games", "vantrel")
        self.run_dir = os.path.join(self.work, "elsewhere")
        os.makedirs(self.run_dir)
        self.xdg_data_home = os.path.join(self.work, "xdg-data")
        self.score_dir = os.path.join(self.xdg_data_home, "vantrel")

    def start_game(self, *args):
        self.game_err = open(os.path.join(self.work, "game.err"), "wb")
        env = self.game_env()
        if self.xdg_data_home is not None:
            env["XDG_DATA_HOME"] = self.xdg_data_home
        self.game = subprocess.Popen([os.path.join(self.game_dir, "vantrel"), *args],
                                     cwd=self.run_dir, env=env, stdout=subprocess.DEVNULL,
                                     stderr=self.game_err)

    def game_running(self):
        return self.game is not None and self.game.poll() is None

    def wait_for_exit(self, seconds):
        try:
            code = self.game.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            raise TestFailure(f"timed out after {seconds} s waiting for the game to end")
        self.game = None
        return code

    def cleanup(self):
        if self.screen is not None:
            self.screen.close()
            self.screen = None
        for proc in (self.game, self.weston, self.xvfb):
            if proc is not None and proc.poll() is None:
                proc.kill()
                proc.wait()
        self.game = self.weston = self.xvfb = None
        for log in ("game_err", "weston_log"):
            if getattr(self, log, None) is not None:
                getattr(self, log).close()
                setattr(self, log, None)
        if os.path.isdir(self.work):
            shutil.rmtree(self.work, ignore_errors=True)

    # --- input and pictures ----------------------------------------------------------------

    def xdotool(self, *args):
        if self.wayland is not None and ("click" in args or "mouseup" in args):
            # weston draws the pointer into its picture (X servers leave it out of theirs): after
            # a click it goes to the right edge, away from the pixels the tests read.
            args = (*args, *self.pointer(self.width - 2, self.height // 2))
        subprocess.run(["xdotool", *map(str, args)], env=self.env(), check=True,
                       stdout=subprocess.DEVNULL)

    def pointer(self, x, y):
        """xdotool's arguments that move the pointer to pixel (x, y) of the game's picture."""
        if self.window is None:
            return ["mousemove", x, y]
        return ["mousemove", "--window", self.window, x, y]

    def click(self, x, y, button=1):
        self.xdotool(*self.pointer(x, y), "click", button)

    def find_window(self, name="Vantrel", by="--name", seconds=20):
        """Waits for the game's window (or weston's, which holds it); from then on pictures and
        pointer are the window's."""
        deadline = time.monotonic() + seconds
        while True:
            found = subprocess.run(["xdotool", "search", "--onlyvisible", by, name],
                                   env=self.env(), stdout=subprocess.PIPE, text=True).stdout
            if found.split():
                self.window = found.split()[0]
                return
            if time.monotonic() > deadline:
                raise TestFailure(f"timed out after {seconds} s waiting for the window {name}")
            time.sleep(0.1)

    def _screen_lost(self, reason):
        # Called from inside Xlib, which ends the process once this returns.
        print(f"FAIL: {reason}", file=sys.stderr, flush=True)
        self.screen = None
        self.cleanup()

    def screenshot(self, name):
        if self.screen is None:
            self.screen = ScreenReader(self.display, self._screen_lost)
        width, height, pixels = self.screen.read(self.window)
        self.shot_number += 1
        shot = Screenshot(width, height, pixels, f"{self.shot_number:04d}-{name}")
        # The last few pictures are kept in memory for a failure report.
        self.recent = (self.recent + [shot])[-6:]
        return shot

    def wait_for(self, what, seconds, probe):
        """Takes screenshots until probe(shot) gives a value other than None or False."""
        deadline = time.monotonic() + seconds
        while True:
            if self.game is not None and self.game.poll() is not None:
                raise TestFailure(f"the game ended (code {self.game.returncode}) while waiting "
                                  f"for {what}")
            shot = self.screenshot(what.replace(" ", "-")[:40])
            value = probe(shot)
            if value is not None and value is not False:
                return value
            if time.monotonic() > deadline:
                raise TestFailure(f"timed out after {seconds} s waiting for {what}")
            time.sleep(0.05)

    def keep_failure_pictures(self):
        """Copies the last screenshots into the build tree and says where."""
        keep = os.path.join(self.build_dir, "e2e-failures", self.test_name)
        shutil.rmtree(keep, ignore_errors=True)
        os.makedirs(keep)
        for shot in self.recent:
            ppm = os.path.join(keep, shot.name + ".ppm")
            with open(ppm, "wb") as f:
                f.write(shot.raw)
            png = ppm[:-4] + ".png"
            if subprocess.run(["convert", ppm, png]).returncode == 0:
                os.remove(ppm)
        for log in ("game.err", "weston.log"):
            if os.path.exists(os.path.join(self.work, log)):
                shutil.copy2(os.path.join(self.work, log), os.path.join(keep, log))
        return keep


def run(test, game_binary, test_name):
    """Runs test(session); on failure keeps the pictures and exits non-zero."""
    session = Session(game_binary, test_name)
    try:
        test(session)
    except Exception as e:  # every failure keeps its pictures
        print(f"FAIL: {type(e).__name__}: {e}", file=sys.stderr)
        try:
            keep = session.keep_failure_pictures()
            print(f"Screenshots and the game's standard error kept in {keep}", file=sys.stderr)
        except OSError as copy_error:
            print(f"(could not keep the screenshots: {copy_error})", file=sys.stderr)
        session.cleanup()
        sys.exit(1)
    session.cleanup()
    print("ok")
