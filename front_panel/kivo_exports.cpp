// The plug-in's one source of its own: the exports live in the modules'
// library, linked in whole; this file makes sure their declarations and
// the library's agree.
#include "kivo.h"
