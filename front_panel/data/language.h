// The choice between a Russian text and its English pair by the instance's
// language (0 Russian, otherwise English).
#pragma once

#include "data/globals.h"

template <class Text>
Text inLanguage(const Globals* g, Text ru, Text en) {
  return g->language != 0 ? en : ru;
}
