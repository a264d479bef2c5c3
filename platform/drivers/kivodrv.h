/* Module driver of the КИВО (library kivodrv_32, libkivodrv_32.so): the
 * contract the calibration program and the front panel are written
 * against. This project's implementation drives the simulated stand (sim/);
 * a real driver of the same names could replace it.
 *
 * Every function returns a status: 0 success, negative an error, positive
 * a warning; errors are VISA or driver statuses (drivers/drv_status.h), never
 * -1. Texts go into the caller's 256-byte buffers, always terminated.
 * Module sessions are VISA sessions on the carrier's resource, numbered
 * above 400 unless the stand says otherwise.
 */
#ifndef KIVO_DRIVERS_KIVODRV_H
#define KIVO_DRIVERS_KIVODRV_H

#include "drivers/drv_status.h"
#include "visa/visa.h"

#if defined(__GNUC__)
#define KIVODRV_API __attribute__((visibility("default")))
#else
#define KIVODRV_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Size in bytes of the driver's text outputs. */
#define KIVODRV_TEXT_SIZE 256

/* ---- Opening and closing ------------------------------------------------ */

/* Opens a module session on the carrier resource (not yet bound to a
 * position). Fails on a resource that is not a carrier. */
KIVODRV_API ViStatus kivodrv_init(ViConstRsrc carrierResource,
                                  ViBoolean idQuery, ViBoolean reset,
                                  ViPSession session);
/* Binds the session to a position (1 to 4) of an open carrier session on
 * the same resource, which must hold a КИВО module. On failure the session
 * is closed, so nothing stays open; a later close of it answers
 * VI_ERROR_INV_OBJECT. */
KIVODRV_API ViStatus kivodrv_connect(ViSession session,
                                     ViSession carrierSession,
                                     ViInt16 position, ViBoolean idQuery,
                                     ViBoolean reset);
KIVODRV_API ViStatus kivodrv_close(ViSession session);
KIVODRV_API ViStatus kivodrv_reset(ViSession session);

/* Driver revision into driverRevision; the module's firmware revision
 * into instrumentRevision for a connected session. With session VI_NULL
 * only the driver revision is written. */
KIVODRV_API ViStatus kivodrv_revision_query(ViSession session,
                                            ViChar driverRevision[],
                                            ViChar instrumentRevision[]);
/* The text of a status (session may be VI_NULL); VI_WARN_UNKNOWN_STATUS
 * with a text naming the code for a status the driver does not know. */
KIVODRV_API ViStatus kivodrv_error_message(ViSession session, ViStatus status,
                                           ViChar message[]);

/* ---- Checks -------------------------------------------------------------- */

/* Each writes its report into message (KIVODRV_TEXT_SIZE bytes, always
 * terminated) and 0 (passed) or 1 into result. The self test answers
 * DRV_ERROR_SELF_TEST_FAILED while cables are plugged, else the module's
 * own self-test status and report; testOK_offN passes with the cable set of
 * check N plugged, else answers DRV_ERROR_OK_OFFN_FAILED naming the
 * connections that are missing. */
KIVODRV_API ViStatus kivodrv_self_test(ViSession session, ViPInt16 result,
                                       ViChar message[]);
KIVODRV_API ViStatus kivodrv_testOK_off1(ViSession session, ViPInt16 result,
                                         ViChar message[]);
KIVODRV_API ViStatus kivodrv_testOK_off2(ViSession session, ViPInt16 result,
                                         ViChar message[]);
KIVODRV_API ViStatus kivodrv_testOK_off3(ViSession session, ViPInt16 result,
                                         ViChar message[]);
/* Six temperatures of the module. */
KIVODRV_API ViStatus kivodrv_tmp_Q(ViSession session, ViPReal64 t1,
                                   ViPReal64 t2, ViPReal64 t3, ViPReal64 t4,
                                   ViPReal64 t5, ViPReal64 t6);

/* ---- Memory and calibration block --------------------------------------- */

/* Words of a channel's memory (1 or 2: VI_ERROR_PARAMETER2 otherwise) from a
 * word address; the range must end at 2^32 words or below
 * (VI_ERROR_PARAMETER4). Words never written read as 0xFFFF. */
KIVODRV_API ViStatus kivodrv_writeCode(ViSession session, ViInt16 channel,
                                       ViUInt32 address, ViUInt32 count,
                                       const ViUInt16 words[]);
KIVODRV_API ViStatus kivodrv_readCode(ViSession session, ViInt16 channel,
                                      ViUInt32 address, ViUInt32 count,
                                      ViUInt16 words[]);
/* The driver's own image of the calibration block and its byte size. The
 * image belongs to the session: it is made from the module's non-volatile
 * memory when first needed and stays at the same address until the session
 * closes. A failing query leaves both outputs as they were. */
KIVODRV_API ViStatus kivodrv_dataRPZU_Q(ViSession session, ViAddr* image,
                                        ViPInt32 size);
/* The module's non-volatile memory into an image / an image into it: all
 * 944 bytes or nothing (VI_ERROR_INV_SIZE for another size, VI_ERROR_IO
 * when the stand's state file cannot be read or written). */
KIVODRV_API ViStatus kivodrv_readDataRPZU(ViSession session, ViAddr image,
                                          ViInt32 size);
KIVODRV_API ViStatus kivodrv_writeDataRPZU(ViSession session, ViAddr image,
                                           ViInt32 size);

/* ---- Configuration -------------------------------------------------------- */

KIVODRV_API ViStatus kivodrv_config(ViSession session);
KIVODRV_API ViStatus kivodrv_configMode(ViSession session, ViInt16 mode);
/* Measuring path: 0 digitizer, 1 ИРаиФ. */
KIVODRV_API ViStatus kivodrv_configModeMeas(ViSession session, ViInt16 path);
KIVODRV_API ViStatus kivodrv_configTrigger(ViSession session, ViInt16 on);
KIVODRV_API ViStatus kivodrv_configBaseFreq(ViSession session,
                                            ViInt16 source);
KIVODRV_API ViStatus kivodrv_configIRAiF(ViSession session, ViInt16 output,
                                         ViInt16 input);
/* Sample period and record time in and out (the driver may adjust them);
 * the third value is the pretrigger, also in and out. */
KIVODRV_API ViStatus kivodrv_configTime(ViSession session,
                                        ViPReal64 samplePeriod,
                                        ViPReal64 recordTime,
                                        ViPReal64 pretrigger);
KIVODRV_API ViStatus kivodrv_configInput(ViSession session, ViInt16 channel,
                                         ViInt16 on, ViInt16 coupling,
                                         ViInt16 level, ViInt16 filter,
                                         ViPReal64 aux);
/* Trigger events of a source; each pointer (or VI_NULL) is the first of
 * two consecutive doubles. */
KIVODRV_API ViStatus kivodrv_configEvents(ViSession session, ViInt16 source,
                                          ViInt16 event, ViInt16 slope,
                                          ViInt16 reserved,
                                          ViPReal64 first, ViPReal64 second,
                                          ViPReal64 third);
KIVODRV_API ViStatus kivodrv_configLevels(ViSession session, ViInt16 source,
                                          ViInt16 mode,
                                          const ViReal64 levels[]);
KIVODRV_API ViStatus kivodrv_configGen(ViSession session);

/* ---- Registers ------------------------------------------------------------ */

/* Zero-offset register of a register channel. */
KIVODRV_API ViStatus kivodrv_setRG_OFF(ViSession session, ViInt16 channel,
                                       ViInt16 code);
/* ADC register words of a channel at an input level and filter: eight
 * words, or VI_NULL to keep those the driver holds. */
KIVODRV_API ViStatus kivodrv_setRG_ADC(ViSession session, ViInt16 channel,
                                       ViInt16 level, ViInt16 filter,
                                       const ViUInt16 words[]);
/* Generator calibration register: 1 offset, 2 gain. */
KIVODRV_API ViStatus kivodrv_setRG_CAL(ViSession session, ViInt16 reg,
                                       ViUInt16 code);

/* ---- Acquisition ------------------------------------------------------------ */

KIVODRV_API ViStatus kivodrv_trigger(ViSession session);
KIVODRV_API ViStatus kivodrv_trigger_auto(ViSession session);
KIVODRV_API ViStatus kivodrv_stop(ViSession session);
/* Record state: bit 0 set when a record is ready. */
KIVODRV_API ViStatus kivodrv_ready_Q(ViSession session, ViPInt16 ready);

/* Progress of a waveform transfer: called with the session, the callback
 * data, the samples of the whole transfer and the samples moved so far;
 * DRV_WARN_TRANSFER_ABORT stops the transfer, 0 goes on. */
typedef ViStatus (*kivodrv_TransferCallback)(ViSession session,
                                             void* callbackData,
                                             ViInt32 total, ViInt32 moved);

/* Reads a record of a channel. count: in the capacity in samples, out the
 * samples delivered. destination 1: data is a ViReal64 buffer of count
 * samples; destination 2: data and envelope are FILE* streams opened for
 * writing (envelope may be VI_NULL). value receives the record's measured
 * value. */
KIVODRV_API ViStatus kivodrv_readWaveform(
    ViSession session, ViInt16 channel, ViInt16 mode, ViInt16 reserved1,
    ViPInt32 count, ViInt16 destination, ViInt16 reserved2, ViPReal64 value,
    void* data, void* envelope, kivodrv_TransferCallback callback,
    void* callbackData);

/* ---- Generator -------------------------------------------------------------- */

KIVODRV_API ViStatus kivodrv_setGenerator(ViSession session, ViInt16 output,
                                          ViInt16 mode, ViInt16 index,
                                          ViInt16 count,
                                          const ViReal64 values[],
                                          ViReal64 period);
KIVODRV_API ViStatus kivodrv_offGenerator(ViSession session);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* KIVO_DRIVERS_KIVODRV_H */
