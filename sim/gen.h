/* Driver of a plain outside instrument of the stand (prefix "gen"): the
 * operations a configured instrument library offers to be bound by name.
 *
 * Built as libgen_sim.so with all of them, and as variants that each lack
 * one, for binding tests: libgen_noinit_sim.so (no gen_init),
 * libgen_noclose_sim.so (no gen_close), libgen_noreset_sim.so (no
 * gen_reset), libgen_norev_sim.so (no gen_revision_query).
 */
#ifndef KIVO_SIM_GEN_H
#define KIVO_SIM_GEN_H

#include "visa/visa.h"

#if defined(__GNUC__)
#define GEN_API __attribute__((visibility("default")))
#else
#define GEN_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Opens an instrument session on any resource of the stand that can be
 * opened; with idQuery set, the resource must answer the identity query
 * (else VI_ERROR_FAIL_ID_QUERY). */
GEN_API ViStatus gen_init(ViConstRsrc resource, ViBoolean idQuery,
                          ViBoolean reset, ViPSession session);
GEN_API ViStatus gen_close(ViSession session);
GEN_API ViStatus gen_reset(ViSession session);
/* Driver revision; the instrument's revision for an open session (with
 * VI_NULL only the driver revision is written). 256-byte buffers. */
GEN_API ViStatus gen_revision_query(ViSession session, ViChar driverRevision[],
                                    ViChar instrumentRevision[]);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* KIVO_SIM_GEN_H */
