// Records shared by the Collector's ARM client and the adapter library QorArm4: one
// transaction class per application index, and the data of one finished transaction.
// Window-free; the layout is fixed for a 32-bit build and checked below.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qor {

inline constexpr int ARM_CLASS_COUNT = 40; // one per application index 0..39

inline constexpr uint32_t TRAN_CLASS_INITIALISED = 1u << 0;
inline constexpr uint32_t TRAN_CLASS_CUSTOM = 1u << 1;
inline constexpr uint32_t TRAN_CLASS_BROWSER = 1u << 2;

struct ArmId {
    uint8_t Bytes[16];
};

#pragma pack(push, 4)
struct TRAN_CLASS {
    uint32_t Flags;
    ArmId ApplicationId;
    ArmId MainTransactionId;
    ArmId ClientTimeId;
    ArmId NetworkTimeId;
    ArmId ApplicationTimeId;
    ArmId ConnectTimeId;
    ArmId DownloadTimeId;
    int64_t ApplicationHandle;
    int32_t Reason;
};

struct TRAN_DATA {
    const char* windowTitle;
    const char* uri;
    const char* logonId;
    int32_t startTimeUTC;
    int32_t responseTime;
    int32_t clientTime;
    int32_t networkTime;
    int32_t applicationTime;
    int32_t connectTime;
    int32_t downloadTime;
    int32_t totalBytes;
};
#pragma pack(pop)

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(TRAN_DATA) == 44);
static_assert(offsetof(TRAN_DATA, startTimeUTC) == 12);
static_assert(offsetof(TRAN_DATA, totalBytes) == 40);
static_assert(offsetof(TRAN_CLASS, ApplicationHandle) == 116);
static_assert(sizeof(TRAN_CLASS) == 128);
#endif

// Results of the adapter's Init, ReportTran and End; a negative value is the ARM error.
enum ArmAdapterResult : int32_t {
    ARM_ADAPTER_OK = 0,
    ARM_ADAPTER_MISSING_ARGUMENT = 1,
    ARM_ADAPTER_NAME_TOO_LONG = 2,
    ARM_ADAPTER_NOT_INITIALISED = 3,
    ARM_ADAPTER_NO_TYPE = 4,
    ARM_ADAPTER_CONVERSION = 5,
};

// Reason codes left in TRAN_CLASS::Reason after a failure.
enum ArmReason : int32_t {
    ARM_REASON_STORAGE = 101,
    ARM_REASON_REGISTER_APP = 102,
    ARM_REASON_REGISTER_METRIC = 103,
    ARM_REASON_REGISTER_MAIN = 104,
    ARM_REASON_REGISTER_CLIENT = 105,
    ARM_REASON_REGISTER_NETWORK = 106,
    ARM_REASON_REGISTER_APPLICATION = 107,
    ARM_REASON_REGISTER_CONNECT = 108,
    ARM_REASON_REGISTER_DOWNLOAD = 109,
    ARM_REASON_START_APP = 110,
    ARM_REASON_CORRELATOR = 111,
    ARM_REASON_REPORT_MAIN = 112,
    ARM_REASON_REPORT_CLIENT = 113,
    ARM_REASON_REPORT_NETWORK = 114,
    ARM_REASON_REPORT_APPLICATION = 115,
    ARM_REASON_REPORT_CONNECT = 116,
    ARM_REASON_REPORT_DOWNLOAD = 117,
    ARM_REASON_STOP_APP = 118,
    ARM_REASON_DESTROY_APP = 119,
    ARM_REASON_CODE_PAGE = 120,
    ARM_REASON_SHORT_UTF8 = 121,
};

} // namespace qor
