// Signal sources plugged into the module's inputs (input 1, input 2 and the
// trigger input "ЗАПУСК ВХ"), as a signal generator on the bench would give
// them. A source is part of a module's description (Module::sources, kept
// by stand files and set by bench files); what the module makes of it
// (coupling, bandwidth, noise, clipping, triggering) is sim/physics.h.
//
// A source of form F, amplitude A, frequency f, offset O, phase φ (degrees)
// and duty d gives at stand-clock time t (seconds), with the cycle position
// x = frac(f·t + φ/360):
//   none      0
//   dc        O + A                         (frequency and phase unused)
//   sine      O + A·sin(2π·x)
//   square    O + A while x < d, else O - A
//   triangle  O + A·tri(x): 0 at x = 0, rising to A at x = 1/4, falling to
//             -A at x = 3/4, back to 0 at x = 1 (duty unused)
//   pulse     O + A while x < d, else O
// Phase 0 puts a sine's rising zero crossing, a square's or a pulse's rising
// edge and a triangle's rising zero crossing at t = 0 of the stand clock, so
// a source runs on continuously from one record to the next.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "sim/export.h"

namespace sim {

enum class SourceForm { None, Dc, Sine, Square, Triangle, Pulse };

struct Source {
  SourceForm form = SourceForm::None;
  double amplitude = 0;  // V; a negative amplitude inverts the wave
  double frequency = 0;  // Hz; above 0 for the periodic forms
  double offset = 0;     // V
  double phase = 0;      // degrees
  double duty = 0.5;     // 0 to 1, the high part of a square or pulse cycle

  bool operator==(const Source&) const = default;
};

// Inputs a module has sources on: 0 input 1, 1 input 2, 2 the trigger input.
inline constexpr int kSourceInputs = 3;
using Sources = std::array<Source, kSourceInputs>;

// Lower-case name of a form: none, dc, sine, square, triangle, pulse.
SIM_API std::string_view sourceFormName(SourceForm form);

// A source from its text "<form> <amplitude> <frequency> [<offset>
// [<phase> [<duty>]]]", the fields separated by `separator` (blanks: any run
// of spaces and tabs), the form's name compared in lower case. "none" may
// stand alone. Throws std::invalid_argument with the reason for a wrong
// count of fields, an unknown form, a field that is no finite number, a
// negative frequency (or none above 0 for a periodic form) or a duty outside
// 0 to 1.
SIM_API Source readSource(std::string_view text, char separator = ' ');
// The text that reads back as the same source: every field up to the last
// one that differs from its default, numbers as %.17g.
SIM_API std::string sourceText(const Source& source, char separator = ' ');

// The bare source's voltage at stand-clock time t (seconds).
SIM_API double sourceVolts(const Source& source, double t);

}  // namespace sim
