// Operator scripts: a text file that tells the headless operator what popups
// to expect and what to do, so a whole program can be run without a person.
//
//   # a comment; blank lines are skipped
//   expect message <text>            a message popup whose text contains <text>
//   expect yes <text>                a question, answered with its first button
//   expect no <text>                 ... with its second button
//   expect button <n> <text>         ... with button n
//                                    (these four may end in "=> <action>": what
//                                    the person does on answering, at once)
//   expect prompt <text> => <typed>  a typed-text prompt ("=> cancel" cancels)
//   expect file <title> => <path>    file selection ("=> cancel" cancels)
//   expect failure <text>            the next popup fails to show
//   press <PANEL> <CONTROL>          the operator's actions, in order; each runs
//   edit <PANEL> <CONTROL> <value>   when the program next waits for the operator
//                                    ("<file" as the value: what the file holds then)
//   choose <PANEL> <CONTROL> <index>
//   click <PANEL> <CONTROL>          a left click in the middle of the control (a
//                                    knob): EVENT_LEFT_CLICK, EVENT_LEFT_CLICK_UP
//   tick <PANEL> <CONTROL> <item> on|off
//   menu <MENUBAR> <ITEM>           also an item of a pull-down (a menu bar on no
//                                    panel) while the control that opens it takes input;
//                                    an item the program made at run time (it has no
//                                    constant) is named by its label or by the
//                                    label's part before its first colon
//   tool <PANEL> <tooltip>           presses the first shown, enabled toolbar item of
//                                    the window (its strips, however deep) with that
//                                    tool tip ("\n" for a line break); a toggle item
//                                    turns over
//   tool <PANEL> <tooltip> => <text> the first such item that takes text: the box
//                                    laid over it (a panel shown over the item's
//                                    middle, or a later control there) or the item
//                                    itself as a field gets the text (value changed,
//                                    then commit; a number box the number, a ring
//                                    the item of that label); else an item with a
//                                    pull-down has its entry of that label (or the
//                                    label's part before its first colon) picked.
//                                    Labels are compared without blanks around them;
//                                    the box decides whether the item can be worked
//   close <PANEL>
//   resize <PANEL> <top> <left> <height> <width>
//                                    the operator drags a border of the panel to
//                                    that geometry (EVENT_PANEL_SIZE follows)
//   move <PANEL> <top> <left>        the operator moves the panel by its title bar
//                                    (EVENT_PANEL_MOVE follows)
//   graph press <PANEL> <CONTROL> <x> <y>
//                                    the mouse button pressed on a graph at axis
//                                    coordinates x, y (cursor 1 goes there)
//   graph move <PANEL> <CONTROL> <x> <y>
//                                    the pointer moved while the button is held
//   graph release <PANEL> <CONTROL>  the button released
//   key <PANEL> <CONTROL> <code>     a key typed into the control: left, right, up,
//                                    down, or a key code of ui.h (decimal or 0x
//                                    hexadecimal); the arrow keys step a knob, slide,
//                                    selector or numeric, and move a graph's active
//                                    cursor
//   mouse <PANEL> <GRAPH> <way> <x> <y> [ctrl] [shift]
//                                    the mouse on a graph at (x, y), pixels of its
//                                    plot area from its top-left corner or "N%" of
//                                    its width and height, the keys held; way is
//                                    left or right (a click: the button reads down
//                                    until the program has processed events once,
//                                    then up), leftdouble or rightdouble (the
//                                    second click of a double click), move (no
//                                    button held), press (the left button goes
//                                    down and stays down), drag (the pointer moves
//                                    while it is held), release (it comes up).
//                                    While it is held, the actions that follow fire
//                                    as the program polls the mouse, one each time
//                                    it has read the mouse state since the last
//                                    such action (a program that never reads it
//                                    gets them anyway, one per round of events,
//                                    after a while); a script that runs out of
//                                    actions while it is held fails
//   arrow <PANEL> <CONTROL> up|down [<n>]
//                                    n clicks (1 unless given) on a numeric's up or
//                                    down arrow: EVENT_LEFT_CLICK, EVENT_LEFT_CLICK_UP
//                                    with the stepped value in the box, then
//                                    EVENT_VAL_CHANGED and EVENT_COMMIT
//   drag <PANEL> <SPLITTER> <fromX> <fromY> <toX> <toY>
//                                    the mouse button goes down on the splitter at
//                                    (fromX, fromY) and comes up at (toX, toY),
//                                    pixels of the panel's client area: EVENT_DRAG,
//                                    then EVENT_DROP and EVENT_DROPPED, the pointer
//                                    where it is at each
//   write <file> <text>              writes the file whole (a person's hands on a
//                                    simulated bench)
//   check <PANEL> <CONTROL> = <text>         the control's value reads <text>
//   check <PANEL> <CONTROL> #<n> = <text>    item n of a list reads <text>
//                                    ("\t" and "\n" stand for a tab and a line break)
//   check <PANEL> <CONTROL> contains <text>  the control's value contains <text> (a
//                                    text box's lines joined by line breaks)
//   check <PANEL> :<attr> = <text>   a panel's title, shown (1 on screen, else 0),
//                                    top, left, height or width
//   check <PANEL> <CONTROL> :<attr> = <text>
//                                    a control's label, dimmed, visible, color,
//                                    textcolor, labelcolor, oncolor or offcolor
//                                    (0xRRGGBB), digdisp (its digital display, 0 or
//                                    1), top, left, width or height
//   check <PANEL> <GRAPH> xrange = <min> <max>
//                                    the graph's X axis runs from min to max, each
//                                    as printed with "%g"
//   check <PANEL> <GRAPH> traces = <n>
//                                    the graph shows n traces (waveforms and point
//                                    series; texts, lines and marks do not count)
//   check <PANEL> <GRAPH> annotation <n> contains <text>
//                                    the caption of annotation n (from 1, in the
//                                    order made) contains the text
//   check <PANEL> <TABLE> cell <column> <row> contains <text>
//   check <PANEL> <TABLE> cell <column> <row> = <text>
//                                    the table's cell (from 1) reads a text that
//                                    contains <text>, or reads exactly <text> (""
//                                    too); a number reads as "%g"
//   check tool <PANEL> <tooltip> = hidden|dimmed|shown|on|off
//                                    the first toolbar item of the window with that
//                                    tip; a toggle that is shown reads on or off
//                                    ("shown" takes either)
//   check tool <PANEL> <tooltip> => <text>
//                                    what the shown items with that tip show: the
//                                    box laid over one (a number as "%g", a ring its
//                                    item's label), else a field's value, else a text
//                                    button's text
//   check menu <MENUBAR> <ITEM> :checked = 0|1   the item's check mark
//   check active <PANEL> <CONTROL>           the control has the panel's keyboard
//                                    (the program made it active, or the operator
//                                    last worked it)
//   after <n> <action>               an action that fires inside event processing
//                                    after n more rounds (a stop while a run goes on)
//   sleep <seconds>                  the person waits that long on the wall clock
//                                    before the next action; the program runs on
//   when appears <file> <action>     an action that fires inside event processing
//                                    as soon as the file is there; a further such
//                                    line on that file waits until it has been
//                                    gone and come back (a new reading)
//
// Panels, controls, menu bars and items are named by their resource
// constants.  One that exists more than once is named by its constant, a
// colon and its number in the order made, from 1: <PANEL>:<n> is the n-th
// live panel loaded from that constant (also written <PANEL>@<n>),
// <MENUBAR>:<n> (or @<n>) the n-th live menu bar loaded from that constant,
// and <CONTROL>:<n> the n-th control of the panel with that constant, in
// the order the controls were made (a copy made at run time keeps the
// constant of the control it copies: "press ARM CH:2" presses the second
// copy of CH on ARM).  A plain panel name is the first shown panel of that
// constant, a plain control name the panel's first control of that
// constant.  Expectations and actions keep their own order.  Texts are
// UTF-8.
#pragma once

#include <filesystem>
#include <string>

#include "ui/headless.h"

namespace ui::headless {

// Reads a script into the operator.  On a bad line returns false with the
// line number and the reason in *error, and the script is not used.
bool loadOperatorScript(Operator& op, const std::filesystem::path& file, std::string* error);
bool loadOperatorScriptText(Operator& op, const std::string& text, std::string* error);

}  // namespace ui::headless
