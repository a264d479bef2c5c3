// The text of a driver status for the operator's and the engineer's
// messages alike: the driver's own words where its text call gave some, or
// the status in hexadecimal ("0xBFFF0015"), so a failure is never told with
// an empty text.
#ifndef KIVO_DRIVERS_DRIVER_TEXT_H
#define KIVO_DRIVERS_DRIVER_TEXT_H

#include <cstdio>
#include <string>

#include "visa/visa.h"

namespace drivers {

// asked: what the driver's text call returned; message: the text it wrote
// (at most size bytes, terminated here); status: the status it was asked
// about.
inline std::string statusText(ViStatus asked, ViChar* message, std::size_t size, ViStatus status) {
  message[size - 1] = '\0';
  if (asked >= 0 && message[0] != '\0') return message;
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(status));
  return hex;
}

}  // namespace drivers

#endif  // KIVO_DRIVERS_DRIVER_TEXT_H
