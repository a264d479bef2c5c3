"""The front panel's windows as assistive technology reads them: every
control an operator can reach is named by what a person reads on or beside
it, never by a constant of the panel resource, and no two controls of one
window share a name; the switches and slides the view paints itself are
worked through the accessibility bus as a screen reader works them."""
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


def resource_constants():
    """The constants of the panel resource's panels and controls."""
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "..", "..", "front_panel", "gp_uir.cpp"), encoding="utf-8") as f:
        source = f.read()
    found = set(re.findall(r'\{"([A-Za-z0-9_]+)", (?:Kind::\w+|kFrame)', source))
    found |= set(re.findall(r'b\.add\(\w+, "([A-Za-z0-9_]+)"', source))
    found |= set(re.findall(r'\{"([A-Za-z0-9_]+)", \d+\}', source))
    return found


CONSTANTS = resource_constants()


def constant_like(name):
    return name in CONSTANTS or (SHOUTED.match(name) is not None and len(name) > 1 and not SIGNAL_NAME.match(name))


def audit(desk, root, where):
    """What is wrong with the names under root (a window, shown): a list of
    texts. No two controls of a window, its toolbars' items among them,
    share a name, whatever their roles: a person who hears a name finds
    one control by it."""
    import pyatspi
    problems = []
    names = {}  # (scope, name) -> the roles of the controls so named

    def walk(a, scope):
        try:
            if a is not root and not a.getState().contains(pyatspi.STATE_SHOWING):
                return
            role, name = a.getRoleName(), a.name
            children = [a[i] for i in range(a.childCount)]
        except Exception:
            return
        if role in ("menu bar", "table cell", "table column header", "table row header"):
            return
        if name and constant_like(name):
            problems.append(f"{where}: a {role} named by the constant {name!r} (in {scope!r})")
        if role in CONTROL_ROLES:
            if not name.strip():
                problems.append(f"{where}: an unnamed {role} (in {scope!r})")
            else:
                names.setdefault((scope, name), []).append(role)
        if role == "filler" and name and name not in PART_NAMES and children:
            scope = name
        for c in children:
            if c is not None:
                walk(c, scope)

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


# The buttons of a window's toolbar that open a window of parameters in it
# (pressed again, they close it).
POPUPS = {"Измерение импульсов": ("Входные параметры поиска импульсов", "Дополнительные параметры измерения")}


def accessibility(desk):
    import realwin
    problems = []
    audit_windows(desk, "at start", problems)
    for work in (work_cycle_switch, work_time_slide, work_channel_button):
        try:
            work(desk)
        except Failure as f:
            problems.append(f"{work.__name__}: {f}")
    tg = realwin.window(desk, realwin.TIME_GRAPH)
    # Each window of "Дополнительные функции" opened in turn, read, and
    # closed by its own close button through the bus.
    for entry, title in enumerate(("Спектрограмма", "Гистограмма", "Измерение сигналов", "Измерение импульсов",
                                   "Генератор сигнала", "Опрос температуры", "Проверка", "Протокол проверки"),
                                  start=1):
        desk.menu_pick("Дополнительные функции", entry, root=tg)
        win = desk.find(title, "filler", seconds=20)
        desk.step(f"reading the names: {title}")
        problems.extend(audit(desk, win, title))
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
