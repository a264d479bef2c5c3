#include "ui_qt/run_program.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "ui/headless.h"
#include "ui/operator_script.h"
#include "ui/quit_signals.h"
#include "ui_qt/qt_backend.h"

namespace ui::qt {

namespace {

int runHeadless(const char* program, const char* prefix, const std::function<int()>& body,
                const std::function<void()>& after) {
  headless::Operator op;
  op.onFailure([program](const std::string& what) { std::fprintf(stderr, "%s: %s\n", program, what.c_str()); });
  if (const char* pictures = std::getenv("KIVO_PICTURES"); pictures && *pictures) {
    std::unique_ptr<Backend> view = makeView();
    if (!view) {
      std::fprintf(stderr, "%s: no display for the pictures of the windows\n", program);
      return 2;
    }
    const std::filesystem::path dir = pictures;
    // The folder is made as asked, with its parents; a run whose pictures
    // could not be kept says so before it starts.
    std::error_code made;
    std::filesystem::create_directories(dir, made);
    if (made) {
      std::fprintf(stderr, "%s: cannot make the folder for the pictures of the windows %s: %s\n", program,
                   dir.string().c_str(), made.message().c_str());
      return 2;
    }
    op.setView(std::move(view));
    const std::string p = prefix;
    op.onIdle([dir, p] { keepShownPanels(dir, p); });
  }
  if (const char* script = std::getenv("KIVO_OPERATOR_SCRIPT"); script && *script) {
    std::string error;
    if (!headless::loadOperatorScript(op, script, &error)) {
      std::fprintf(stderr, "%s: operator script %s: %s\n", program, script, error.c_str());
      return 3;
    }
  }
  const int rc = body();
  // The last picture of each window, taken while it was shown.
  writeKeptPanels();
  bool scriptFailed = !op.failures().empty();
  // A quit signal ends the run before its script: what the script had left
  // is said, and is no failure of it.
  const bool signalled = quitSignalled();
  if (op.pendingPopups() > 0) {
    std::fprintf(stderr, "%s: %zu expected popups never came\n", program, op.pendingPopups());
    scriptFailed = scriptFailed || !signalled;
  }
  if (op.pendingActions() > 0) {
    std::fprintf(stderr, "%s: %zu scripted actions never ran\n", program, op.pendingActions());
    scriptFailed = scriptFailed || !signalled;
  }
  if (const char* path = std::getenv("KIVO_TRANSCRIPT"); path && *path) {
    std::ofstream out(path, std::ios::binary);
    for (const auto& line : op.transcript()) out << line << '\n';
    if (signalled) out << "quit signal\n";
  }
  if (after) after();
  return scriptFailed ? 3 : rc;
}

}  // namespace

int runProgram(const char* program, const char* picturePrefix, const std::function<int()>& body,
               const std::function<void()>& after) {
  const char* mode = std::getenv("KIVO_UI");
  if (mode && std::string(mode) == "headless") return runHeadless(program, picturePrefix, body, after);
  if (!install()) {
    std::fprintf(stderr, "%s: no display for the windows (set DISPLAY, or run under xvfb-run)\n", program);
    return 2;
  }
  const int rc = body();
  if (after) after();
  return rc;
}

}  // namespace ui::qt
