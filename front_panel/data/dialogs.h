// Operator dialogs of the front panel: a message with one button, a
// yes-or-no question, a question built from two time or frequency values,
// and the module driver's error text. Texts come in the instance's
// language; every popup is titled "КИВО" unless said otherwise.
#pragma once

#include <cstdint>
#include <string>

#include "data/globals.h"
#include "data/str_format.h"

// A message popup of the UI layer (one button "OK"). Returns the popup's
// result (callers ignore it).
int MessageforOperatorOK(Globals* g, const char* format, ...) __attribute__((format(printf, 2, 3)));
// A question with "Да"/"Нет" ("OK"/"Cancel" in English): Enter answers the
// first, Escape the second. 1 when declined (the second button, or a popup
// that could not be shown), else 0.
int MessageforOperator(Globals* g, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Kinds of MessageforOperatorTime.
enum { MSG_TIME_BASE = 0, MSG_SPECTRUM = 1, MSG_HISTOGRAM = 2 };
// A question whose text is format with its first two "%s" replaced by the
// texts of the kind's two values (each in engineering notation with three
// decimals). 1 when declined.
int MessageforOperatorTime(Globals* g, int kind, const char* format, double first, double second);
// Shows the driver's text for drvStatus: "%s   %s" with text and the
// message, titled with the name of the device row whose session it is
// ("КИВО" when none is).
void errMsg(Globals* g, uint32_t session, const char* text);
// The module driver's text for status (asked on session), or the status in
// hexadecimal ("0xBFFF0015") when the driver cannot give one.
std::string DriverText(uint32_t session, int32_t status);

// The two value texts of MessageforOperatorTime, for tests.
std::string MessageTimeText(int kind, int which, double value);
