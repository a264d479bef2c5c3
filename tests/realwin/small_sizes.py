"""The front panel at the small sizes an operator may give its window: a
small screen's 800 x 600 and a tall, narrow window. At each the window
manager's size is taken as it comes, and every control must be reachable,
inside the window and clear of the others, scrolled into view where the
control panel scrolls."""
import numpy as np

from desk import Failure, check
from realwin import (CONTROL_PANEL, HISTOGRAM, SPECTRUM, TIME_GRAPH, bottom, inside, open_function_window,
                     plot_area, right, window)

# The roles of the controls an operator reads or works; the panels, the
# frames drawn behind groups and the toolbar strips only hold them.
CONTROL_ROLES = {"push button", "check box", "toggle button", "radio button", "spin button", "combo box", "slider",
                 "label", "text", "scroll bar"}
# The cursor readouts' colours: cursor 1, cursor 2 and the difference.
READOUTS = {"x1": (0xFF, 0x00, 0x66), "x2": (0x00, 0x99, 0xFF), "dx": (0xFF, 0xFF, 0xFF)}


def controls(desk, root):
    """(accessible, name, role, box, parent, on a toolbar) of every shown
    control under root; parent numbers the accessible that holds it."""
    found, todo, count = [], [(root, -1, False)], 0
    while todo:
        a, parent, toolbar = todo.pop(0)
        count += 1
        try:
            if a is not root and not desk.showing(a):
                continue
            role = a.getRoleName()
            if role in CONTROL_ROLES:
                box = desk.extents(a)
                if box[2] > 0 and box[3] > 0:
                    found.append((a, a.name, role, box, parent, toolbar))
            toolbar = toolbar or role == "tool bar"
            todo.extend((a[i], count, toolbar) for i in range(a.childCount))
        except Exception:
            continue
    return found


def overlap(a, b):
    return min(right(a), right(b)) - max(a[0], b[0]) > 1 and min(bottom(a), bottom(b)) - max(a[1], b[1]) > 1


def resize(desk, width, height):
    """Asks the window manager for that size of the main window and waits
    until the window is at rest at the size it was given."""
    desk.step(f"resizing to {width} x {height}")
    desk.xdo("windowsize", desk.panel_window(), width, height)
    desk.wait_for(lambda: desk.extents(desk.main_window())[2:] != (0, 0), 10, "the window went away")
    desk.settle(1.5)
    desk.wait_for(lambda: desk._steady(), 20, "the window did not come to rest")
    return desk.extents(desk.main_window())


def scroll_bar(desk, arm):
    bars = [c for c in controls(desk, arm) if c[2] == "scroll bar"]
    return bars[0] if bars else None


def scroll(desk, arm, button):
    """Turns the wheel (button 5 down, 4 up) over the control panel's scroll
    bar until the panel shows its end or its beginning."""
    bar = scroll_bar(desk, arm)
    check(bar is not None, "the control panel shows no scroll bar")
    x, y, w, h = bar[3]
    desk.xdo("mousemove", "--sync", x + w // 2, y + h // 2)
    desk.xdo("click", "--repeat", 40, "--delay", 20, button)
    desk.settle(0.8)


def check_reachable(desk, main, when):
    """Every shown control lies inside the window, those of the control
    panel inside its visible box once scrolled to them; none lies over
    another of its panel."""
    arm_acc = desk.find(CONTROL_PANEL, "filler")
    arm = desk.extents(arm_acc)
    check(inside(arm, main, 2), f"{when}: the control panel at {arm} reaches outside the window {main}")
    every = controls(desk, desk.main_window())
    arm_controls = controls(desk, arm_acc)
    own = {(c[1], c[2], c[3]) for c in arm_controls}
    for a, name, role, box, _, toolbar in every:
        if (name, role, box) in own or (toolbar and box[1] >= bottom(main)):
            # The control panel's are checked below; a toolbar's row wholly
            # below the window is a strip its window does not show (the
            # trigger toolbar's second while the program triggers).
            continue
        # A window's close button stands 2 pixels past its right edge.
        check(inside(box, main, 2), f"{when}: {name!r} ({role}) at {box} lies outside the window {main}")
    # No two controls of one panel lie over each other; a slide's digital
    # display stands over its own slide (its pixels are checked apart).
    values = {id(c[0]): c[0].description for c in every if c[2] == "slider"}
    for i, (a, an, ar, ab, ap, _) in enumerate(every):
        for b, bn, br, bb, bp, _ in every[i + 1:]:
            if ap != bp or (values.get(id(a)) == bn and br == "label") or (values.get(id(b)) == an and ar == "label"):
                continue
            check(not overlap(ab, bb), f"{when}: {an!r} ({ar}) at {ab} lies over {bn!r} ({br}) at {bb}")
    hidden = [c for c in arm_controls if c[2] != "scroll bar" and not inside(c[3], arm, 1)]
    if hidden:
        # Those the panel's box does not show are reached by its scroll bar.
        check(scroll_bar(desk, arm_acc) is not None,
              f"{when}: the control panel at {arm} cuts off {[(c[1], c[3]) for c in hidden]} and has no scroll bar")
        scroll(desk, arm_acc, 5)
        for a, name, role, box, _, _ in hidden:
            now = desk.extents(a)
            check(inside(now, arm, 1) and inside(now, main, 1),
                  f"{when}: scrolled to its end, the control panel at {arm} still cuts off {name!r} ({role}) at {now}")
        desk.screenshot(f"kivo_small_{when}_scrolled")
        # Back to its beginning by the wheel; then a control down the panel
        # that takes the keyboard is scrolled into sight.
        scroll(desk, arm_acc, 4)
        first = [c for c in arm_controls if c[2] != "scroll bar" and inside(c[3], arm, 1)]
        for a, name, role, box, _, _ in first:
            check(desk.extents(a) == box, f"{when}: scrolled back, {name!r} stands at {desk.extents(a)}, not {box}")
        last = max(hidden, key=lambda c: bottom(c[3]))
        focusable = [c for c in hidden if c[2] == "push button"]
        target = max(focusable, key=lambda c: bottom(c[3])) if focusable else last
        target[0].queryComponent().grabFocus()
        desk.settle(1.0)
        check(inside(desk.extents(target[0]), arm, 1),
              f"{when}: {target[1]!r}, given the keyboard, stands at {desk.extents(target[0])} outside the control "
              f"panel at {arm}")


def check_digital_display(desk, img, when):
    """The time slide with its digital display shown writes its value once:
    beside the display's box the slide's band above its line holds no text."""
    arm = desk.find(CONTROL_PANEL, "filler")
    slide = desk.find("Время измерения", "slider", root=arm)
    sx, sy, sw, sh = desk.extents(slide)
    value = slide.description
    display = [c for c in controls(desk, arm) if c[2] == "label" and c[1] == value]
    check(display, f"{when}: the time slide's digital display ({value!r}) does not show")
    dx, dy, dw, dh = display[0][3]
    # The panel's colour: the most common one in the slide's upper half
    # beside the display (the display and the slide's groove are white).
    upper = img[sy:sy + sh // 2, sx:sx + sw].copy()
    keep = np.ones(upper.shape[:2], dtype=bool)
    keep[:, max(0, dx - sx):dx - sx + dw] = False
    colours, counts = np.unique(upper[keep].reshape(-1, 3), axis=0, return_counts=True)
    background = colours[counts.argmax()]
    part = np.any(img[sy:sy + sh, sx:sx + sw] != background, axis=2)
    # The display's box is no part of the slide's own writing.
    part[max(0, dy - sy):dy - sy + dh, max(0, dx - sx):dx - sx + dw] = False
    # The pointer: between its edges, which run from top to bottom (letters
    # do not), at most its 9 pixels apart.
    lines = np.where(part[1:-1].mean(axis=0) >= 0.9)[0]
    pointer = np.zeros(sw, dtype=bool)
    for run in (np.split(lines, np.where(np.diff(lines) > 9)[0] + 1) if len(lines) else []):
        pointer[run[0]:run[-1] + 1] = True
    # Nor is the focus frame along the slide's edges.
    part[0, :] = part[-1, :] = False
    part[:, 0] = part[:, -1] = False
    band = part[:sh // 2] & ~pointer
    columns = np.where(band.any(axis=0))[0]
    check(band.sum() < 6, f"{when}: beside its digital display at {display[0][3]} the time slide at "
          f"{(sx, sy, sw, sh)} writes text of its own, columns {sx + columns.min() if len(columns) else 0}.."
          f"{sx + columns.max() if len(columns) else 0}")


def text_boxes(mask):
    """Bounding boxes (x, y, w, h) of the blobs of mask, each letter joined
    to its neighbours of the same line."""
    h, w = mask.shape
    grown = mask.copy()
    for d in range(1, 4):
        grown[:, d:] |= mask[:, :-d]
        grown[:, :-d] |= mask[:, d:]
    seen = np.zeros_like(grown)
    boxes = []
    for y0, x0 in zip(*np.nonzero(grown)):
        if seen[y0, x0]:
            continue
        stack, xs, ys = [(y0, x0)], [], []
        seen[y0, x0] = True
        while stack:
            y, x = stack.pop()
            xs.append(x)
            ys.append(y)
            for ny, nx in ((y + 1, x), (y - 1, x), (y, x + 1), (y, x - 1)):
                if 0 <= ny < h and 0 <= nx < w and grown[ny, nx] and not seen[ny, nx]:
                    seen[ny, nx] = True
                    stack.append((ny, nx))
        boxes.append((min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1))
    return boxes


def check_readouts_apart(desk, title, when):
    """With the cursors on, the graph's three readouts (cursor 1, cursor 2,
    their difference) stand apart: no line of one runs into another."""
    img = desk.screenshot()
    box = desk.extents(window(desk, title))
    plot = plot_area(img, box, (0, 0, 0))
    x, y, w, h = plot
    part = img[y + 1:y + h - 1, x + 1:x + w - 1].astype(int)
    found = {}
    for name, colour in READOUTS.items():
        near = np.abs(part - np.array(colour)).sum(axis=2) < 60
        # Lines of text: wider than a cursor's cross hair and low.
        found[name] = [b for b in text_boxes(near) if b[2] >= 30 and b[3] <= 16]
        check(found[name], f"{when}: the {name} readout of {title} does not show")
    names = list(found)
    for i, a in enumerate(names):
        for b in names[i + 1:]:
            for ba in found[a]:
                for bb in found[b]:
                    check(not overlap(ba, bb), f"{when}: on {title} the {a} readout at {ba} runs into the {b} "
                          f"readout at {bb} (plot area at {plot})")


def cursors_on(desk, title):
    desk.press("Активизация курсоров", root=window(desk, title))
    desk.settle(1.5)


def small_sizes(desk):
    # Every check runs at every size; the faults of all of them are told.
    faults = []

    def run(what, *args):
        try:
            what(*args)
        except Failure as f:
            faults.append(str(f))

    arm = desk.find(CONTROL_PANEL, "filler")
    # The time slide's digital display, shown by a click on the slide.
    desk.press("Время измерения", "slider", root=arm)
    desk.settle(1.0)
    cursors_on(desk, TIME_GRAPH)

    main = resize(desk, 800, 600)
    check(main[2] <= 800 and main[3] <= 600, f"at 800 x 600 the window is {main[2:]}: larger than a small screen")
    run(check_reachable, desk, main, "800x600")
    img = desk.screenshot("kivo_small_800x600")
    run(check_digital_display, desk, img, "800x600")
    run(check_readouts_apart, desk, TIME_GRAPH, "800x600")

    # Tall and narrow: the window manager gives what the window allows.
    main = resize(desk, 520, 900)
    run(check_reachable, desk, main, "narrow")
    img = desk.screenshot("kivo_small_narrow")
    run(check_digital_display, desk, img, "narrow")
    run(check_readouts_apart, desk, TIME_GRAPH, "narrow")
    # Two function windows side by side under the time graph: the
    # spectrum's plot is narrower still.
    open_function_window(desk, HISTOGRAM)
    open_function_window(desk, SPECTRUM)
    desk.settle(1.0)
    cursors_on(desk, SPECTRUM)
    desk.screenshot("kivo_small_narrow_functions")
    run(check_readouts_apart, desk, SPECTRUM, "narrow, with the function windows")
    run(check_reachable, desk, desk.extents(desk.main_window()), "narrow, with the function windows")
    check(not faults, "\n".join(faults))
