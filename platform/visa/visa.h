/* The subset of the VISA C interface that this software uses: types,
 * status codes, attributes and the resource-manager, lock and identity-query
 * functions, with the standard names and values. The status codes that VISA
 * instrument drivers share (parameter errors, driver-specific ranges)
 * follow at the end.
 *
 * Usable from C and C++. The declarations carry default visibility, so a
 * library built with hidden visibility that defines them exports them.
 */
#ifndef KIVO_PLATFORM_VISA_VISA_H
#define KIVO_PLATFORM_VISA_VISA_H

#if defined(__GNUC__)
#define KIVO_VISA_API __attribute__((visibility("default")))
#else
#define KIVO_VISA_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Types (LP64 Linux: 32-bit values are int, not long) ---------------- */

typedef unsigned int ViUInt32;
typedef signed int ViInt32;
typedef unsigned short ViUInt16;
typedef signed short ViInt16;
typedef unsigned char ViUInt8;
typedef signed char ViInt8;
typedef char ViChar;
typedef unsigned char ViByte;
typedef void* ViAddr;
typedef float ViReal32;
typedef double ViReal64;

typedef ViUInt16 ViBoolean;
typedef ViChar* ViString;
typedef const ViChar* ViConstString;
typedef ViString ViRsrc;
typedef ViConstString ViConstRsrc;
typedef ViByte* ViBuf;
typedef const ViByte* ViConstBuf;

typedef ViInt32 ViStatus;
typedef ViUInt32 ViVersion;
typedef ViUInt32 ViObject;
typedef ViObject ViSession;
typedef ViObject ViFindList;
typedef ViUInt32 ViAttr;
typedef ViUInt32 ViAccessMode;
typedef ViString ViKeyId;
typedef ViConstString ViConstKeyId;

typedef ViUInt32* ViPUInt32;
typedef ViInt32* ViPInt32;
typedef ViUInt16* ViPUInt16;
typedef ViInt16* ViPInt16;
typedef ViReal64* ViPReal64;
typedef ViBoolean* ViPBoolean;
typedef ViStatus* ViPStatus;
typedef ViSession* ViPSession;
typedef ViFindList* ViPFindList;

/* ---- Values ------------------------------------------------------------- */

#define VI_NULL 0
#define VI_TRUE 1
#define VI_FALSE 0

/* Buffer length of a resource descriptor returned by viFindRsrc/viFindNext
 * and of string attributes such as VI_ATTR_RSRC_NAME. */
#define VI_FIND_BUFLEN 256

/* Access and lock modes. */
#define VI_NO_LOCK ((ViAccessMode)0)
#define VI_EXCLUSIVE_LOCK ((ViAccessMode)1)
#define VI_SHARED_LOCK ((ViAccessMode)2)
#define VI_LOAD_CONFIG ((ViAccessMode)4)

#define VI_TMO_IMMEDIATE ((ViUInt32)0)
#define VI_TMO_INFINITE ((ViUInt32)0xFFFFFFFFu)

/* Interface types (VI_ATTR_INTF_TYPE). */
#define VI_INTF_GPIB ((ViUInt16)1)
#define VI_INTF_VXI ((ViUInt16)2)
#define VI_INTF_GPIB_VXI ((ViUInt16)3)
#define VI_INTF_ASRL ((ViUInt16)4)
#define VI_INTF_PXI ((ViUInt16)5)
#define VI_INTF_TCPIP ((ViUInt16)6)
#define VI_INTF_USB ((ViUInt16)7)

/* ---- Attributes --------------------------------------------------------- */

#define VI_ATTR_RSRC_NAME ((ViAttr)0xBFFF0002u)       /* ViChar[256] */
#define VI_ATTR_RSRC_LOCK_STATE ((ViAttr)0x3FFF0004u) /* ViAccessMode */
#define VI_ATTR_TMO_VALUE ((ViAttr)0x3FFF001Au)       /* ViUInt32 */
#define VI_ATTR_INTF_TYPE ((ViAttr)0x3FFF0171u)       /* ViUInt16 */
#define VI_ATTR_INTF_NUM ((ViAttr)0x3FFF0176u)        /* ViUInt16 */
#define VI_ATTR_MANF_ID ((ViAttr)0x3FFF00D9u)         /* ViUInt16 */
#define VI_ATTR_MODEL_CODE ((ViAttr)0x3FFF00DFu)      /* ViUInt16 */
#define VI_ATTR_SLOT ((ViAttr)0x3FFF00E8u)            /* ViInt16 */

/* ---- Status codes ------------------------------------------------------- */

/* An error status: the sign bit over the 31-bit code (0xBFFF0015 is
 * KIVO_VI_ERR(0x3FFF0015)). */
#define KIVO_VI_ERR(code) ((ViStatus)((-2147483647L - 1) + (code)))

#define VI_SUCCESS ((ViStatus)0)

#define VI_SUCCESS_TERM_CHAR ((ViStatus)0x3FFF0005L)
#define VI_SUCCESS_MAX_CNT ((ViStatus)0x3FFF0006L)
#define VI_WARN_NULL_OBJECT ((ViStatus)0x3FFF0082L)
#define VI_WARN_NSUP_ATTR_STATE ((ViStatus)0x3FFF0084L)
#define VI_WARN_UNKNOWN_STATUS ((ViStatus)0x3FFF0085L)
#define VI_SUCCESS_NESTED_SHARED ((ViStatus)0x3FFF0099L)
#define VI_SUCCESS_NESTED_EXCLUSIVE ((ViStatus)0x3FFF009AL)

#define VI_ERROR_SYSTEM_ERROR KIVO_VI_ERR(0x3FFF0000L)
#define VI_ERROR_INV_OBJECT KIVO_VI_ERR(0x3FFF000EL)
#define VI_ERROR_RSRC_LOCKED KIVO_VI_ERR(0x3FFF000FL)
#define VI_ERROR_INV_EXPR KIVO_VI_ERR(0x3FFF0010L)
#define VI_ERROR_RSRC_NFOUND KIVO_VI_ERR(0x3FFF0011L)
#define VI_ERROR_INV_RSRC_NAME KIVO_VI_ERR(0x3FFF0012L)
#define VI_ERROR_INV_ACC_MODE KIVO_VI_ERR(0x3FFF0013L)
#define VI_ERROR_TMO KIVO_VI_ERR(0x3FFF0015L)
#define VI_ERROR_CLOSING_FAILED KIVO_VI_ERR(0x3FFF0016L)
#define VI_ERROR_NSUP_ATTR KIVO_VI_ERR(0x3FFF001DL)
#define VI_ERROR_NSUP_ATTR_STATE KIVO_VI_ERR(0x3FFF001EL)
#define VI_ERROR_ATTR_READONLY KIVO_VI_ERR(0x3FFF001FL)
#define VI_ERROR_INV_LOCK_TYPE KIVO_VI_ERR(0x3FFF0020L)
#define VI_ERROR_INV_ACCESS_KEY KIVO_VI_ERR(0x3FFF0021L)
#define VI_ERROR_ALLOC KIVO_VI_ERR(0x3FFF003CL)
#define VI_ERROR_IO KIVO_VI_ERR(0x3FFF003EL)
#define VI_ERROR_INV_FMT KIVO_VI_ERR(0x3FFF003FL)
#define VI_ERROR_NSUP_FMT KIVO_VI_ERR(0x3FFF0041L)
#define VI_ERROR_NSUP_OPER KIVO_VI_ERR(0x3FFF0067L)
#define VI_ERROR_USER_BUF KIVO_VI_ERR(0x3FFF0071L)
#define VI_ERROR_RSRC_BUSY KIVO_VI_ERR(0x3FFF0072L)
#define VI_ERROR_INV_PARAMETER KIVO_VI_ERR(0x3FFF0078L)
#define VI_ERROR_INV_SIZE KIVO_VI_ERR(0x3FFF007BL)
#define VI_ERROR_NIMPL_OPER KIVO_VI_ERR(0x3FFF0081L)
#define VI_ERROR_SESN_NLOCKED KIVO_VI_ERR(0x3FFF009CL)

/* ---- Functions ---------------------------------------------------------- */

/* The default resource manager session; close it with viClose, which also
 * closes every find list and session opened through it. */
KIVO_VISA_API ViStatus viOpenDefaultRM(ViPSession vi);

/* Starts a search of the resources whose descriptors match expr. desc
 * (VI_FIND_BUFLEN bytes) gets the first match, *retCnt the number of
 * matches, *vi a find list for viFindNext (vi may be VI_NULL when no list is
 * wanted). VI_ERROR_RSRC_NFOUND when nothing matches. */
KIVO_VISA_API ViStatus viFindRsrc(ViSession sesn, ViConstString expr,
                                  ViPFindList vi, ViPUInt32 retCnt,
                                  ViChar desc[]);
/* The next match of a search (VI_FIND_BUFLEN bytes into desc);
 * VI_ERROR_RSRC_NFOUND past the last one. */
KIVO_VISA_API ViStatus viFindNext(ViFindList vi, ViChar desc[]);

KIVO_VISA_API ViStatus viOpen(ViSession sesn, ViConstRsrc name,
                              ViAccessMode mode, ViUInt32 timeout,
                              ViPSession vi);
KIVO_VISA_API ViStatus viClose(ViObject vi);

/* attrValue points to a value of the attribute's type (see above). */
KIVO_VISA_API ViStatus viGetAttribute(ViObject vi, ViAttr attrName,
                                      void* attrValue);

KIVO_VISA_API ViStatus viLock(ViSession vi, ViAccessMode lockType,
                              ViUInt32 timeout, ViConstKeyId requestedKey,
                              ViChar accessKey[]);
KIVO_VISA_API ViStatus viUnlock(ViSession vi);

/* Formatted query. The implementation documents the formats it accepts and
 * answers VI_ERROR_NSUP_FMT for any other. */
KIVO_VISA_API ViStatus viQueryf(ViSession vi, ViConstString writeFmt,
                                ViConstString readFmt, ...);

/* ---- Instrument-driver conventions -------------------------------------- */

/* Errors of a driver's parameter n (1 to 8), of its identity query and of
 * an instrument's reply. */
#define VI_ERROR_PARAMETER1 KIVO_VI_ERR(0x3FFC0001L)
#define VI_ERROR_PARAMETER2 KIVO_VI_ERR(0x3FFC0002L)
#define VI_ERROR_PARAMETER3 KIVO_VI_ERR(0x3FFC0003L)
#define VI_ERROR_PARAMETER4 KIVO_VI_ERR(0x3FFC0004L)
#define VI_ERROR_PARAMETER5 KIVO_VI_ERR(0x3FFC0005L)
#define VI_ERROR_PARAMETER6 KIVO_VI_ERR(0x3FFC0006L)
#define VI_ERROR_PARAMETER7 KIVO_VI_ERR(0x3FFC0007L)
#define VI_ERROR_PARAMETER8 KIVO_VI_ERR(0x3FFC0008L)
#define VI_ERROR_FAIL_ID_QUERY KIVO_VI_ERR(0x3FFC0011L)
#define VI_ERROR_INV_RESPONSE KIVO_VI_ERR(0x3FFC0012L)

/* Bases of a driver's own warnings and errors. */
#define VI_INSTR_WARNING_OFFSET ((ViStatus)0x3FFC0800L)
#define VI_INSTR_ERROR_OFFSET KIVO_VI_ERR(0x3FFC0800L)

#ifdef __cplusplus
} /* extern "C" */

static_assert(sizeof(ViUInt32) == 4 && sizeof(ViInt32) == 4 &&
                  sizeof(ViUInt16) == 2 && sizeof(ViSession) == 4,
              "VISA fixes the sizes of its integer types");
static_assert(VI_ERROR_TMO == static_cast<ViStatus>(0xBFFF0015u),
              "error codes are the standard 32-bit values");
#endif

#endif /* KIVO_PLATFORM_VISA_VISA_H */
