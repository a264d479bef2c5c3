/* The front panel of the КИВО module: a plug-in library (libkivo.so) that a
 * host program loads to give an operator the instrument window of one
 * module on a carrier.
 *
 * kivo_init opens the module at a carrier position and makes an instance;
 * kivo_display builds the windows on its first call and runs the panel's
 * event loop until the panel is closed, then frees the instance (the handle
 * is invalid after that); kivo_hide hides the windows; kivo_close asks a
 * running panel to close. All four are called on the host's thread; each
 * returns 0 on success and -1 for a handle that is not a live instance. */
#ifndef KIVO_FRONT_PANEL_KIVO_H
#define KIVO_FRONT_PANEL_KIVO_H

#include <stdint.h>

#if defined(__GNUC__)
#define KIVO_API __attribute__((visibility("default")))
#else
#define KIVO_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The instance, opaque to hosts. */
typedef struct Globals Globals;

/* carrierSession: the host's VISA session of the carrier; position: the
 * mezzanine position on it; idQuery, reset: passed to the module driver.
 * On entry *handle holds the host's own panel (shown again when the front
 * panel closes; 0 for none); on return the instance, or 0 when none was
 * made. Result: 0; -1 for a null handle; 4 when memory runs out; the
 * failing status of the carrier driver, VISA or the module driver; when the
 * position holds no КИВО module, the presence query's status with *handle 0. */
KIVO_API int32_t kivo_init(uint32_t carrierSession, uint16_t position, uint16_t idQuery, uint16_t reset,
                           intptr_t* handle);
KIVO_API int32_t kivo_display(Globals* handle);
KIVO_API int32_t kivo_hide(Globals* handle);
KIVO_API int32_t kivo_close(intptr_t* handle);

#ifdef __cplusplus
}
#endif

#endif /* KIVO_FRONT_PANEL_KIVO_H */
