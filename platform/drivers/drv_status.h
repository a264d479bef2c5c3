/* Statuses of the module and carrier drivers beyond the VISA
 * ones: warnings from VI_INSTR_WARNING_OFFSET, errors from
 * VI_INSTR_ERROR_OFFSET. kivodrv_error_message gives a text for each. */
#ifndef KIVO_DRIVERS_DRV_STATUS_H
#define KIVO_DRIVERS_DRV_STATUS_H

#include "visa/visa.h"

/* A transfer callback asked to stop the waveform transfer. */
#define DRV_WARN_TRANSFER_ABORT ((ViStatus)(VI_INSTR_WARNING_OFFSET + 0x03))

/* The resource is not a carrier (nestdrv_init, kivodrv_init). */
#define DRV_ERROR_NOT_CARRIER ((ViStatus)(VI_INSTR_ERROR_OFFSET + 0x10))
/* kivodrv_connect: the carrier session is not an open carrier session. */
#define DRV_ERROR_NO_CARRIER ((ViStatus)(VI_INSTR_ERROR_OFFSET + 0x11))
/* kivodrv_connect: the position holds no КИВО module. */
#define DRV_ERROR_NO_MODULE ((ViStatus)(VI_INSTR_ERROR_OFFSET + 0x12))
/* A module operation on a session that kivodrv_connect has not bound. */
#define DRV_ERROR_NOT_CONNECTED ((ViStatus)(VI_INSTR_ERROR_OFFSET + 0x13))
/* kivodrv_connect: the carrier session belongs to another resource than
 * the one kivodrv_init opened. */
#define DRV_ERROR_CARRIER_MISMATCH ((ViStatus)(VI_INSTR_ERROR_OFFSET + 0x14))

/* The module's self test and its "ОК отключен" checks found a fault. */
#define DRV_ERROR_SELF_TEST_FAILED ((ViStatus)(VI_INSTR_ERROR_OFFSET + 0x40))
#define DRV_ERROR_OK_OFF1_FAILED ((ViStatus)(VI_INSTR_ERROR_OFFSET + 0x51))
#define DRV_ERROR_OK_OFF2_FAILED ((ViStatus)(VI_INSTR_ERROR_OFFSET + 0x52))
#define DRV_ERROR_OK_OFF3_FAILED ((ViStatus)(VI_INSTR_ERROR_OFFSET + 0x53))

#endif /* KIVO_DRIVERS_DRV_STATUS_H */
