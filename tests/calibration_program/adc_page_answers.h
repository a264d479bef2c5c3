// The operator's answers to the ADC zero-and-range page's questions about
// the devices at the inputs, in the order the page asks them: for each
// channel the in-phase divider, then the attenuator; then the quadrature
// divider, then the in-phase one again. The stand's bench follows each
// answer (the test's or benchmark's onAnswer).
#pragma once

#include "ui/headless.h"

inline void expectAdcPageDevices(ui::headless::Operator& op) {
  for (int i = 0; i < 2; ++i) {
    op.expectYes("ZFRSC-42-S+");
    op.expectYes("VAT-15+");
  }
  for (int i = 0; i < 2; ++i) {
    op.expectYes("ZMSCQ-2-120+");
    op.expectYes("ZFRSC-42-S+");
  }
}
