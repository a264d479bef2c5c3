"""A desk for one real-window test: its own X server (Xvfb) with a window
manager (openbox), a session bus with the accessibility bus on it, and
kivo_host started in a working folder of its own as the operator starts it.
The test acts through real input events (xdotool, which sends them through
the XTEST extension) and reads the windows back through accessibility and
screenshots of the screen.

Each desk asks Xvfb for a free display number, so tests run in parallel.
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77  # ctest's SKIP_RETURN_CODE for these tests

SCREEN_W, SCREEN_H = 1600, 1200

HERE = os.path.dirname(os.path.abspath(__file__))


class Program:
    """What a desk needs to know of the program it starts: how its main
    window's title begins, and the files its working folder starts with
    (name -> the file copied there)."""

    def __init__(self, title, files=None):
        self.title = title
        self.files = files or {}


# By the name of the program's file; the front panel's host by default.
PROGRAMS = {
    "kivo_host": Program("КИВО"),
    "P_kivo": Program("Панель калибровки",
                      {"vux.ini": os.path.join(HERE, "..", "..", "calibration_program", "default_vux.ini")}),
}


class Failure(Exception):
    pass


def check(cond, what):
    if not cond:
        raise Failure(what)


class Desk:
    def __init__(self, host, shots, name):
        self.host = host
        self.program = PROGRAMS.get(os.path.basename(host), PROGRAMS["kivo_host"])
        self.shots = shots
        self.name = name
        self.procs = []  # (Popen, kill the group)
        self.tmp = tempfile.mkdtemp(prefix="kivo_realwin_")
        self.env = {}
        self.began = time.monotonic()

    # ---- bringing it up and down ----

    def start(self):
        # Without an X server there is nothing to test on; every other tool
        # is one the scripts install, and its absence is a fault.
        if not shutil.which("Xvfb"):
            print("Xvfb is missing: the real-window tests are skipped", file=sys.stderr)
            sys.exit(SKIP)
        for tool in ("openbox", "xdotool", "xprop", "import", "convert", "dbus-daemon"):
            check(shutil.which(tool), f"{tool} is missing")
        launcher = "/usr/libexec/at-spi-bus-launcher"
        check(os.path.exists(launcher), "at-spi-bus-launcher is missing")
        read_fd, write_fd = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{SCREEN_W}x{SCREEN_H}x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            start_new_session=True)
        os.close(write_fd)
        self.procs.append(xvfb)
        number = b""
        with os.fdopen(read_fd, "rb") as f:
            number = f.readline().strip()
        check(number, "Xvfb gave no display number")
        self.display = ":" + number.decode()
        home = os.path.join(self.tmp, "home")
        runtime = os.path.join(self.tmp, "run")
        os.makedirs(home)
        os.makedirs(runtime, mode=0o700)
        env = dict(os.environ)
        for k in ("KIVO_UI", "KIVO_OPERATOR_SCRIPT", "KIVO_PICTURES", "QT_QPA_PLATFORM", "WAYLAND_DISPLAY",
                  "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS"):
            env.pop(k, None)
        env.update(DISPLAY=self.display, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   XDG_RUNTIME_DIR=runtime, NO_AT_BRIDGE="0")
        bus = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1"],
                             env=env, capture_output=True, text=True, timeout=30)
        lines = bus.stdout.split()
        check(bus.returncode == 0 and len(lines) >= 2, "the session bus did not start: " + bus.stderr)
        env["DBUS_SESSION_BUS_ADDRESS"] = lines[0]
        self.bus_pid = int(lines[1])
        self.env = env
        self.spawn([launcher, "--launch-immediately"])
        self.spawn(["openbox"])
        self.wait_for(lambda: self.wm_running(), 20, "openbox did not take the screen")
        # The accessibility library reads the bus of this desk.
        os.environ["DISPLAY"] = self.display
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = env["DBUS_SESSION_BUS_ADDRESS"]
        work = os.path.join(self.tmp, "work")
        os.makedirs(work)
        for name, source in self.program.files.items():
            shutil.copy(source, os.path.join(work, name))
        host_env = dict(env, QT_ACCESSIBILITY="1", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        self.host_log = open(os.path.join(self.tmp, "host.log"), "w")
        self.host_proc = subprocess.Popen([self.host], cwd=work, env=host_env, stdout=self.host_log,
                                          stderr=subprocess.STDOUT, start_new_session=True)
        self.procs.append(self.host_proc)
        global pyatspi
        import pyatspi  # noqa: F401 (after the bus is known)

    def spawn(self, argv):
        p = subprocess.Popen(argv, env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                             start_new_session=True)
        self.procs.append(p)
        return p

    def wm_running(self):
        r = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env, capture_output=True,
                           text=True)
        return "window id" in r.stdout

    def stop(self):
        for p in reversed(self.procs):
            if p.poll() is None:
                try:
                    os.killpg(p.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
        for p in self.procs:
            try:
                p.wait(timeout=5)
            except subprocess.TimeoutExpired:
                os.killpg(p.pid, signal.SIGKILL)
        if getattr(self, "bus_pid", 0):
            try:
                os.kill(self.bus_pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        if getattr(self, "host_log", None):
            self.host_log.close()
        shutil.rmtree(self.tmp, ignore_errors=True)

    def host_output(self):
        try:
            with open(os.path.join(self.tmp, "host.log")) as f:
                return f.read()
        except OSError:
            return ""

    # ---- waiting ----

    @staticmethod
    def wait_for(cond, seconds, what):
        end = time.monotonic() + seconds
        while True:
            v = cond()
            if v:
                return v
            if time.monotonic() > end:
                raise Failure(what)
            time.sleep(0.2)

    def step(self, what):
        """Says what the test does now (shown when it fails)."""
        print(f"[{time.monotonic() - self.began:6.1f} s] {what}", flush=True)

    def settle(self, seconds=0.6):
        time.sleep(seconds)

    # ---- input ----

    def xdo(self, *args):
        subprocess.run(["xdotool", *map(str, args)], env=self.env, check=True, timeout=30)

    def click(self, x, y, button=1, repeat=1):
        self.xdo("mousemove", "--sync", int(x), int(y))
        self.xdo("click", "--repeat", repeat, "--delay", 80, button)

    def click_at(self, acc, button=1):
        x, y, w, h = self.extents(acc)
        self.click(x + w // 2, y + h // 2, button)

    def drag(self, x0, y0, x1, y1, steps=8):
        self.xdo("mousemove", "--sync", int(x0), int(y0))
        self.xdo("mousedown", 1)
        for i in range(1, steps + 1):
            self.xdo("mousemove", "--sync", int(x0 + (x1 - x0) * i / steps), int(y0 + (y1 - y0) * i / steps))
            time.sleep(0.05)
        self.xdo("mouseup", 1)

    # ---- accessibility ----

    def app(self):
        desk = pyatspi.Registry.getDesktop(0)
        for a in desk:
            if a is not None and a.name == "kivo":
                return a
        return None

    @staticmethod
    def showing(a):
        try:
            return a.getState().contains(pyatspi.STATE_SHOWING)
        except Exception:
            return False

    def extents(self, a):
        e = a.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return e.x, e.y, e.width, e.height

    def first(self, root, pred):
        """The first shown accessible under root, breadth first, for which
        pred holds; None when there is none. Hidden ones and what lies under
        them are passed by (each look costs a round trip to the program)."""
        todo = [root]
        while todo:
            a = todo.pop(0)
            if a is None:
                continue
            try:
                if a is not root and not self.showing(a):
                    continue
                if pred(a):
                    return a
                todo.extend(a[i] for i in range(a.childCount))
            except Exception:
                continue
        return None

    def find_role(self, root, role, seconds=20):
        """The first shown accessible of that role name under root."""
        return self.wait_for(lambda: self.first(root, lambda a: a.getRoleName() == role), seconds,
                             f"no shown {role} under {root.name!r}")

    def find_many(self, names, role=None, root=None, seconds=20):
        """The shown accessibles of those names (and role name) under root,
        in one pass, waiting until all show: a dict by name."""
        wanted = set(names)

        def look():
            found, todo = {}, [root or self.main_window()]
            base = todo[0]
            while todo and len(found) < len(wanted):
                a = todo.pop(0)
                if a is None:
                    continue
                try:
                    if a is not base and not self.showing(a):
                        continue
                    if a.name in wanted and a.name not in found and (role is None or a.getRoleName() == role):
                        found[a.name] = a
                    todo.extend(a[i] for i in range(a.childCount))
                except Exception:
                    continue
            return found if len(found) == len(wanted) else None
        return self.wait_for(look, seconds, f"not all of {sorted(wanted)} show")

    def find(self, name, role=None, root=None, seconds=20):
        """The shown accessible of that name (and role name) under root, the
        main window by default, waiting for it."""
        def look():
            base = root or self.main_window()
            return self.first(base, lambda a: a.name == name and (role is None or a.getRoleName() == role))
        return self.wait_for(look, seconds, f"no shown control named {name!r}")

    def main_window(self):
        if getattr(self, "_main", None) is not None and self.showing(self._main):
            return self._main

        def look():
            a = self.app()
            if a is None:
                return None
            for i in range(a.childCount):
                w = a[i]
                if w is not None and w.name.startswith(self.program.title) and self.showing(w):
                    return w
            return None
        self._main = self.wait_for(look, 60, "the program's main window did not show")
        return self._main

    def popup(self, name, role="menu item", seconds=10):
        """A shown entry of a pop-up menu or window of the program's own."""
        def look():
            a = self.app()
            for i in range(a.childCount if a is not None else 0):
                w = a[i]
                if (w is None or w.name.startswith(self.program.title) or w.name.startswith("Хост")
                        or not self.showing(w)):
                    continue
                hit = self.first(w, lambda x: x.name == name and x.getRoleName() == role)
                if hit is not None:
                    return hit
            return None
        return self.wait_for(look, seconds, f"no shown {role} named {name!r}")

    def key(self, *keys):
        self.xdo("key", "--delay", 60, *keys)

    def menu_pick(self, name, index, root=None):
        """Opens the pull-down menu of the control named name and picks its
        index-th entry (from 1) by the keyboard, as an operator may: the
        toolkit does not show pop-up menus to accessibility."""
        before = self.windows_shown()
        # The menu is a window of its own: wait for it to show. On a busy
        # machine a click may come while the program is not yet taking
        # them; a second one finds the menu's button as it was.
        for attempt in (1, 2):
            self.press(name, root=root)
            try:
                self.wait_for(lambda: self.windows_shown() - before, 10, f"the menu of {name!r} did not open")
                break
            except Failure:
                if attempt == 2:
                    raise
        self.settle(0.3)
        self.key(*(["Down"] * index), "Return")
        self.settle(1.0)

    def panel_window(self):
        """The X window of the front panel's main window, once the window
        manager has framed it (its parent is no longer the root)."""
        def look():
            r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^" + self.program.title],
                               env=self.env, capture_output=True, text=True, timeout=30)
            for wid in r.stdout.split():
                tree = subprocess.run(["xwininfo", "-children", "-id", wid], env=self.env, capture_output=True,
                                      text=True, timeout=30).stdout
                if "Parent window id:" in tree and "(the root window)" not in tree.split("Parent window id:")[1]:
                    return wid
            return None
        return self.wait_for(look, 60, "the window manager did not frame the front panel's window")

    def active_window(self):
        r = subprocess.run(["xdotool", "getactivewindow"], env=self.env, capture_output=True, text=True,
                           timeout=30)
        return r.stdout.strip()

    def bring_panel_forward(self):
        """Waits until the window manager has framed the front panel's
        window and its place has settled, then gives it the focus by a click
        on its title bar, so that the host's own small window, which opens
        where the panel lies, is below it and the test's first click is not
        spent on the focus. A busy machine frames windows late: a click
        before that lands beside the title bar."""
        wid = self.panel_window()
        self.wait_for(lambda: self._steady(), 30, "the front panel's window did not come to rest")
        main = self.extents(self.main_window())
        for attempt in range(3):
            self.click(main[0] + main[2] // 2, main[1] - 8)
            try:
                self.wait_for(lambda: self.active_window() == wid, 5, "")
                break
            except Failure:
                # The window manager's own way, as a task bar asks it.
                if attempt == 2:
                    self.xdo("windowactivate", "--sync", wid)
        self.settle(1.0)

    def _steady(self):
        a = self.extents(self.main_window())
        time.sleep(0.5)
        return a == self.extents(self.main_window())

    def windows_shown(self):
        r = subprocess.run(["xdotool", "search", "--onlyvisible", "--classname", "kivo"], env=self.env,
                           capture_output=True, text=True, timeout=30)
        return set(r.stdout.split())

    def act(self, name, role=None, root=None):
        """Presses the shown control of that name through the accessibility
        bus, as assistive technology does: its first action (press, toggle)."""
        self.step(f"acting on {name!r}")
        a = self.find(name, role, root)
        action = a.queryAction()
        check(action.nActions > 0, f"{name!r} offers no action")
        action.doAction(0)
        return a

    def press(self, name, role=None, root=None):
        """Clicks the shown control the operator reads as name."""
        self.step(f"pressing {name!r}")
        self.click_at(self.find(name, role, root))

    # ---- the screen ----

    def screenshot(self, name=None):
        """The screen as rows of RGB pixels (numpy, height x width x 3);
        with a name, also kept as <name>.png in the pictures folder."""
        import numpy as np
        raw = subprocess.run(["import", "-window", "root", "-depth", "8", "rgb:-"], env=self.env,
                             capture_output=True, check=True, timeout=60).stdout
        img = np.frombuffer(raw, dtype=np.uint8).reshape(SCREEN_H, SCREEN_W, 3)
        if name:
            # The main window with the window manager's frame around it.
            x, y, w, h = self.extents(self.main_window())
            self.save(img, name, (x - 4, y - 24, w + 8, h + 28))
        return img

    def save(self, img, name, box=None):
        """Keeps img (or the box x, y, w, h of it) as <name>.png."""
        if box:
            x, y, w, h = box
            img = img[max(0, y):y + h, max(0, x):x + w]
        os.makedirs(self.shots, exist_ok=True)
        h, w = img.shape[:2]
        path = os.path.join(self.shots, name + ".png")
        subprocess.run(["convert", "-size", f"{w}x{h}", "-depth", "8", "rgb:-", path],
                       input=img.tobytes(), check=True, timeout=60)
        return path


def run(tests):
    """Runs the test named on the command line: realwin.py HOST SHOTS TEST."""
    host, shots, name = os.path.abspath(sys.argv[1]), sys.argv[2], sys.argv[3]
    desk = Desk(host, shots, name)

    # ctest's timeout ends the test with SIGTERM: the desk still goes down.
    def ended(signum, frame):
        raise Failure(f"ended by signal {signum}")
    signal.signal(signal.SIGTERM, ended)
    try:
        desk.start()
        desk.bring_panel_forward()
        tests[name](desk)
    except Failure as f:
        print(f"FAILED: {f}", file=sys.stderr)
        # What the screen showed when it failed, for whoever reads the log.
        try:
            desk.save(desk.screenshot(), f"failed_{name}")
            tree = subprocess.run(["xwininfo", "-root", "-tree"], env=desk.env, capture_output=True, text=True,
                                  timeout=30).stdout
            print("windows:\n" + "\n".join(l for l in tree.splitlines() if "kivo" in l.lower() or "КИВО" in l),
                  file=sys.stderr)
        except Exception:
            pass
        out = desk.host_output()
        if out:
            print("kivo_host said:\n" + out, file=sys.stderr)
        return 1
    finally:
        desk.stop()
    print(f"{name}: passed")
    return 0
