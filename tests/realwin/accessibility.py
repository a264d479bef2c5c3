"""The windows of the front panel and of P_kivo as assistive technology
reads them: every control an operator can reach is named by what a person
reads on or beside it, never by a constant of a panel resource nor spelled
out letter by letter, no two controls of one window share a name, and a
meter offers no action; the switches, slides, pull-down lists, rings and
position handles are worked through the accessibility bus alone, as a
screen reader works them, and their choices read back."""
import os
import re

from desk import Failure, check

# Roles of what an operator works or reads; a filler, frame or table cell
# is structure (a panel, a group's frame, a part of a table) and may go
# unnamed, but never under a constant's name.
CONTROL_ROLES = {"push button", "toggle button", "check box", "radio button", "spin button", "combo box", "slider",
                 "progress bar", "text", "list", "list box", "tree", "tree table", "table", "page tab",
                 "scroll bar", "dial"}
# Parts of a window, not windows: toolbar strips and the number boxes laid
# over their items.
PART_NAMES = {"Подложка", "Параметр", "Backing", "Parameter"}
# A signal's name, which the operator reads on its tag and its buttons.
SIGNAL_NAME = re.compile(r"^[CMF][12]$")
SHOUTED = re.compile(r"^[A-Z0-9_]*[A-Z_][A-Z0-9_]*$")
# A text spaced out letter by letter for the eye ("С Т А Р Т").
SPACED = re.compile(r"^(\w ){2,}\w$")
# A signal's name written with a Cyrillic С or М.
CYRILLIC_SIGNAL = re.compile("^[\u0421\u041c][12]$")


def resource_constants():
    """The constants of the panel resources' panels and controls: the front
    panel's and P_kivo's."""
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "..", "..", "front_panel", "gp_uir.cpp"), encoding="utf-8") as f:
        source = f.read()
    found = set(re.findall(r'\{"([A-Za-z0-9_]+)", (?:Kind::\w+|kFrame)', source))
    found |= set(re.findall(r'b\.add\(\w+, "([A-Za-z0-9_]+)"', source))
    found |= set(re.findall(r'\{"([A-Za-z0-9_]+)", \d+\}', source))
    with open(os.path.join(here, "..", "..", "calibration_program", "P_kivo_uir.cpp"), encoding="utf-8") as f:
        source = f.read()
    found |= set(re.findall(r'\.constant = "([A-Za-z0-9_]+)"', source))
    found |= set(re.findall(r'(?:text|number|limited|code|result|colour|stepBox|page)\("([A-Za-z0-9_]+)"', source))
    return found


CONSTANTS = resource_constants()


def constant_like(name):
    if SIGNAL_NAME.match(name):
        return False
    return name in CONSTANTS or (SHOUTED.match(name) is not None and len(name) > 1 and not SIGNAL_NAME.match(name))


def audit(desk, root, where):
    """What is wrong with the names under root (a window, shown): a list of
    texts. No two controls of a window, its toolbars' items among them,
    share a name, whatever their roles: a person who hears a name finds
    one control by it."""
    import pyatspi
    problems = []
    names = {}  # (scope, name) -> the roles of the controls so named

    def walk(a, scope, parent_role="", parent_name=""):
        try:
            if a is not root and not a.getState().contains(pyatspi.STATE_SHOWING):
                return
            role, name = a.getRoleName(), a.name
            children = [a[i] for i in range(a.childCount)]
        except Exception:
            return
        if role in ("menu bar", "table column header", "table row header"):
            return
        if role == "table cell":
            # A row of a tree is read by its name; a table's cells may be
            # empty.
            if parent_role in ("tree", "tree table") and not name.strip():
                problems.append(f"{where}: an unnamed row of the tree {parent_name!r} (in {scope!r})")
            return
        if name and role != "label" and constant_like(name):
            problems.append(f"{where}: a {role} named by the constant {name!r} (in {scope!r})")
        if SPACED.match(name):
            problems.append(f"{where}: a {role} named letter by letter, {name!r} (in {scope!r})")
        if CYRILLIC_SIGNAL.match(name.strip()):
            problems.append(f"{where}: a {role} spells the signal {name!r} with a Cyrillic letter (in {scope!r})")
        if role == "progress bar":
            offered = actions(a)
            if offered:
                problems.append(f"{where}: the progress bar {name!r} offers {offered} (in {scope!r})")
        if role in CONTROL_ROLES:
            if not name.strip():
                problems.append(f"{where}: an unnamed {role} (in {scope!r})")
            else:
                names.setdefault((scope, name), []).append(role)
        if role == "filler" and name and name not in PART_NAMES and children:
            scope = name
        for c in children:
            if c is not None:
                walk(c, scope, role, name)

    walk(root, root.name)
    for (scope, name), roles in names.items():
        if len(roles) > 1:
            problems.append(f"{where}: {len(roles)} controls in {scope!r} are named {name!r} ({', '.join(roles)})")
    return problems


def top_windows(desk):
    """The program's shown top-level windows other than the host's."""
    app = desk.app()
    out = []
    for i in range(app.childCount if app is not None else 0):
        w = app[i]
        if w is not None and desk.showing(w) and not w.name.startswith("Хост"):
            out.append(w)
    return out


def audit_windows(desk, where, problems):
    desk.step(f"reading the names: {where}")
    for w in top_windows(desk):
        problems.extend(audit(desk, w, f"{where} / {w.name}"))


def actions(a):
    """The names of the actions an accessible offers."""
    try:
        action = a.queryAction()
    except Exception:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def do(desk, a, name):
    """Does the action of that name, which it must offer."""
    offered = actions(a)
    check(name in offered, f"{a.name!r} ({a.getRoleName()}) offers {offered}, no {name}")
    a.queryAction().doAction(offered.index(name))


def bus_pick(desk, button, entry):
    """Opens a pull-down through the bus by its button's press, finds the
    entry among the open menu's items and chooses it by their press: the
    menu closes."""
    desk.step(f"choosing {entry!r} from {button.name!r} through the bus")
    do(desk, button, "Press")

    def opened():
        for i in range(button.childCount):
            menu = button[i]
            if menu is not None and menu.getRoleName() in ("popup menu", "menu"):
                return menu
        return None
    menu = desk.wait_for(opened, 10, f"the pull-down of {button.name!r} is not on the bus while open")
    items = [menu[i] for i in range(menu.childCount)]
    names = [i.name for i in items if i is not None]
    check(entry in names, f"the pull-down of {button.name!r} holds {names}, not {entry!r}")
    do(desk, items[names.index(entry)], "Press")
    desk.wait_for(lambda: opened() is None, 10, f"the pull-down of {button.name!r} stayed open after the choice")


def bus_choose(desk, ring, entry):
    """Chooses a ring's entry through the bus, by the press of its item."""
    desk.step(f"choosing {entry!r} in {ring.name!r} through the bus")
    items = [ring[i] for i in range(ring.childCount)]
    names = [i.name for i in items if i is not None]
    check(entry in names, f"the ring {ring.name!r} offers the items {names}, not {entry!r}")
    do(desk, items[names.index(entry)], "Press")


def reads(desk, a, wanted, what):
    """Waits until the accessible tells the choice wanted by its name,
    description or value."""
    def told():
        try:
            texts = [a.name, a.description]
            try:
                texts.append(str(a.queryValue().currentValue))
            except Exception:
                pass
            return wanted in texts
        except Exception:
            return False
    desk.wait_for(told, 10, f"{what}: {a.name!r} does not read {wanted!r} (description {a.description!r})")


def checked(a):
    import pyatspi
    return a.getState().contains(pyatspi.STATE_CHECKED)


def work_cycle_switch(desk):
    """"ЦИКЛ." thrown through the bus: the switch turns, and the trigger
    toolbar's "Цикл" shows the continuous mode with it."""
    main = desk.main_window()
    switch = desk.find("ЦИКЛ.", "check box", root=main)
    toolbar = desk.find("Цикл", "check box", root=main)
    action = switch.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    check("Toggle" in names, f"\"ЦИКЛ.\" offers {names}, no Toggle")
    before = checked(switch)
    check(checked(toolbar) == before, "\"Цикл\" and \"ЦИКЛ.\" disagree at start")
    desk.step("throwing \"ЦИКЛ.\" through the bus")
    action.doAction(names.index("Toggle"))
    desk.wait_for(lambda: checked(switch) != before, 10, "\"ЦИКЛ.\" did not turn")
    desk.wait_for(lambda: checked(toolbar) != before, 10, "the toolbar's \"Цикл\" did not follow \"ЦИКЛ.\"")
    action.doAction(names.index("Toggle"))
    desk.wait_for(lambda: checked(switch) == before and checked(toolbar) == before, 10,
                  "\"ЦИКЛ.\" did not turn back")


def work_time_slide(desk):
    """The time slide set through the bus: the measuring time becomes its
    value, in the toolbar's box and on the slide as drawn."""
    main = desk.main_window()
    slide = desk.find("Время измерения", "slider", root=main)
    box = desk.find("Время измерения, с", "spin button", root=main)
    value = slide.queryValue()
    t0 = value.currentValue
    check(value.minimumValue <= t0 <= value.maximumValue,
          f"the slide's value {t0} lies outside its range [{value.minimumValue}, {value.maximumValue}]")
    x, y, w, h = desk.extents(slide)
    before = desk.screenshot()[y:y + h, x:x + w].copy()
    wanted = t0 * 4
    desk.step(f"setting the time slide to {wanted} through the bus")
    value.currentValue = wanted
    desk.wait_for(lambda: abs(slide.queryValue().currentValue - wanted) <= 1e-3 * wanted, 10,
                  f"the time slide did not take {wanted}: it holds {slide.queryValue().currentValue}")
    desk.wait_for(lambda: abs(box.queryValue().currentValue - wanted) <= 1e-3 * wanted, 10,
                  f"the measuring time box shows {box.queryValue().currentValue}, the slide was set to {wanted}")
    desk.settle(0.5)
    after = desk.screenshot()[y:y + h, x:x + w]
    check((before != after).any(), "the time slide looks the same after its value changed")


def work_channel_button(desk):
    """The first channel's button, pressed three times: the first press
    brings the channel onto the time graph and leaves the button out, the
    second opens the channel's parameter window and the button reads
    checked, the third closes it."""
    import realwin
    arm = desk.find(realwin.CONTROL_PANEL, "filler")
    channel = desk.find("1", "check box", root=arm)
    check(not checked(channel), "the channel button reads checked before its press")
    for press, on in ((1, False), (2, True), (3, False)):
        desk.step(f"pressing the channel button through the bus, {press}")
        channel.queryAction().doAction(0)
        desk.wait_for(lambda: checked(channel) == on, 10,
                      f"after press {press} the channel button does not read {'checked' if on else 'unchecked'}")
        if press == 1:
            # The channel's tag on the time graph.
            desk.find("C1", root=desk.main_window(), seconds=20)
        desk.settle(0.5)


def record(desk):
    """A record of the first channel, started through the bus: the channel's
    position handle shows on the time graph."""
    import realwin
    arm = desk.find(realwin.CONTROL_PANEL, "filler")
    tg = realwin.window(desk, realwin.TIME_GRAPH)
    if desk.first(tg, lambda a: a.name == "C1" and a.getRoleName() == "push button") is None:
        desk.act("1", "check box", root=arm)
        desk.find("C1", "push button", root=tg)
    desk.act("ПУСК", "push button", root=arm)
    desk.find("Положение C1", root=tg, seconds=30)
    desk.settle(1.0)


def work_handle(desk):
    """The first channel's position handle, a slider, set 40 pixels higher
    through the bus: it stands there (at its trace, which moved with it)."""
    import realwin
    tg = realwin.window(desk, realwin.TIME_GRAPH)
    handle = desk.find("Положение C1", "slider", root=tg)
    value = handle.queryValue()
    top = value.currentValue
    check(value.minimumValue <= top - 40 <= value.maximumValue,
          f"the handle's range [{value.minimumValue}, {value.maximumValue}] does not hold {top - 40}")
    desk.step(f"moving the handle from {top} to {top - 40} through the bus")
    value.currentValue = top - 40
    desk.wait_for(lambda: abs(handle.queryValue().currentValue - (top - 40)) <= 8, 10,
                  f"the handle stands at {handle.queryValue().currentValue}, it was set to {top - 40}")


def work_range(desk):
    """The channel's range chosen through the bus in its parameter window
    (opened by the channel button's press, before): "Выбор диапазона" reads
    the range before and after."""
    import realwin
    tg = realwin.window(desk, realwin.TIME_GRAPH)
    button = desk.find("Выбор диапазона", root=tg)
    ranges = ("0 дБм", "10 дБм")
    before = desk.wait_for(lambda: next((r for r in ranges if r in (button.name, button.description)), None), 10,
                           f"\"Выбор диапазона\" reads no range: {button.name!r}, {button.description!r}")
    other = ranges[1 - ranges.index(before)]
    bus_pick(desk, button, other)
    reads(desk, button, other, "the range chosen")
    bus_pick(desk, button, before)
    reads(desk, button, before, "the range chosen back")


def work_trigger_source(desk):
    """The trigger source ring: "Канал 1" chosen by its item's press, read
    back, and "Программа" again."""
    import realwin
    arm = desk.find(realwin.CONTROL_PANEL, "filler")
    ring = desk.find("Источник запуска", "combo box", root=arm)
    reads(desk, ring, "Программа", "the trigger source at start")
    bus_choose(desk, ring, "Канал 1")
    reads(desk, ring, "Канал 1", "the trigger source chosen")
    bus_choose(desk, ring, "Программа")
    reads(desk, ring, "Программа", "the trigger source chosen back")


WINDOW_FUNCTIONS = ("None", "Hanning", "Hamming", "BlackHarris", "ExactBlack", "Blackman", "FlatTop")


def work_window_function(desk, win):
    """The spectrum's window function chosen from its pull-down through the
    bus: its button reads the window chosen."""
    button = desk.wait_for(lambda: desk.first(win, lambda a: a.getRoleName() == "push button"
                                              and a.description in WINDOW_FUNCTIONS), 10,
                           "no button of the spectrum reads its window function")
    wanted = "Hanning" if button.description != "Hanning" else "Hamming"
    bus_pick(desk, button, wanted)
    reads(desk, button, wanted, "the window function chosen")


# The buttons of a window's toolbar that open a window of parameters in it
# (pressed again, they close it).
POPUPS = {"Измерение импульсов": ("Входные параметры поиска импульсов", "Дополнительные параметры измерения")}
# The entries of "Дополнительные функции", each the title of the window it
# opens, and what is worked in a window once it is open.
FUNCTIONS = ("Спектрограмма", "Гистограмма", "Измерение сигналов", "Измерение импульсов", "Генератор сигнала",
             "Опрос температуры", "Проверка", "Протокол проверки")
WORK_IN = {"Спектрограмма": work_window_function}


def accessibility(desk):
    import realwin
    problems = []
    audit_windows(desk, "at start", problems)
    for work in (work_cycle_switch, work_time_slide, work_channel_button, work_trigger_source):
        try:
            work(desk)
        except Failure as f:
            problems.append(f"{work.__name__}: {f}")
    # A record of the first channel, every window read again, and what it
    # brought worked.
    try:
        record(desk)
        audit_windows(desk, "after a record", problems)
    except Failure as f:
        problems.append(f"the record: {f}")
    try:
        work_handle(desk)
    except Failure as f:
        problems.append(f"work_handle: {f}")
    # The channel's parameter window, opened by its button, read and worked.
    arm = desk.find(realwin.CONTROL_PANEL, "filler")
    channel = desk.find("1", "check box", root=arm)
    channel.queryAction().doAction(0)
    try:
        desk.wait_for(lambda: checked(channel), 10, "the channel's parameter window did not open")
        audit_windows(desk, "with the channel's parameters", problems)
        work_range(desk)
    except Failure as f:
        problems.append(f"work_range: {f}")
    channel.queryAction().doAction(0)
    desk.wait_for(lambda: not checked(channel), 10, "the channel's parameter window did not close")
    tg = realwin.window(desk, realwin.TIME_GRAPH)
    # Each window of "Дополнительные функции" opened in turn through the
    # bus, read, and closed by its own close button.
    through_bus = True
    for title in FUNCTIONS:
        # Once the bus fails to open one, the others open by the keyboard.
        try:
            if not through_bus:
                raise Failure("")
            bus_pick(desk, desk.find("Дополнительные функции", root=tg), title)
        except Failure as f:
            if through_bus:
                problems.append(f"opening {title!r}: {f}")
            through_bus = False
            desk.key("Escape")
            desk.menu_pick("Дополнительные функции", FUNCTIONS.index(title) + 1, root=tg)
        win = desk.find(title, "filler", seconds=20)
        desk.step(f"reading the names: {title}")
        problems.extend(audit(desk, win, title))
        if title in WORK_IN:
            try:
                WORK_IN[title](desk, win)
            except Failure as f:
                problems.append(f"{WORK_IN[title].__name__}: {f}")
        # The pop-up windows of its toolbar.
        for button in POPUPS.get(title, ()):
            desk.act(button, "push button", root=win)
            desk.settle(1.0)
            desk.step(f"reading the names: {title}, {button}")
            problems.extend(audit(desk, win, f"{title}, {button}"))
            desk.act(button, "push button", root=win)
            desk.settle(0.5)
        close = desk.first(win, lambda a: a.name == "Закрыть окно")
        if close is None:
            problems.append(f"the window {title!r} has no \"Закрыть окно\"")
            break
        desk.click_at(close)
        desk.wait_for(lambda: not desk.showing(win), 20, f"the window {title!r} did not close")
        desk.settle(1.0)
    else:
        walk_signal_windows(desk, tg, problems)
    if problems:
        raise Failure(f"{len(problems)} faults:\n  " + "\n  ".join(problems))


def walk_signal_windows(desk, tg, problems):
    import realwin
    # A computed signal's parameter window, its form and its formula keypad.
    realwin.add_math_signal(desk)
    pq = realwin.parameter_window(desk, desk.find("Амплитуда, В", "spin button", root=tg))
    desk.step("reading the names: the signal's parameters")
    problems.extend(audit(desk, pq, "the signal's parameters"))
    desk.menu_pick("Синусоидальная форма", 4, root=pq)
    desk.find("pi", "push button", root=pq)
    desk.step("reading the names: the formula keypad")
    problems.extend(audit(desk, pq, "the formula keypad"))
    # The cursor binding window, and the whole main window once more.
    desk.act("Привязка курсоров к сигналу", root=tg)
    desk.find("Курсор 1", "tree", seconds=10)
    # The version window (Справка, Версия) beside it; both are read with the
    # whole main window once more.
    desk.menu_pick("Справка", 1)
    desk.wait_for(lambda: any(w.name.strip() == "Версии программы" for w in top_windows(desk)), 10,
                  "the version window did not open")
    audit_windows(desk, "with the cursor binding and the versions", problems)


# ---- P_kivo ----

def bus_menu_entry(desk, menu, entry):
    """Runs the entry of a menu of the main window's menu bar by its press."""
    main = desk.main_window()
    item = desk.find(menu, "menu item", root=main)
    desk.step(f"choosing {menu!r}, {entry!r} through the bus")
    entries = item[0] if item.childCount else None
    check(entries is not None, f"the menu {menu!r} has no entries on the bus")
    names = [entries[i].name for i in range(entries.childCount)]
    check(entry in names, f"the menu {menu!r} holds {names}, not {entry!r}")
    do(desk, entries[names.index(entry)], "Press")


def work_generator(desk, panel):
    """The calibration panel's generator mode chosen through the bus: the
    ring reads it back."""
    ring = desk.find("Режим генератора", "combo box", root=panel)
    reads(desk, ring, "ГНПТ", "the generator mode at start")
    bus_choose(desk, ring, "ГИПФ")
    reads(desk, ring, "ГИПФ", "the generator mode chosen")


def pkivo_accessibility(desk):
    """P_kivo's main window, its calibration panel page by page (the tabs
    pressed through the bus) with its generator in its second mode, and the
    windows of the versions and of the instruments, read by the same rules as
    the front panel's."""
    problems = []
    audit_windows(desk, "at start", problems)
    main = desk.main_window()
    desk.act("Калибровка", "menu item", root=main)
    panel = desk.find("Калибровка", "filler", root=main, seconds=20)
    tabs = desk.find_role(panel, "page tab list")
    for tab in [tabs[i] for i in range(tabs.childCount)]:
        if tab is None or tab.getRoleName() != "page tab":
            continue  # the strip's scroll arrows
        desk.step(f"turning to the page {tab.name!r} through the bus")
        do(desk, tab, "Press")
        desk.wait_for(lambda: desk.first(panel, lambda a: a.getRoleName() == "filler"
                                         and a.name.strip() == tab.name.strip()) is not None, 10,
                      f"the page {tab.name!r} did not show")
        desk.settle(0.5)
        audit_windows(desk, f"the calibration page {tab.name.strip()!r}", problems)
    try:
        work_generator(desk, panel)
        audit_windows(desk, "the generator in its second mode", problems)
    except Failure as f:
        problems.append(f"work_generator: {f}")
    for menu, entry, title in (("Справка", "О программе", "Версии"), ("Инструмент", "Выбор инструментов", "Конфигурация")):
        try:
            bus_menu_entry(desk, menu, entry)
            desk.wait_for(lambda: any(w.name.startswith(title) for w in top_windows(desk)), 10,
                          f"no window {title}... opened")
            desk.settle(0.5)
        except Failure as f:
            problems.append(f"{menu}, {entry}: {f}")
    audit_windows(desk, "with the versions and the instruments", problems)
    if problems:
        raise Failure(f"{len(problems)} faults:\n  " + "\n  ".join(problems))
