"""The front panel in its real windows, as the operator sees and drives it:
    realwin.py KIVO_HOST PICTURES_DIR TEST
where TEST is one of the functions in TESTS below. Pictures of what each
test checked are written to PICTURES_DIR.
"""
import sys

import numpy as np

from desk import SCREEN_H, SCREEN_W, Failure, check, run

TIME_GRAPH, SPECTRUM, HISTOGRAM = "Осциллограммa", "Спектрограмма", "Гистограмма"
# The control panel's window, by its title.
CONTROL_PANEL = "Панель управления"
# The entries of the menu "Дополнительные функции", in order.
FUNCTION_ENTRIES = (SPECTRUM, HISTOGRAM)
# How far an edge may be from where it should be, and the widest band of
# empty background a docked window may show.
FOLLOW = 0.02 * SCREEN_W
BAND = 4


# ---- reading the screen ----

def mode_colour(img, box):
    x, y, w, h = box
    part = img[y:y + h, x:x + w].reshape(-1, 3)
    colours, counts = np.unique(part, axis=0, return_counts=True)
    return tuple(int(c) for c in colours[counts.argmax()])


def plot_area(img, box, colour):
    """The plot area inside a graph window's box: the span of the columns and
    rows that are mostly the plot's background colour."""
    x, y, w, h = clip(box)
    part = np.all(img[y:y + h, x:x + w] == np.array(colour, dtype=np.uint8), axis=2)
    c0, cn = longest_run(bridged(part.mean(axis=0) > 0.3))
    r0, rn = longest_run(bridged(part.mean(axis=1) > 0.3))
    check(cn > 20 and rn > 20, f"no plot area in the window at {box}")
    return x + c0, y + r0, cn, rn


def bridged(mask, gap=12):
    """mask with its gaps of up to gap entries between two set ones set: a
    trace drawn through the plot area (a column filled by it) stays in it."""
    out = mask.copy()
    idx = np.where(mask)[0]
    for a, b in zip(idx[:-1], idx[1:]):
        if 1 < b - a <= gap + 1:
            out[a:b] = True
    return out


def longest_run(mask):
    """Start and length of the longest run of True in mask."""
    best, start = (0, 0), None
    for i, v in enumerate(list(mask) + [False]):
        if v and start is None:
            start = i
        elif not v and start is not None:
            if i - start > best[1]:
                best = (start, i - start)
            start = None
    return best


def clip(box):
    x, y, w, h = box
    x0, y0 = max(0, x), max(0, y)
    return x0, y0, min(SCREEN_W, x + w) - x0, min(SCREEN_H, y + h) - y0


def empty_bands(img, box, background, inset=3, top=30):
    """Runs of rows and of columns inside box (less its frame, and for rows
    less the toolbar band of top pixels) that are all background: (kind,
    start, length) of each wider than BAND."""
    x, y, w, h = clip(box)
    part = np.all(img[y + inset:y + h - inset, x + inset:x + w - inset] == np.array(background, dtype=np.uint8),
                  axis=2)
    found = []
    for kind, full, origin in (("rows", part[top:].all(axis=1), y + inset + top),
                               ("columns", part.all(axis=0), x + inset)):
        run_start = None
        for i, empty in enumerate(list(full) + [False]):
            if empty and run_start is None:
                run_start = i
            elif not empty and run_start is not None:
                if i - run_start > BAND:
                    found.append((kind, origin + run_start, i - run_start))
                run_start = None
    return found


def right(box):
    return box[0] + box[2]


def bottom(box):
    return box[1] + box[3]


def inside(inner, outer, slack=0):
    return (inner[0] >= outer[0] - slack and inner[1] >= outer[1] - slack and right(inner) <= right(outer) + slack
            and bottom(inner) <= bottom(outer) + slack)


# ---- the panel's windows ----

def window(desk, title):
    """The docked window of that title (the panel; the graph in it, deeper
    down, has the same name)."""
    return desk.find(title, "filler", seconds=5)


def open_function_window(desk, entry):
    """Opens a function window through the time graph's "Дополнительные
    функции" menu."""
    desk.menu_pick("Дополнительные функции", FUNCTION_ENTRIES.index(entry) + 1, root=window(desk, TIME_GRAPH))


def geometry(desk, titles):
    found = desk.find_many(titles, "filler", seconds=10)
    return {t: desk.extents(found[t]) for t in titles}


def check_windows_filled(desk, titles, picture):
    """Every docked window of titles lies inside the tree's area, its graph
    inside it, and shows no empty band of background; and the plot area
    fills its graph."""
    main = desk.extents(desk.main_window())
    img = desk.screenshot(picture)
    boxes = geometry(desk, titles)
    background = mode_colour(img, (main[0] + main[2] - 60, main[1] + 4, 40, 10))
    for title, box in boxes.items():
        check(inside(box, main, 2), f"{title} at {box} reaches outside the main window {main}")
        plot_colour = (0, 0, 0)
        plot = plot_area(img, box, plot_colour)
        bands = empty_bands(img, box, background)
        check(not bands, f"{title} at {box} shows empty bands of background {bands}")
        # The graph reaches to the scroll bar and the arrows at the window's
        # right and bottom edges: the plot area leaves less than the axes
        # and the arrows, 140 pixels, beside it.
        check(right(box) - right(plot) < 140 and bottom(box) - bottom(plot) < 140,
              f"the plot area {plot} of {title} does not fill its window {box}")
    return boxes


# ---- the tests ----

def maximise(desk):
    main0 = desk.extents(desk.main_window())
    arm0 = desk.extents(desk.find(CONTROL_PANEL, "filler"))
    img = desk.screenshot()
    time0 = desk.extents(window(desk, TIME_GRAPH))
    plot0 = plot_area(img, time0, (0, 0, 0))
    # A double click on the title bar: the window manager maximises.
    desk.click(main0[0] + main0[2] // 2, main0[1] - 8, repeat=2)
    desk.wait_for(lambda: desk.extents(desk.main_window())[2] >= SCREEN_W - 4, 20, "the window did not maximise")
    desk.settle(1.5)
    main1 = desk.extents(desk.main_window())
    img = desk.screenshot("kivo_window_maximised")
    arm1 = desk.extents(desk.find(CONTROL_PANEL, "filler"))
    time1 = desk.extents(window(desk, TIME_GRAPH))
    plot1 = plot_area(img, time1, (0, 0, 0))
    check(abs(right(arm1) - right(main1)) <= FOLLOW,
          f"the control panel ends at {right(arm1)}, the maximised window at {right(main1)}")
    grown = right(main1) - right(main0)
    check(abs((right(plot1) - right(plot0)) - grown) <= FOLLOW,
          f"the plot area's right edge moved {right(plot1) - right(plot0)} px, the window's {grown} px")
    check(abs((bottom(plot1) - bottom(plot0)) - (bottom(main1) - bottom(main0))) <= 0.02 * SCREEN_H,
          f"the plot area's bottom moved {bottom(plot1) - bottom(plot0)} px, "
          f"the window's {bottom(main1) - bottom(main0)} px")
    # Restored by a second double click: the old geometry comes back.
    desk.click(main1[0] + main1[2] // 2, main1[1] - 8, repeat=2)
    desk.wait_for(lambda: desk.extents(desk.main_window())[2] < SCREEN_W - 100, 20, "the window was not restored")
    desk.settle(1.5)
    main2 = desk.extents(desk.main_window())
    img = desk.screenshot()
    arm2 = desk.extents(desk.find(CONTROL_PANEL, "filler"))
    time2 = desk.extents(window(desk, TIME_GRAPH))
    plot2 = plot_area(img, time2, (0, 0, 0))
    for what, before, after in (("window", main0, main2), ("control panel", arm0, arm2),
                                ("time graph", time0, time2), ("plot area", plot0, plot2)):
        check(before[2:] == after[2:], f"restored, the {what} is {after[2:]}, it was {before[2:]}")
        check(abs(after[0] - main2[0] - (before[0] - main0[0])) <= 1,
              f"restored, the {what} sits at {after}, it sat at {before}")


def docking(desk):
    open_function_window(desk, HISTOGRAM)
    open_function_window(desk, SPECTRUM)
    titles = (TIME_GRAPH, SPECTRUM, HISTOGRAM)
    before = check_windows_filled(desk, titles, "kivo_fft_beside_histogram")
    check(right(before[SPECTRUM]) <= before[HISTOGRAM][0] + 4, f"the spectrum does not stand left of the histogram: {before}")
    # The border between the time graph and the spectrum window, dragged
    # down from the time graph's side and up from the spectrum's.
    border = (bottom(before[TIME_GRAPH]) + before[SPECTRUM][1]) // 2
    x = before[SPECTRUM][0] + before[SPECTRUM][2] // 2
    desk.drag(x, bottom(before[TIME_GRAPH]) - 3, x, bottom(before[TIME_GRAPH]) + 80)
    desk.settle(1.0)
    after = check_windows_filled(desk, titles, "kivo_border_dragged")
    check(abs(bottom(after[TIME_GRAPH]) - (bottom(before[TIME_GRAPH]) + 80)) <= 4,
          f"the time graph's bottom edge is at {bottom(after[TIME_GRAPH])}, dragged to "
          f"{bottom(before[TIME_GRAPH]) + 80}")
    check(abs(after[SPECTRUM][1] - (before[SPECTRUM][1] + 80)) <= 4 and
          after[HISTOGRAM][1] == after[SPECTRUM][1] and after[HISTOGRAM][3] == after[SPECTRUM][3],
          f"the function windows did not follow the border: {after}")
    # From the spectrum's side the border belongs to the window above: the
    # window is put back, whole, and so are its neighbours.
    top = after[SPECTRUM][1]
    desk.drag(x, top + 3, x, top - 60)
    desk.settle(1.0)
    check_windows_filled(desk, titles, "kivo_fft_edge_dragged")
    del border


def add_math_signal(desk):
    """Adds a computed signal to the time graph and opens its parameter
    window by its name tag; returns the time graph's window."""
    tg = window(desk, TIME_GRAPH)
    desk.menu_pick("Добавить сигнал", 2, root=tg)
    desk.press("M1", root=tg)
    desk.settle(1.0)
    return tg


def parameter_window(desk, control):
    """The parameter window that holds a control: the panel laid straight
    into the time graph's window."""
    a = control
    while a is not None and not (a.parent is not None and a.parent.parent is not None
                                 and a.parent.parent.name == TIME_GRAPH):
        a = a.parent
    check(a is not None, f"{control.name!r} lies in no parameter window")
    return a


def type_into(desk, box, text):
    x, y, w, h = desk.extents(box)
    desk.click(x + w // 3, y + h // 2, repeat=3)
    desk.key("ctrl+a")
    desk.xdo("type", "--delay", 40, text)
    desk.key("Return")
    desk.settle(0.5)


FORM_BOXES = ("Амплитуда, В", "Частота, Гц", "Точки усредн.", "Шум, %", "Фаза, град")
KEYS = ("(", ")", "+", "-", "*", "/", "^", "t", "i", "pi", "e", "1", "2", "3", "4", "5", "6", "7", "8", "9", "0",
        "±", ".")


def formula(desk):
    tg = add_math_signal(desk)
    # The form of a sine first, then the formula's keypad in its place.
    pq_window = parameter_window(desk, desk.find(FORM_BOXES[0], "spin button", root=tg))
    boxes = desk.find_many(FORM_BOXES, "spin button", root=pq_window)
    pq = desk.extents(pq_window)
    for name, box in boxes.items():
        check(inside(desk.extents(box), pq), f"the box {name!r} at {desk.extents(box)} is cut by its window {pq}")
    desk.menu_pick("Синусоидальная форма", 4, root=pq_window)
    keys = desk.find_many(KEYS, "push button", root=pq_window)
    pq = desk.extents(pq_window)
    check(inside(pq, (0, 0, SCREEN_W, SCREEN_H)), f"the formula window {pq} reaches off the screen")
    for name, key in keys.items():
        check(inside(desk.extents(key), pq), f"the key {name!r} at {desk.extents(key)} lies outside its window {pq}")
    desk.save(desk.screenshot(), "kivo_formula_editor", (pq[0] - 4, pq[1] - 4, pq[2] + 8, pq[3] + 8))


def run_buttons(desk):
    """The run controls pressed through the accessibility bus by the names
    the operator reads on them."""
    import pyatspi
    trigger = desk.main_window()
    arm = desk.find(CONTROL_PANEL, "filler")
    # The first channel onto the time graph (a real click): a run stops
    # only with a signal on it.
    desk.press("1", "check box", root=arm)
    desk.settle(2.0)
    # Continuous mode, so that the run lasts until it is stopped.
    cycle = desk.act("Цикл", root=trigger)
    desk.wait_for(lambda: cycle.getState().contains(pyatspi.STATE_CHECKED), 30, "\"Цикл\" did not turn on")
    desk.act("ПУСК", "push button", root=arm)
    desk.find("СТОП", "push button", root=arm, seconds=20)
    desk.find("Стоп", root=trigger, seconds=20)
    # The status lights take turns while the run goes ("ОЖИД" while the
    # module waits for its trigger, "ЗАПУСК" while it takes the record): the
    # picture is the one of a run taking its record (that light, named by
    # its label, green), whatever the machine's load.
    taking = desk.extents(desk.find("ЗАПУСК", "check box", root=arm))

    def lit(img):
        x, y, w, h = taking
        light = img[y:y + h, x:x + w].astype(int)
        return int(((light[..., 1] > 150) & (light[..., 0] < 120) & (light[..., 2] < 120)).sum()) > 20

    shot = desk.wait_for(lambda: (lambda img: [img] if lit(img) else None)(desk.screenshot()), 30,
                         "\"ЗАПУСК\" never lit during the run")[0]
    x, y, w, h = desk.extents(desk.main_window())
    desk.save(shot, "kivo_running", (x - 4, y - 24, w + 8, h + 28))
    desk.act("Стоп", root=trigger)
    desk.find("ПУСК", "push button", root=arm, seconds=30)
    check(desk.first(trigger, lambda a: a.name == "Стоп") is None, "\"Стоп\" still shows after the run stopped")


def full_columns(img, plot, colour=(0, 0, 0)):
    """The columns of the plot area that a trace fills from top to bottom,
    and how many columns show a trace at all."""
    x, y, w, h = plot
    part = ~np.all(img[y + 1:y + h - 1, x + 1:x + w - 1] == np.array(colour, dtype=np.uint8), axis=2)
    filled = np.where(part.mean(axis=0) >= 0.98)[0]
    traced = int((part.sum(axis=0) > 0).sum())
    return [x + 1 + int(c) for c in filled], traced


def zoom_y(desk, root, box, times, at=0.5):
    """Zooms a graph in Y by clicks with the Y zoom tool, at the height at
    (a share of the plot's height from its top)."""
    desk.press("Масштабирование по Y", root=root)
    x, y, w, h = box
    for _ in range(times):
        desk.click(x + w // 2, y + int(h * at))
        desk.settle(0.6)
    desk.press("Масштабирование по Y", root=root)


def sine(desk):
    """A computed sine of 1 V at 10 MHz on the time graph, drawn by one run:
    the time graph's window and its plot area."""
    tg = add_math_signal(desk)
    pq_window = parameter_window(desk, desk.find("Амплитуда, В", "spin button", root=tg))
    boxes = desk.find_many(("Амплитуда, В", "Частота, Гц", "Закрыть окно"), root=pq_window)
    type_into(desk, boxes["Амплитуда, В"], "1")
    type_into(desk, boxes["Частота, Гц"], "10000000")
    desk.click_at(boxes["Закрыть окно"])
    desk.press("ПУСК", "push button", root=desk.find(CONTROL_PANEL, "filler"))
    desk.settle(3.0)
    img = desk.screenshot()
    plot = plot_area(img, desk.extents(window(desk, TIME_GRAPH)), (0, 0, 0))
    filled, traced = full_columns(img, plot)
    check(traced > plot[2] // 2, f"the sine shows in only {traced} of {plot[2]} columns")
    return tg, plot


# Both pictures below depend on how the view paints a trace that leaves the
# plot area: a stroke wholly above or below it draws nothing.

def time_zoom(desk):
    tg, plot = sine(desk)
    zoom_y(desk, tg, plot, 3)
    img = desk.screenshot("kivo_time_zoom_y8")
    filled, traced = full_columns(img, plot)
    check(traced > 0, "zoomed in Y, the sine left the view")
    check(not filled, f"zoomed in Y x8, columns filled top to bottom: {filled[:10]}... ({len(filled)})")


def spectrum_floor(desk):
    """The sine's spectrum in dBm, zoomed in Y about its peak so that the
    floor lies below the view."""
    sine(desk)
    open_function_window(desk, SPECTRUM)
    sp = window(desk, SPECTRUM)
    desk.menu_pick("Добавить сигнал", 1, root=sp)
    desk.press("Построить спектрограмму", root=sp)
    desk.settle(2.0)
    img = desk.screenshot()
    plot = plot_area(img, desk.extents(sp), (0, 0, 0))
    zoom_y(desk, sp, plot, 3, at=0.05)
    img = desk.screenshot("kivo_fft_dbm_floor")
    filled, traced = full_columns(img, plot)
    check(traced > 0, "the spectrum shows no trace")
    # A flank of the peak that rises from below the view to above it within
    # one pixel column crosses the whole view there and honestly fills that
    # column; a floor painted as solid blocks fills nearly every column.
    check(len(filled) <= 4, f"a dBm spectrum with its floor below the view fills columns: {filled[:10]}... "
          f"({len(filled)})")


# ---- the layout after a change: handles, scale texts, axis names, slides ----

# Where the graph window (panel GP) keeps its handle strip and its graph, in
# the window's own pixels: the handles stand from 65 to the strip's right
# edge at 81, the graph from 82 with the name of its Y axis at its left edge.
HANDLE_LEFT, STRIP_RIGHT, GRAPH_LEFT = 65, 81, 82
# A handle may stand this far from its trace's zero line: the handle's top
# marks the line, and it is 6 pixels high.
LEVEL = 8


def saturated(px):
    return int(px.max()) - int(px.min()) > 80


def handle_rows(img, box):
    """The rows of the time graph's handle strip that show a handle (a
    coloured bar in the strip), and its colour."""
    x, y, w, h = box
    # A handle is a solid bar across the strip; the name tags above it
    # (black, with letters) are not.
    part = img[y:y + h, x + HANDLE_LEFT + 2:x + STRIP_RIGHT - 1]
    solid = np.all(part == part[:, :1], axis=(1, 2))
    rows = [y + i for i in range(h) if solid[i] and saturated(part[i, 0])]
    check(rows, f"no position handle shows in the handle strip of the window at {box}")
    check(rows[-1] - rows[0] < 12, f"the handles in the strip of the window at {box} are not one bar: rows {rows}")
    return rows, tuple(int(c) for c in img[rows[len(rows) // 2], x + HANDLE_LEFT + 2])


def check_handle_at_zero(img, box, plot, when):
    """Both traces are at 0 V on a time graph at home (-1 V to +1 V): the
    handle stands at the middle of the plot area; it keeps to its strip, so
    the axis name beside it stays whole."""
    rows, colour = handle_rows(img, box)
    middle = plot[1] + (plot[3] - 1) / 2
    level = (rows[0] + rows[-1]) / 2
    volts = (middle - level) / ((plot[3] - 1) / 2)
    check(abs(level - middle) <= LEVEL,
          f"{when}: the channel handle stands at rows {rows[0]}..{rows[-1]}, {volts:+.2f} V; its trace's zero line "
          f"is at row {middle:.0f}")
    # The bar's run of columns in its middle row ends inside the strip.
    row = np.all(img[rows[len(rows) // 2]] == np.array(colour, dtype=np.uint8), axis=1)
    start = end = box[0] + HANDLE_LEFT + 2
    while start > 0 and row[start - 1]:
        start -= 1
    while end + 1 < len(row) and row[end + 1]:
        end += 1
    check(end - start + 1 <= STRIP_RIGHT - HANDLE_LEFT + 1 and end <= box[0] + STRIP_RIGHT + 1,
          f"{when}: the handle reaches from column {start - box[0]} to {end - box[0]} of its window, over the axis "
          f"name of the graph at column {GRAPH_LEFT}")


def text_runs(img, plot, height=64, width=160):
    """The runs of rows in the top right corner of the plot area that hold
    text: the scale texts, one line each."""
    x, y, w, h = plot
    part = img[y + 2:y + height, x + w - width:x + w - 2]
    inked = (part.max(axis=2) > 60).sum(axis=1) >= 3
    runs, start = [], None
    for i, v in enumerate(list(inked) + [False]):
        if v and start is None:
            start = i
        elif not v and start is not None:
            runs.append((y + 2 + start, i - start))
            start = None
    return runs


def check_scale_texts_apart(img, plot, when):
    runs = text_runs(img, plot)
    check(len(runs) == 2 and all(n >= 5 for _, n in runs),
          f"{when}: the two scale texts are not two lines apart at the plot's top right, rows of text: {runs}")


def check_slides_clear(desk, img, arm, when):
    """On every trigger slide of the control panel the value is written
    clear of the slide's line: the rows of the line hold nothing but the
    line and the pointer across it."""
    slides = []

    def slide(a):
        # A slide is a slider on the bus, or a widget that carries its value
        # as its description and is as wide as the panel's slides.
        if a.getRoleName() == "slider" or (a.getRoleName() == "filler" and a.description
                                           and 80 <= desk.extents(a)[2] and desk.extents(a)[3] <= 30):
            slides.append(a)
    desk.first(arm, slide)
    check(len(slides) >= 3, f"{when}: only {len(slides)} slides show on the control panel")
    for a in slides:
        x, y, w, h = desk.extents(a)
        part = img[y:y + h, x:x + w]
        background = mode_colour(img, (x, y, w, h))
        for r in range(h):
            row = part[r]
            colours, counts = np.unique(row, axis=0, return_counts=True)
            modal = colours[counts.argmax()]
            if counts.max() < w // 2 or tuple(int(c) for c in modal) == background:
                continue  # not a row of the line
            # The line stops a few pixels short of the slide's ends.
            other = 6 + np.where(np.any(row[6:w - 6] != modal, axis=1))[0]
            # The pointer: one run of a dozen columns at most.
            runs = np.split(other, np.where(np.diff(other) > 1)[0] + 1) if len(other) else []
            runs = sorted(runs, key=len)
            if runs and len(runs[-1]) <= 13:
                runs = runs[:-1]
            stray = sum(len(run) for run in runs)
            check(stray == 0, f"{when}: the slide {a.name!r} at {(x, y, w, h)} has {stray} pixels of its text on "
                  f"its line (row {y + r})")


def check_empty_histogram_in_volts(img, box, when):
    """The empty histogram's X axis: in volts, symmetric about 0, so the
    label under the middle of the plot area is the short "0" (a time axis
    from 0 puts a label such as "2e-7" there)."""
    plot = plot_area(img, box, (0, 0, 0))
    x, y, w, h = plot
    labels = img[y + h + 4:y + h + 18, x:x + w]
    background = mode_colour(img, (x, y + h + 4, w, 14))
    inked = np.any(np.any(labels != np.array(background, dtype=np.uint8), axis=2), axis=0)
    runs, start = [], None
    for i, v in enumerate(list(inked) + [False]):
        if v and start is None:
            start = i
        elif not v and start is not None:
            runs.append((start, i - start))
            start = None
    check(runs, f"{when}: the empty histogram shows no axis labels")
    centre = w / 2
    near = min(runs, key=lambda r: abs(r[0] + r[1] / 2 - centre))
    check(abs(near[0] + near[1] / 2 - centre) <= 6 and near[1] <= 10,
          f"{when}: the empty histogram's middle label spans columns {near[0]}..{near[0] + near[1]} of {w}: "
          f"not the 0 of a volt axis")


def layout(desk):
    """Two channels recorded on the time graph, then the layout changed: a
    function window opens (the time graph gets lower), then the window is
    maximised. After each change the handles stand at their traces' level
    beside the axis name, the scale texts one under the other, and the
    slides' values clear of their lines."""
    arm = desk.find(CONTROL_PANEL, "filler")
    for channel in ("1", "2"):
        desk.press(channel, "check box", root=arm)
        desk.settle(1.0)
    desk.press("ПУСК", "push button", root=arm)
    box = desk.extents(window(desk, TIME_GRAPH))

    def recorded():
        # The record's redraw shows the handles; a busy machine takes longer.
        try:
            handle_rows(desk.screenshot(), box)
            return True
        except Failure:
            return False
    desk.wait_for(recorded, 30, "the record did not show its handles")
    desk.settle(1.0)
    img = desk.screenshot()
    plot = plot_area(img, box, (0, 0, 0))
    check_handle_at_zero(img, box, plot, "after the record")
    check_scale_texts_apart(img, plot, "after the record")

    open_function_window(desk, HISTOGRAM)
    high = box[3]
    desk.wait_for(lambda: desk.extents(window(desk, TIME_GRAPH))[3] < high - 100, 20,
                  "the time graph did not make room for the histogram")
    desk.settle(1.0)
    img = desk.screenshot("kivo_layout_function_window")
    box = desk.extents(window(desk, TIME_GRAPH))
    plot = plot_area(img, box, (0, 0, 0))
    check_handle_at_zero(img, box, plot, "the histogram opened")
    check_scale_texts_apart(img, plot, "the histogram opened")
    check_slides_clear(desk, img, arm, "the histogram opened")
    check_empty_histogram_in_volts(img, desk.extents(window(desk, HISTOGRAM)), "the histogram opened")

    main = desk.extents(desk.main_window())
    desk.click(main[0] + main[2] // 2, main[1] - 8, repeat=2)
    desk.wait_for(lambda: desk.extents(desk.main_window())[2] >= SCREEN_W - 4, 20, "the window did not maximise")
    desk.settle(1.5)
    img = desk.screenshot("kivo_layout_maximised")
    box = desk.extents(window(desk, TIME_GRAPH))
    plot = plot_area(img, box, (0, 0, 0))
    check_handle_at_zero(img, box, plot, "maximised")
    check_scale_texts_apart(img, plot, "maximised")
    check_slides_clear(desk, img, arm, "maximised")


from accessibility import accessibility, pkivo_accessibility  # noqa: E402 (it uses the helpers above)
# Run as a script this module is __main__: the tests kept in modules of
# their own import its helpers from it under its name.
sys.modules.setdefault("realwin", sys.modules[__name__])
from small_sizes import small_sizes  # noqa: E402

TESTS = {f.__name__: f for f in (maximise, docking, formula, run_buttons, time_zoom, spectrum_floor, layout,
                                 accessibility, pkivo_accessibility, small_sizes)}

if __name__ == "__main__":
    sys.exit(run(TESTS))
