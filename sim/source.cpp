/*
 * Parses and prints the text form of a bench signal source, and gives its voltage at a moment of
 * the stand clock. readSource splits the text with fields, matches the lowercased first field
 * against kForms, converts the rest with number and then checks the frequency and the duty.
 * sourceText goes the other way, so that its output reads back as an equal Source. sourceVolts
 * takes the cycle position from source_math.h and maps it onto the waveform of each form.
 */
#include "sim/source.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "sim/source_math.h"

namespace sim {

namespace {

struct FormName {
  const char* name;
  SourceForm form;
};
// sourceFormName and readSource both look names up here, so a form must have an entry to be
// printed by its own name or read at all.
constexpr FormName kForms[] = {
    {"none", SourceForm::None},         {"dc", SourceForm::Dc},
    {"sine", SourceForm::Sine},         {"square", SourceForm::Square},
    {"triangle", SourceForm::Triangle}, {"pulse", SourceForm::Pulse},
};

constexpr const char* kSyntax =
    "<form> <amplitude> <frequency> [<offset> [<phase> [<duty>]]]";

// Folds only ASCII capitals; any other byte, such as part of a UTF-8 character, stays as it is.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  return out;
}

bool blank(char c) { return c == ' ' || c == '\t'; }

std::string trimmed(std::string_view s) {
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return std::string(s);
}

// With a blank separator, runs of spaces and tabs count as one and empty fields are dropped, so "
// sine  1 " gives ["sine", "1"]. With any other separator, each field is trimmed and empty ones
// are kept, so "sine,,1" gives ["sine", "", "1"], and empty text gives one empty field.
std::vector<std::string> fields(std::string_view text, char separator) {
  std::vector<std::string> out;
  if (separator == ' ') {
    std::size_t i = 0;
    while (i < text.size()) {
      while (i < text.size() && blank(text[i])) ++i;
      const std::size_t start = i;
      while (i < text.size() && !blank(text[i])) ++i;
      if (i > start) out.emplace_back(text.substr(start, i - start));
    }
    return out;
  }
  while (true) {
    const std::size_t end = text.find(separator);
    out.push_back(trimmed(text.substr(0, end)));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return out;
}

// from_chars takes no leading '+' or blank, and the end check rejects trailing text such as "1V".
// Infinities and NaN parse but fail isfinite, so every value returned is finite.
double number(const std::string& text, const char* what) {
  double v = 0;
  const auto [end, ec] =
      std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() ||
      !std::isfinite(v))
    throw std::invalid_argument("\"" + text + "\" is no " + what +
                                " (a finite number)");
  return v;
}

std::string numberText(double v) {
  char buf[32];
  // 17 significant digits are enough for any double to read back as the same value.
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

}  // namespace

std::string_view sourceFormName(SourceForm form) {
  for (const FormName& f : kForms)
    if (f.form == form) return f.name;
  return "none";
}

Source readSource(std::string_view text, char separator) {
  const std::vector<std::string> f = fields(text, separator);
  const std::string whole(text);
  Source s;
  bool known = false;
  // An empty field list gives an empty name, which matches no form and falls through to the
  // unknown-form error.
  const std::string name = f.empty() ? std::string() : lower(f[0]);
  for (const FormName& n : kForms)
    if (name == n.name) {
      s.form = n.form;
      known = true;
    }
  if (!known)
    throw std::invalid_argument(
        "\"" + (f.empty() ? whole : f[0]) +
        "\" is no source form (none, dc, sine, square, triangle or pulse)");
  // Only a bare "none" may stand alone; "none 0 0" passes the count check below and is read like
  // any other source.
  if (s.form == SourceForm::None && f.size() == 1) return s;
  if (f.size() < 3 || f.size() > 6)
    throw std::invalid_argument("\"" + whole + "\" is no source (" + kSyntax +
                                ")");
  s.amplitude = number(f[1], "amplitude");
  s.frequency = number(f[2], "frequency");
  if (f.size() > 3) s.offset = number(f[3], "offset");
  if (f.size() > 4) s.phase = number(f[4], "phase");
  if (f.size() > 5) s.duty = number(f[5], "duty");
  // dc and none may have frequency 0, because sourceVolts ignores their cycle position.
  const bool periodic = s.form != SourceForm::None && s.form != SourceForm::Dc;
  if (s.frequency < 0 || (periodic && s.frequency == 0))
    throw std::invalid_argument("\"" + f[2] + "\" is no frequency (" +
                                (periodic ? "above 0 Hz" : "0 Hz or more") +
                                ")");
  if (s.duty < 0 || s.duty > 1)
    throw std::invalid_argument("\"" + f[5] + "\" is no duty (0 to 1)");
  return s;
}

std::string sourceText(const Source& source, char separator) {
  const Source plain;
  // Fields are written up to the last one that differs from its default. Example: a sine of
  // amplitude 1, frequency 1000 and phase 90 gives count 5 and "sine 1 1000 0 90", where the
  // offset is written as 0 so that the phase stays in its place.
  int count = 3;
  if (source.duty != plain.duty) count = 6;
  else if (source.phase != plain.phase) count = 5;
  else if (source.offset != plain.offset) count = 4;
  std::string out(sourceFormName(source.form));
  const double values[5] = {source.amplitude, source.frequency, source.offset,
                            source.phase, source.duty};
  for (int i = 0; i < count - 1; ++i) {
    out += separator;
    out += numberText(values[i]);
  }
  return out;
}

double sourceVolts(const Source& s, double t) {
  const double x = cyclePosition(s.frequency, t, s.phase);
  const double a = s.amplitude, o = s.offset;
  switch (s.form) {
    case SourceForm::None:
      return 0;
    case SourceForm::Dc:
      return o + a;
    case SourceForm::Sine:
      return o + a * std::sin(2 * std::numbers::pi * x);
    case SourceForm::Square:
      return o + (x < s.duty ? a : -a);
    case SourceForm::Triangle:
      // Example: x = 0.1 gives 0.4·A, x = 0.5 gives 0 and x = 0.9 gives -0.4·A.
      return o + a * (x < 0.25 ? 4 * x : x < 0.75 ? 2 - 4 * x : 4 * x - 4);
    case SourceForm::Pulse:
      return o + (x < s.duty ? a : 0.0);
  }
  return 0;
}

}  // namespace sim
