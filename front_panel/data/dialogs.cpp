/*
 * Turns printf-style arguments into text and shows it through the UI layer's popups. Questions map
 * the popup's result to 0 (accepted) or 1. Time questions build their value texts with substitute,
 * so numbers are never read as formats. errMsg names the popup after the device row whose session
 * matches and appends the driver's text for the instance's drvStatus.
 */
#include "data/dialogs.h"

#include <cstdarg>
#include <cstdio>

#include "drivers/driver_text.h"
#include "drivers/kivodrv.h"
#include "ui/ui.h"

namespace {

constexpr const char* kTitle = "КИВО";

// Measures first on a copy, since a va_list can be walked only once. A failed or empty format
// gives an empty string. The buffer has room for vsnprintf's terminating null, which resize then
// drops.
std::string vformat(const char* format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (n <= 0) return {};
  std::string text(std::size_t(n) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, args);
  text.resize(std::size_t(n));
  return text;
}

bool english(const Globals* g) { return g && g->language != 0; }

// The popups' title in the instance's language.
const char* titleFor(const Globals* g) { return english(g) ? "KIVO" : kTitle; }

int ask(Globals* g, const std::string& text) {
  const bool en = english(g);
  // Button 1 is the first answer, so only a result of 1 counts as accepted.
  const int r = ui::genericMessagePopup(titleFor(g), text, en ? "OK" : "Да", en ? "Cancel" : "Нет", "", 1, 1, 2);
  // A popup that could not be shown counts as declined.
  return r == 1 ? 0 : 1;
}

// Value texts of the three kinds: first and second value.
const char* const kTimeTexts[3][2] = {
    {"время измерения: %s c", "период дискретизации: %s c"},
    {"диапазон спектра: %s Гц", "период дискретизации: %s Гц"},
    {"количество отрезков гистограммы: %s Гц", ""},
};
const char* const kTimeTextsEn[3][2] = {
    {"measurement time: %s s", "sampling period: %s s"},
    {"spectrum range: %s Hz", "sampling period: %s Hz"},
    {"number of histogram intervals: %s Hz", ""},
};

// text with each "%s" in turn replaced by the next of the given texts; the
// texts are inserted as they are, never read as formats.
std::string substitute(std::string_view format, std::initializer_list<std::string_view> texts) {
  std::string out;
  auto next = texts.begin();
  // A "%s" met after the texts run out stays as it is: "%s, %s" with the one text "5" gives "5,
  // %s".
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's' && next != texts.end()) {
      out += *next++;
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}

}  // namespace

int MessageforOperatorOK(Globals* g, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = vformat(format, args);
  va_end(args);
  return ui::messagePopup(IsInstance(g) ? titleFor(g) : kTitle, text);
}

int MessageforOperator(Globals* g, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = vformat(format, args);
  va_end(args);
  return ask(g, text);
}

std::string MessageTimeText(int kind, int which, double value) {
  // Out-of-range kind or which gives an empty text instead of indexing past the tables.
  if (kind < 0 || kind > 2 || which < 0 || which > 1) return {};
  return substitute(kTimeTexts[kind][which], {strFormat(2, &value, 3)});
}

int MessageforOperatorTime(Globals* g, int kind, const char* format, double first, double second) {
  std::string a = MessageTimeText(kind, 0, first), b = MessageTimeText(kind, 1, second);
  // a is empty only for an invalid kind, since every first text is non-empty; the check keeps kind
  // inside the English table.
  if (english(g) && !a.empty()) {
    a = substitute(kTimeTextsEn[kind][0], {strFormat(2, &first, 3)});
    b = substitute(kTimeTextsEn[kind][1], {strFormat(2, &second, 3)});
  }
  return ask(g, substitute(format ? format : "", {a, b}));
}

void errMsg(Globals* g, uint32_t session, const char* text) {
  ViSession s = VI_NULL;
  std::string title = kTitle;
  // At most the five rows the table holds are searched; with no match s stays VI_NULL and the
  // title stays "КИВО".
  if (IsInstance(g))
    for (int i = 0; i < g->devCount && i < 5; ++i)
      if (g->devices[i].session == session) {
        s = session;
        title = g->devices[i].name;
        break;
      }
  const std::string message = DriverText(s, IsInstance(g) ? ViStatus(g->drvStatus) : VI_SUCCESS);
  ui::genericMessagePopup(title, std::string(text ? text : "") + "   " + message, "OK", "", "", 1, 1, 0);
}

std::string DriverText(uint32_t session, int32_t status) {
  // Zero-filled, so a buffer the driver leaves unwritten reads as an empty text.
  ViChar message[KIVODRV_TEXT_SIZE] = {};
  const ViStatus asked = kivodrv_error_message(session, status, message);
  return drivers::statusText(asked, message, sizeof message, status);
}
