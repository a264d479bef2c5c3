// The headless backend and its operator driver, for tests.
//
// The operator presses, edits, ticks, picks menu items and closes panels as a
// person would: an action on something the person could not reach (a dimmed,
// hidden or indicator control, a panel behind a modal popup) is refused.
// Popups are answered from a script of expected popups; one nobody expected,
// or one that does not match, is a failure.  Actions can be scripted to fire
// inside event processing, which is how a stop press arrives while a long
// operation runs.  A transcript records popups and panel shows and hides.
#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/model.h"

namespace ui::headless {

class Operator {
 public:
  // Installs the headless backend on an empty model.
  Operator();
  // Empties the model and removes the backend.
  ~Operator();
  Operator(const Operator&) = delete;
  Operator& operator=(const Operator&) = delete;

  // ---- direct actions: dispatched at once (nested inside a callback) ----
  bool press(int panel, int ctrl);                     // commit
  bool edit(int panel, int ctrl, const Value& value);  // value changed, then commit
  bool choose(int panel, int ctrl, int index);         // ring, list, tree or tab page by index
  bool tick(int panel, int ctrl, int item, bool on);   // a tree item's check box
  bool pickMenu(int menuBar, int item);
  bool closePanel(int panel);                          // the window's close box
  // A border drag: the panel's proposed geometry (a drag of its left or top
  // edge moves that edge); EVENT_PANEL_SIZE follows.
  bool resize(int panel, int top, int left, int height, int width);
  // A move by the title bar; EVENT_PANEL_MOVE follows.
  bool move(int panel, int top, int left);
  // The mouse on a graph, at axis coordinates: the button pressed there,
  // the pointer moved while it is held, the button released.
  bool graphPress(int panel, int ctrl, double x, double y);
  bool graphMove(int panel, int ctrl, double x, double y);
  bool graphRelease(int panel, int ctrl);
  // The mouse on a graph at (x, y), pixels of its plot area, with the keys
  // held (VAL_MENUKEY_MODIFIER, VAL_SHIFT_MODIFIER):
  //   Left, Right   a click: the button down, its click event to the
  //                 callback, the button up once the program has processed
  //                 events once (or the callback returned)
  //   LeftDouble, RightDouble   the second click of a double click, the same way
  //   Move          the pointer moved, no button held
  //   Press         the left button goes down and stays down
  //   Drag          the pointer moved while it is held
  //   Release       the left button comes up
  // While a button stays down, each time the program processes events (a
  // callback polling the mouse in a loop) after it has read the mouse
  // state since the last such action counts as waiting for the operator:
  // the script's next action fires there, one per look at the mouse.
  enum class Mouse { Left, Right, LeftDouble, RightDouble, Move, Press, Drag, Release };
  bool mouse(int panel, int ctrl, Mouse what, double x, double y, int modifiers = 0);
  // A key typed into a control (ui.h key codes); the control takes the
  // keyboard first. A key its callback leaves steps a knob, slide,
  // selector or numeric (operatorStepKey, model.h).
  bool key(int panel, int ctrl, int code);
  // A left click in the middle of a control (a knob, say): it takes the
  // keyboard, EVENT_LEFT_CLICK and EVENT_LEFT_CLICK_UP follow (model.h).
  bool click(int panel, int ctrl);
  // A click on an increment arrow of a numeric: steps > 0 the up arrow
  // that many times, < 0 the down one; each click is one
  // operatorArrowClick (model.h). A box that shows no arrows is refused.
  bool arrow(int panel, int ctrl, int steps = 1);
  // A knob or slide turned with the mouse: pressed, moved through the
  // values in turn (the pointer's way along the scale), released
  // (operatorSlidePress ... operatorSlideRelease, model.h).
  bool turn(int panel, int ctrl, const std::vector<double>& through);
  // A splitter dragged with the mouse, from where the button goes down (on
  // the splitter) to where it comes up, in pixels of the panel's client
  // area: EVENT_DRAG, then EVENT_DROP and EVENT_DROPPED (model.h).
  bool drag(int panel, int ctrl, int fromX, int fromY, int toX, int toY);
  // Names: a panel by its resource constant (the first shown panel of that
  // constant wins, else the first one loaded), or "NAME:n" (also "NAME@n"),
  // the n-th live panel loaded from NAME, from 1; a control by its constant
  // (the first of the panel's controls with it), or "CONST:n", the n-th
  // control of the panel with that constant in the order they were made
  // (copies keep the constant of the control they copy). UI_ERR_PANEL or
  // UI_ERR_CONTROL when there is none.
  int panel(const std::string& name) const;
  int ctrl(int panel, const std::string& name) const;
  bool press(const std::string& panel, const std::string& ctrl);

  // ---- popups ----
  // A message popup; answered is what the person does on reading it
  // (unplugging the cables it asks to unplug), before the program goes on.
  void expectMessage(std::string textContains, std::string titleContains = "", std::function<void()> answered = {});
  // A popup with buttons (a question): answered with the button's number.
  void expectQuestion(std::string textContains, int button, std::string titleContains = "",
                      std::function<void()> answered = {});
  void expectYes(std::string textContains) { expectQuestion(std::move(textContains), 1); }
  void expectNo(std::string textContains) { expectQuestion(std::move(textContains), 2); }
  // A popup with buttons answered from the keyboard: Enter presses its
  // enter button, Escape its escape button. A popup without that button
  // cannot be answered so: a failure of the script.
  void expectEnter(std::string textContains, std::string titleContains = "", std::function<void()> answered = {});
  void expectEscape(std::string textContains, std::string titleContains = "", std::function<void()> answered = {});
  // A typed-text prompt: the text typed, or nullopt to cancel.
  void expectPrompt(std::string messageContains, std::optional<std::string> typed);
  // File selection: the chosen path, or nullopt to cancel.
  void expectFile(std::string titleContains, std::optional<std::filesystem::path> chosen);
  // The next popup fails to show.
  void expectPopupFailure(std::string textContains);
  std::size_t pendingPopups() const { return popups_.size(); }

  // ---- scripted actions, fired one at a time, in order ----
  // After n further calls of processSystemEvents (an idle run loop counts too).
  void afterCalls(long n, std::function<void()> action);
  // As soon as the condition holds when events are processed.
  void when(std::function<bool()> condition, std::function<void()> action);
  // When the program next waits for the operator: its run loop has nothing
  // left to do.  This is how a person works through a sequence of actions.
  void then(std::function<void()> action);
  // The person waits the seconds (on the wall clock, from the time the
  // program first waits for the operator with this next) before going on;
  // the program's loop keeps running meanwhile.
  void pause(double seconds);
  std::size_t pendingActions() const { return actions_.size(); }

  // ---- what happened ----
  const std::vector<std::string>& transcript() const { return transcript_; }
  void clearTranscript() { transcript_.clear(); }
  const std::vector<std::string>& failures() const { return failures_; }
  // Called with each failure as well (tests report it to their framework).
  void onFailure(std::function<void(const std::string&)> handler) { onFailure_ = std::move(handler); }
  // Called after every popup the operator answered, with the answer: what a
  // person does on answering (plugging the cables a question asks for) can
  // be modelled here.
  void onAnswer(std::function<void(const PopupRequest&, const PopupReply&)> hook) { onAnswer_ = std::move(hook); }
  // A second backend that shows what the model holds (real widgets, for
  // pictures of a scripted run): it gets every change notice and its window
  // system's turn; popups stay the operator's.  Set it on an empty model.
  void setView(std::unique_ptr<Backend> view);
  // Called each time the run loop waits for the operator, before the next
  // scripted action: the windows then show what the program has finished.
  void onIdle(std::function<void()> hook) { onIdle_ = std::move(hook); }
  // Reports a failure found by whoever drives the operator (a script).
  void reportFailure(const std::string& what) { fail(what); }
  // Refusals of direct actions, with the reason, for test messages.
  const std::string& lastRefusal() const { return lastRefusal_; }

 private:
  friend class HeadlessBackend;
  // How a question is answered: a button by its number, or a key.
  enum class Key { None, Enter, Escape };
  struct Expected {
    PopupRequest::Type type;
    std::string titleContains, textContains;
    int result = 0;
    std::string text;
    std::filesystem::path path;
    std::function<void()> answered;
    Key key = Key::None;
  };
  struct Action {
    long calls = 0;
    bool idleOnly = false;
    std::function<bool()> condition;
    std::function<void()> run;
    long seen = 0;
    bool timed = false;  // a pause: not yet over at idle is waiting, not a failure
  };

  void fail(const std::string& what);
  void record(std::string line) { transcript_.push_back(std::move(line)); }
  bool refuse(const std::string& what, const std::string& why);
  PopupReply answer(const PopupRequest& request);
  PopupReply respond(const PopupRequest& request);
  bool fireReady(bool idle, bool timersPending);
  std::string name(int panel) const;

  std::deque<Expected> popups_;
  std::deque<Action> actions_;
  std::vector<std::string> transcript_;
  std::vector<std::string> failures_;
  std::function<void(const std::string&)> onFailure_;
  std::function<void(const PopupRequest&, const PopupReply&)> onAnswer_;
  std::function<void()> onIdle_;
  std::unique_ptr<Backend> view_;
  std::string lastRefusal_;
  // Firing an action for a held mouse button: that action's own event
  // processing fires none of the kind.
  bool heldFiring_ = false;
  long heldRounds_ = 0;
};

}  // namespace ui::headless
