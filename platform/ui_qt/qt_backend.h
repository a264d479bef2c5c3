// The Qt 6 Widgets backend of the user-interface model: renders panels,
// controls, menu bars and popups as real windows and hands the operator's
// clicks, edits and menu picks back to the model as the same events the
// headless driver produces.
//
// The model stays the source of truth: widgets are made, changed and
// destroyed from its change notices, input the model would refuse (a dimmed,
// hidden or indicator control, a panel behind a modal popup) is dropped and
// the widget put back, and the model's own loops drive Qt (exec() is never
// called).  All functions belong to the thread that owns the user interface.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "ui/model.h"

class QAction;
class QWidget;

namespace ui::qt {

// Makes the QApplication when the process has none yet (its font DejaVu Sans
// 9 pt, so that Cyrillic text renders) and installs the Qt backend with
// ui::setBackend; panels already in the model get their widgets.  False when
// the process already has an application object that cannot show widgets.
bool install();
// The same widgets as a view only, for another backend to feed with the
// model's change notices (the headless operator, to picture a scripted run):
// it never answers popups.  nullptr when Qt cannot show widgets.
std::unique_ptr<ui::Backend> makeView();

// The widget showing a panel (its window for a top-level panel), or nullptr
// when the Qt backend is not installed or the panel has no widget.
QWidget* widgetForPanel(int panel);
// The widget showing a control (its label, where it has one, is a separate
// QLabel beside it), or nullptr (timers, unknown controls).
QWidget* widgetForControl(int panel, int ctrl);
// The action of a menu bar entry: an item, the menu action of a menu, or the
// command action of a menu without entries; nullptr when there is none.
QAction* actionForMenuItem(int menuBar, int item);
// Writes the picture of a panel (its client area with the menu bar; a child
// panel with its frame and title strip) as PNG.
bool grabPanel(int panel, const std::filesystem::path& png);
// Writes the picture of a window (a popup, say) with a title strip above it
// as a window system shows one; offscreen nobody draws it otherwise.
bool grabWindow(QWidget* window, const std::filesystem::path& png);
// Writes a picture of every window shown now, named <prefix><constant>.png
// (a panel with tab pages adds _<constant of the active page>, one with
// child panels shown over it with title bars _<constant of each>); a
// constant that several live windows share adds each one's number among
// them, from 0 in the order they were loaded (GP0, GP1, GP2; CLC2-0 after
// a constant that ends in a digit).  Toolbar strips, the boxes laid over
// their items and child panels with no controls of their own (hosts of
// strips, containers of windows) are pieces of a window, not windows.  An
// older picture of the same name is replaced.  Returns how many were
// written.
int grabShownPanels(const std::filesystem::path& dir, const std::string& prefix);
// The same pictures kept in memory (the last one of each name) rather than
// written, and written all at once: a run that pictures its windows each
// time it waits for the operator encodes each file once.  Each returns how
// many pictures it kept or wrote.
int keepShownPanels(const std::filesystem::path& dir, const std::string& prefix);
int writeKeptPanels();

}  // namespace ui::qt
