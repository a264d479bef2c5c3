// The module driver's text for a status, for the operator's and the
// engineer's messages alike: the driver's own words, or the status in
// hexadecimal ("0xBFFF0015") where the driver gives none, so a failure is
// never told with an empty text.
#ifndef KIVO_DRIVERS_DRIVER_TEXT_H
#define KIVO_DRIVERS_DRIVER_TEXT_H

#include <cstdio>
#include <string>

#include "drivers/kivodrv.h"

namespace drivers {

inline std::string kivodrvText(ViSession session, ViStatus status) {
  ViChar message[KIVODRV_TEXT_SIZE] = {};
  const ViStatus asked = kivodrv_error_message(session, status, message);
  message[KIVODRV_TEXT_SIZE - 1] = '\0';
  if (asked >= 0 && message[0] != '\0') return message;
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(status));
  return hex;
}

}  // namespace drivers

#endif  // KIVO_DRIVERS_DRIVER_TEXT_H
