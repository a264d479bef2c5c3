// The stand's outside instruments in files, for runs of a whole program in a
// process of its own, where no test can reach into the stand:
//
//   KIVO_BENCH      names a file that says what the operator has plugged in:
//                   words separated by blanks or line breaks, among
//                     cables1 cables2 cables3   the cable set of the
//                                               "ОК отключен" check N
//                     inphase | quadrature      the device on the amplitude-
//                                               and-phase inputs
//                     attenuator                the attenuator in its second arm
//                     kalibr-sv                 the cable "КАЛИБР" to "СВ"
//                     source1=<form>,<amplitude>,<frequency>[,<offset>
//                       [,<phase>[,<duty>]]]    the source on input 1
//                     source2=...  sourceext=...  on input 2, on the
//                                               trigger input (sim/source.h;
//                                               an input not named: none)
//                   An empty file: nothing plugged in. While the file does not
//                   exist the stand keeps what its own description plugged.
//                   The file is read again whenever it changes; a file
//                   with a word it cannot take changes nothing.
//   KIVO_VOLTMETER  names a file that shows what a voltmeter on the
//                   "КАЛИБР" output of the stand's first КИВО module reads
//                   while the module's generator is on, in volts; it is
//                   removed while the generator is off.
//
// Both apply to every driver call; unset, they cost nothing.
#pragma once

#include "sim/stand.h"

namespace sim {

// Applies a changed bench file to the stand's modules (under the stand's
// lock, at the start of a call).
void readBenchFile(Stand& stand);
// Shows the voltmeter's reading after a call changed the generator.
void showVoltmeter(Stand& stand);

}  // namespace sim
