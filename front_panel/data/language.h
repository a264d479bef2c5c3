// The choice between a Russian text and its English pair by the instance's
// language (0 Russian, otherwise English).
#pragma once

#include "data/globals.h"

template <class Text>
Text inLanguage(const Globals* g, Text ru, Text en) {
  return g->language != 0 ? en : ru;
}

// The same for C strings. A printf format chosen this way keeps the
// compiler's check of the arguments against both formats.
[[gnu::format_arg(2), gnu::format_arg(3)]] inline const char* inLanguage(const Globals* g, const char* ru,
                                                                         const char* en) {
  return g->language != 0 ? en : ru;
}
