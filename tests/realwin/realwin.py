"""The front panel in its real windows, as the operator sees and drives it:
    realwin.py KIVO_HOST PICTURES_DIR TEST
where TEST is one of the functions in TESTS below. Pictures of what each
test checked are written to PICTURES_DIR.
"""
import sys

import numpy as np

from desk import SCREEN_H, SCREEN_W, Failure, check, run

TIME_GRAPH, SPECTRUM, HISTOGRAM = "Осциллограммa", "Спектрограмма", "Гистограмма"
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
    cols = np.where(part.mean(axis=0) > 0.5)[0]
    rows = np.where(part.mean(axis=1) > 0.5)[0]
    check(len(cols) > 20 and len(rows) > 20, f"no plot area in the window at {box}")
    return x + int(cols[0]), y + int(rows[0]), int(cols[-1] - cols[0] + 1), int(rows[-1] - rows[0] + 1)


def clip(box):
    x, y, w, h = box
    x0, y0 = max(0, x), max(0, y)
    return x0, y0, min(SCREEN_W, x + w) - x0, min(SCREEN_H, y + h) - y0


def empty_bands(img, box, background, inset=3):
    """Runs of rows and of columns inside box (less its frame) that are all
    background: (kind, start, length) of each wider than BAND."""
    x, y, w, h = clip(box)
    part = np.all(img[y + inset:y + h - inset, x + inset:x + w - inset] == np.array(background, dtype=np.uint8),
                  axis=2)
    found = []
    for kind, full, origin in (("rows", part.all(axis=1), y + inset), ("columns", part.all(axis=0), x + inset)):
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
    return {t: desk.extents(window(desk, t)) for t in titles}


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
    arm0 = desk.extents(desk.find("ARM"))
    img = desk.screenshot()
    time0 = desk.extents(window(desk, TIME_GRAPH))
    plot0 = plot_area(img, time0, (0, 0, 0))
    # A double click on the title bar: the window manager maximises.
    desk.click(main0[0] + main0[2] // 2, main0[1] - 8, repeat=2)
    desk.wait_for(lambda: desk.extents(desk.main_window())[2] >= SCREEN_W - 4, 20, "the window did not maximise")
    desk.settle(1.5)
    main1 = desk.extents(desk.main_window())
    img = desk.screenshot("kivo_window_maximised")
    arm1 = desk.extents(desk.find("ARM"))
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
    arm2 = desk.extents(desk.find("ARM"))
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
    before = check_windows_filled(desk, titles, "kivo_spectrum_beside_histogram")
    check(right(before[SPECTRUM]) <= before[HISTOGRAM][0], "the spectrum does not stand left of the histogram")
    # The border between the time graph and the spectrum window, dragged
    # down from the time graph's side and up from the spectrum's.
    border = (bottom(before[TIME_GRAPH]) + before[SPECTRUM][1]) // 2
    x = before[SPECTRUM][0] + before[SPECTRUM][2] // 2
    desk.drag(x, bottom(before[TIME_GRAPH]) - 3, x, bottom(before[TIME_GRAPH]) + 120)
    desk.settle(1.0)
    after = check_windows_filled(desk, titles, "kivo_border_dragged")
    check(abs(bottom(after[TIME_GRAPH]) - (bottom(before[TIME_GRAPH]) + 120)) <= 4,
          f"the time graph's bottom edge is at {bottom(after[TIME_GRAPH])}, dragged to "
          f"{bottom(before[TIME_GRAPH]) + 120}")
    check(abs(after[SPECTRUM][1] - (before[SPECTRUM][1] + 120)) <= 4 and
          after[HISTOGRAM][1] == after[SPECTRUM][1] and after[HISTOGRAM][3] == after[SPECTRUM][3],
          f"the function windows did not follow the border: {after}")
    del border


TESTS = {f.__name__: f for f in (maximise, docking)}

if __name__ == "__main__":
    sys.exit(run(TESTS))
