/* Carrier driver (libraries nestdrv_32 and NESTDRV: libnestdrv_32.so and
 * libNESTDRV.so): the contract both programs are written against.
 * Statuses and texts follow the rules of drivers/kivodrv.h;
 * kivodrv_error_message also gives this driver's texts.
 */
#ifndef KIVO_DRIVERS_NESTDRV_H
#define KIVO_DRIVERS_NESTDRV_H

#include "drivers/drv_status.h"
#include "visa/visa.h"

#if defined(__GNUC__)
#define NESTDRV_API __attribute__((visibility("default")))
#else
#define NESTDRV_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* nestdrv_m_get_attribute: the carrier's name (ViChar[256]). */
#define NESTDRV_ATTR_CARRIER_NAME ((ViAttr)0x3FFF0880u)

/* Opens a carrier session. On a resource that is not a carrier it answers
 * DRV_ERROR_NOT_CARRIER and opens nothing. */
NESTDRV_API ViStatus nestdrv_init(ViConstRsrc resource, ViBoolean idQuery,
                                  ViBoolean reset, ViPSession carrierSession);
NESTDRV_API ViStatus nestdrv_close(ViSession carrierSession);
/* Which module a position (1 to 4) holds: presence 1 and its type, or
 * presence 0 and type 0 for an empty position. */
NESTDRV_API ViStatus nestdrv_m_type_q(ViSession carrierSession,
                                      ViInt16 position, ViPInt16 presence,
                                      ViPInt16 type);
/* Driver revision; the carrier's revision for an open carrier session
 * (with VI_NULL only the driver revision is written). */
NESTDRV_API ViStatus nestdrv_revision_query(ViSession carrierSession,
                                            ViChar driverRevision[],
                                            ViChar instrumentRevision[]);

/* Operations on a connected module session (kivodrv_connect): a 16-bit
 * register of the module read through its carrier, and the carrier's
 * attributes as seen from the module. */
NESTDRV_API ViStatus nestdrv_m_in16(ViSession moduleSession, ViUInt16 reg,
                                    ViPUInt16 value);
NESTDRV_API ViStatus nestdrv_m_get_attribute(ViSession moduleSession,
                                             ViAttr attribute, void* value);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* KIVO_DRIVERS_NESTDRV_H */
