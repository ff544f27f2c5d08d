// QorArm4: reports the Collector's finished transactions to an ARM 4.0 agent. Each
// application gets an ARM application, a byte-count metric, a main transaction and its
// segment transactions; each report is the main transaction with the segments as children.
#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "arm4_binding.h"
#include "arm_records.h"
#include "object_security.h"

using qor::TRAN_CLASS;
using qor::TRAN_DATA;

namespace {

constexpr int kNameMax = 128;
constexpr int kTitleMax = 256;
constexpr int kUriMax = 4096;
constexpr int kLogonMax = 128;
constexpr size_t kLogTextMax = 14335;

// Module state; the caller serialises every call.
int32_t g_threshold = 1;
uint8_t g_logOn = 0;
char g_logDir[260] = "";
std::string g_lastLine;
bool g_logOffForGood = false;
std::vector<wchar_t> g_wide;
std::vector<char> g_utf8;

void WriteArmLogLine(const char* format, va_list ap) {
    static char text[kLogTextMax + 1];
    std::vsnprintf(text, sizeof text, format, ap);
    if (text[0] == '\0' || g_lastLine == text)
        return;
    const std::string path = std::string(g_logDir) + "\\" + "QorArm.log";
    HANDLE f = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           qor::SharedObjectAttributes(), OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (f == INVALID_HANDLE_VALUE) {
        g_logOffForGood = true;
        return;
    }
    char user[257] = "N/A";
    DWORD userLen = sizeof user;
    if (!GetUserNameA(user, &userLen))
        std::strcpy(user, "N/A");
    const time_t now = time(nullptr);
    const char* date = ctime(&now);
    std::string line;
    line.resize(std::strlen(text) + 400);
    const int n = std::snprintf(&line[0], line.size(), "%014.3f %.19s (%s) [%04x] %s %s\r\n",
                                double(GetTickCount()) / 1000.0, date ? date : "", user,
                                unsigned(GetCurrentThreadId()), text, "");
    DWORD put = 0;
    if (n > 0)
        WriteFile(f, line.data(), DWORD(std::min<size_t>(size_t(n), line.size() - 1)), &put,
                  nullptr);
    CloseHandle(f);
    g_lastLine = text;
}

void ArmLog(int level, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(gnu_printf, 2, 3)))
#endif
    ;

void ArmLog(int level, const char* format, ...) {
    if (level > g_threshold || !g_logOn || g_logOffForGood)
        return;
    va_list ap;
    va_start(ap, format);
    WriteArmLogLine(format, ap);
    va_end(ap);
}

const char* ArmErrorText(arm_error_t code, arm_message_buffer_t buffer) {
    std::strcpy(buffer, "no message");
    arm_get_error_message(ARM_CHARSET_ASCII, code, buffer);
    buffer[ARM_MSG_BUFFER_LENGTH - 1] = '\0';
    return buffer;
}

bool IsAscii(const char* s) {
    for (; *s; ++s)
        if (uint8_t(*s) >= 0x80)
            return false;
    return true;
}

// ANSI text to UTF-8 in at most n bytes (terminator included); a text too long ends in
// three or more dots and never in a broken character.
bool ConvertToUTF8(const char* source, char* destination, int n, int32_t* reason) {
    std::memset(destination, 0, size_t(n));
    if (IsAscii(source)) {
        const size_t len = std::strlen(source);
        if (len < size_t(n)) {
            std::memcpy(destination, source, len);
        } else {
            std::memcpy(destination, source, size_t(n - 4));
            std::memcpy(destination + n - 4, "...", 3);
        }
        return true;
    }
    const int wideLen = MultiByteToWideChar(CP_ACP, 0, source, -1, nullptr, 0);
    if (wideLen <= 0) {
        ArmLog(1, "%s MultiToWide failed rc %d", "ConvertToUTF8", int(GetLastError()));
        *reason = qor::ARM_REASON_CODE_PAGE;
        return false;
    }
    if (g_wide.size() < size_t(wideLen)) {
        try {
            g_wide.resize(size_t(wideLen));
        } catch (...) {
            ArmLog(1, "%s failed to get storage length %d", "ConvertToUTF8", wideLen);
            *reason = qor::ARM_REASON_STORAGE;
            return false;
        }
    }
    if (MultiByteToWideChar(CP_ACP, 0, source, -1, g_wide.data(), wideLen) <= 0) {
        ArmLog(1, "%s MultiToWide failed rc %d", "ConvertToUTF8", int(GetLastError()));
        *reason = qor::ARM_REASON_CODE_PAGE;
        return false;
    }
    const int utf8Len =
        WideCharToMultiByte(CP_UTF8, 0, g_wide.data(), -1, nullptr, 0, nullptr, nullptr);
    if (utf8Len <= 0) {
        ArmLog(1, "%s MultiToWide failed rc %d", "ConvertToUTF8", int(GetLastError()));
        *reason = qor::ARM_REASON_CODE_PAGE;
        return false;
    }
    if (g_utf8.size() < size_t(utf8Len)) {
        try {
            g_utf8.resize(size_t(utf8Len));
        } catch (...) {
            ArmLog(1, "%s failed to get storage length %d", "ConvertToUTF8", utf8Len);
            *reason = qor::ARM_REASON_STORAGE;
            return false;
        }
    }
    WideCharToMultiByte(CP_UTF8, 0, g_wide.data(), -1, g_utf8.data(), utf8Len, nullptr, nullptr);
    if (utf8Len < 2) {
        *reason = qor::ARM_REASON_SHORT_UTF8;
        return false;
    }
    char* text = g_utf8.data();
    if (utf8Len > n) {
        text[n - 1] = '\0';
        int i = n - 4;
        uint8_t replaced = uint8_t(text[i]);
        std::memset(text + i, '.', 3);
        while (i > 0 && (replaced & 0xC0) == 0x80) {
            --i;
            replaced = uint8_t(text[i]);
            text[i] = '.';
        }
    }
    std::strncpy(destination, text, size_t(n - 1));
    ArmLog(4, "%s converted UTF8 string len %d <%s>", "ConvertToUTF8",
           int(std::strlen(destination)), destination);
    return true;
}

arm_id_t* Id(qor::ArmId& id) {
    return reinterpret_cast<arm_id_t*>(&id);
}

} // namespace

extern "C" {

int32_t QorArm4Init(const char* name, TRAN_CLASS* cls) {
    static const char kLabel[] = "QorArm4Init";
    if (!name || !cls) {
        ArmLog(1, "%s required parm(s) missing", kLabel);
        return qor::ARM_ADAPTER_MISSING_ARGUMENT;
    }
    cls->Reason = 0;
    if (!(cls->Flags & (qor::TRAN_CLASS_CUSTOM | qor::TRAN_CLASS_BROWSER)))
        cls->Flags |= qor::TRAN_CLASS_CUSTOM;
    const bool custom = (cls->Flags & qor::TRAN_CLASS_CUSTOM) != 0;
    ArmLog(2, "%s setting up application <%s> as %s", kLabel, name,
           custom ? "custom app" : "browser app");
    if (std::strlen(name) + 5 > size_t(kNameMax)) {
        ArmLog(1, "%s product + application name <%s> exceeds max len %d", kLabel, name, kNameMax);
        return qor::ARM_ADAPTER_NAME_TOO_LONG;
    }
    const std::string armName = std::string("RUX ") + name;
    arm_message_buffer_t msg;
    arm_error_t rc = arm_register_application(armName.c_str(), nullptr, ARM_FLAG_NONE, nullptr,
                                              Id(cls->ApplicationId));
    if (rc < 0) {
        cls->Reason = qor::ARM_REASON_REGISTER_APP;
        ArmLog(1, "%s arm_reg_app failed rc %d reason %s", kLabel, int(rc), ArmErrorText(rc, msg));
        return rc;
    }
    arm_id_t metric{};
    rc = arm_register_metric(Id(cls->ApplicationId), "Total Bytes", ARM_METRIC_FORMAT_GAUGE32,
                             ARM_METRIC_USE_GENERAL, "Total Bytes Transferred", nullptr,
                             ARM_FLAG_NONE, nullptr, &metric);
    if (rc < 0) {
        cls->Reason = qor::ARM_REASON_REGISTER_METRIC;
        ArmLog(1, "%s arm_reg_metric failed rc %d reason %s", kLabel, int(rc),
               ArmErrorText(rc, msg));
        return rc;
    }
    arm_metric_binding_t binding{};
    binding.slot = 0;
    binding.id = metric;
    arm_subbuffer_metric_bindings_t bindings{};
    bindings.header.format = ARM_SUBBUFFER_METRIC_BINDINGS;
    bindings.count = 1;
    bindings.metric_binding_array = &binding;
    const arm_char_t* contextNames[1] = {"Window Title"};
    arm_subbuffer_tran_identity_t identity{};
    identity.header.format = ARM_SUBBUFFER_TRAN_IDENTITY;
    identity.identity_property_count = 0;
    identity.identity_property_array = nullptr;
    identity.context_name_count = 1;
    identity.context_name_array = contextNames;
    identity.uri = nullptr;
    arm_subbuffer_t* subs[2] = {&bindings.header, &identity.header};
    arm_buffer4_t buffer{2, subs};

    struct Registration {
        const char* name;
        qor::ArmId* id;
        int32_t reason;
    };
    const Registration customSet[] = {
        {name, &cls->MainTransactionId, qor::ARM_REASON_REGISTER_MAIN},
        {"Client Time", &cls->ClientTimeId, qor::ARM_REASON_REGISTER_CLIENT},
        {"Network Time", &cls->NetworkTimeId, qor::ARM_REASON_REGISTER_NETWORK},
        {"Application Time", &cls->ApplicationTimeId, qor::ARM_REASON_REGISTER_APPLICATION}};
    const Registration browserSet[] = {
        {name, &cls->MainTransactionId, qor::ARM_REASON_REGISTER_MAIN},
        {"Connect Time", &cls->ConnectTimeId, qor::ARM_REASON_REGISTER_CONNECT},
        {"Download Time", &cls->DownloadTimeId, qor::ARM_REASON_REGISTER_DOWNLOAD}};
    const Registration* set = custom ? customSet : browserSet;
    const int count = custom ? 4 : 3;
    for (int i = 0; i < count; ++i) {
        rc = arm_register_transaction(Id(cls->ApplicationId), set[i].name, nullptr, ARM_FLAG_NONE,
                                      &buffer, Id(*set[i].id));
        if (rc < 0) {
            cls->Reason = set[i].reason;
            ArmLog(1, "%s arm_reg_tran %s failed rc %d reason %s", kLabel, set[i].name, int(rc),
                   ArmErrorText(rc, msg));
            return rc;
        }
    }
    arm_app_start_handle_t handle = 0;
    rc = arm_start_application(Id(cls->ApplicationId), name, nullptr, ARM_FLAG_NONE, nullptr,
                               &handle);
    if (rc < 0) {
        cls->Reason = qor::ARM_REASON_START_APP;
        ArmLog(1, "%s arm_start_app for %s failed rc %d reason %s", kLabel, name, int(rc),
               ArmErrorText(rc, msg));
        return rc;
    }
    cls->ApplicationHandle = handle;
    ArmLog(2, "%s application <%s> successfully initialized", kLabel, name);
    cls->Flags |= qor::TRAN_CLASS_INITIALISED;
    return qor::ARM_ADAPTER_OK;
}

int32_t QorArm4ReportTran(TRAN_CLASS* cls, const TRAN_DATA* data) {
    static const char kLabel[] = "QorArm4RepTran";
    ArmLog(3, "%s enter", kLabel);
    if (!cls || !data) {
        ArmLog(1, "%s required parm(s) missing", kLabel);
        return qor::ARM_ADAPTER_MISSING_ARGUMENT;
    }
    cls->Reason = 0;
    if (!(cls->Flags & qor::TRAN_CLASS_INITIALISED)) {
        ArmLog(1, "%s TRAN_CLASS instance not initialized", kLabel);
        return qor::ARM_ADAPTER_NOT_INITIALISED;
    }
    if (!(cls->Flags & (qor::TRAN_CLASS_CUSTOM | qor::TRAN_CLASS_BROWSER))) {
        ArmLog(1, "%s app type not specified", kLabel);
        return qor::ARM_ADAPTER_NO_TYPE;
    }
    const char* title = data->windowTitle ? data->windowTitle : "No Window Title Found";
    const char* uri = data->uri ? data->uri : "Unknown";
    const char* logon = data->logonId ? data->logonId : "No LogonId Found";
    ArmLog(4, "%s windowTitle <%s>", kLabel, title);
    ArmLog(4, "%s uri <%s>", kLabel, uri);
    ArmLog(4, "%s logonId <%s>", kLabel, logon);
    static char title8[kTitleMax], uri8[kUriMax], logon8[kLogonMax];
    if (!ConvertToUTF8(title, title8, kTitleMax, &cls->Reason) ||
        !ConvertToUTF8(uri, uri8, kUriMax, &cls->Reason) ||
        !ConvertToUTF8(logon, logon8, kLogonMax, &cls->Reason))
        return qor::ARM_ADAPTER_CONVERSION;

    arm_subbuffer_user_t user{};
    user.header.format = ARM_SUBBUFFER_USER;
    user.name = logon8;
    user.id_valid = 0;
    const arm_char_t* values[1] = {title8};
    arm_subbuffer_tran_context_t context{};
    context.header.format = ARM_SUBBUFFER_TRAN_CONTEXT;
    context.context_value_count = 1;
    context.context_value_array = values;
    context.uri = uri8;
    arm_subbuffer_t* corrSubs[2] = {&user.header, &context.header};
    arm_buffer4_t corrBuffer{2, corrSubs};
    arm_message_buffer_t msg;
    static arm_correlator_t correlator;
    std::memset(&correlator, 0, sizeof correlator);
    arm_error_t rc =
        arm_generate_correlator(cls->ApplicationHandle, Id(cls->MainTransactionId), nullptr,
                                ARM_FLAG_CORR_IN_PROCESS, &corrBuffer, &correlator);
    if (rc < 0) {
        cls->Reason = qor::ARM_REASON_CORRELATOR;
        ArmLog(1, "%s arm_gen_corr failed rc %d reason %s", kLabel, int(rc), ArmErrorText(rc, msg));
        return rc;
    }
    ArmLog(4, "%s startTimeUTC    %d", kLabel, int(data->startTimeUTC));
    ArmLog(4, "%s responseTime    %d", kLabel, int(data->responseTime));
    ArmLog(4, "%s clientTime      %d", kLabel, int(data->clientTime));
    ArmLog(4, "%s networkTime     %d", kLabel, int(data->networkTime));
    ArmLog(4, "%s applicationTime %d", kLabel, int(data->applicationTime));
    ArmLog(4, "%s connectTime     %d", kLabel, int(data->connectTime));
    ArmLog(4, "%s downloadTime    %d", kLabel, int(data->downloadTime));
    ArmLog(4, "%s totalBytes      %d", kLabel, int(data->totalBytes));

    arm_metric_t metrics[ARM_METRIC_MAX_COUNT];
    std::memset(metrics, 0, sizeof metrics);
    for (int i = 0; i < ARM_METRIC_MAX_COUNT; ++i) {
        metrics[i].slot = arm_metric_slot_t(i);
        metrics[i].valid = 0;
    }
    metrics[0].format = ARM_METRIC_FORMAT_GAUGE32;
    metrics[0].usage = ARM_METRIC_USE_GENERAL;
    metrics[0].valid = 1;
    metrics[0].metric_u.gauge32 = data->totalBytes;
    arm_subbuffer_metric_values_t values8{};
    values8.header.format = ARM_SUBBUFFER_METRIC_VALUES;
    values8.count = ARM_METRIC_MAX_COUNT;
    values8.metric_value_array = metrics;
    arm_subbuffer_t* reportSubs[3] = {&values8.header, &user.header, &context.header};
    arm_buffer4_t reportBuffer{3, reportSubs};

    // 64-bit throughout: a response of over 2.1 s is more than 2^31 ns.
    const arm_stop_time_t stop = arm_stop_time_t(data->startTimeUTC) * 1000 + data->responseTime;
    const arm_int64_t kNsPerMs = 1000000;
    rc = arm_report_transaction(cls->ApplicationHandle, Id(cls->MainTransactionId), ARM_STATUS_GOOD,
                                arm_int64_t(data->responseTime) * kNsPerMs, stop, nullptr,
                                &correlator, ARM_FLAG_NONE, &reportBuffer);
    if (rc < 0) {
        cls->Reason = qor::ARM_REASON_REPORT_MAIN;
        ArmLog(1, "%s arm_rep_tran %s failed rc %d reason %s", kLabel, "Response Time", int(rc),
               ArmErrorText(rc, msg));
        return rc;
    }
    struct Segment {
        const char* name;
        qor::ArmId* id;
        int32_t ms;
        int32_t reason;
    };
    const bool custom = (cls->Flags & qor::TRAN_CLASS_CUSTOM) != 0;
    const Segment customSet[] = {
        {"Client Time", &cls->ClientTimeId, data->clientTime, qor::ARM_REASON_REPORT_CLIENT},
        {"Network Time", &cls->NetworkTimeId, data->networkTime, qor::ARM_REASON_REPORT_NETWORK},
        {"Application Time", &cls->ApplicationTimeId, data->applicationTime,
         qor::ARM_REASON_REPORT_APPLICATION}};
    const Segment browserSet[] = {
        {"Connect Time", &cls->ConnectTimeId, data->connectTime, qor::ARM_REASON_REPORT_CONNECT},
        {"Download Time", &cls->DownloadTimeId, data->downloadTime,
         qor::ARM_REASON_REPORT_DOWNLOAD}};
    const Segment* set = custom ? customSet : browserSet;
    const int count = custom ? 3 : 2;
    for (int i = 0; i < count; ++i) {
        rc = arm_report_transaction(cls->ApplicationHandle, Id(*set[i].id), ARM_STATUS_GOOD,
                                    arm_int64_t(set[i].ms) * kNsPerMs, stop, &correlator, nullptr,
                                    ARM_FLAG_NONE, &reportBuffer);
        if (rc < 0) {
            cls->Reason = set[i].reason;
            ArmLog(1, "%s arm_rep_tran %s failed rc %d reason %s", kLabel, set[i].name, int(rc),
                   ArmErrorText(rc, msg));
            return rc;
        }
    }
    ArmLog(3, "%s transaction successfully reported...", kLabel);
    return qor::ARM_ADAPTER_OK;
}

int32_t QorArm4End(TRAN_CLASS* cls) {
    static const char kLabel[] = "QorArm4End";
    if (!cls) {
        ArmLog(1, "%s required parm(s) missing", kLabel);
        return qor::ARM_ADAPTER_MISSING_ARGUMENT;
    }
    cls->Reason = 0;
    if (!(cls->Flags & qor::TRAN_CLASS_INITIALISED))
        return qor::ARM_ADAPTER_NOT_INITIALISED;
    arm_message_buffer_t msg;
    arm_error_t rc = arm_stop_application(cls->ApplicationHandle, ARM_FLAG_NONE, nullptr);
    if (rc < 0) {
        cls->Reason = qor::ARM_REASON_STOP_APP;
        ArmLog(1, "%s arm_stop_app failed rc %d reason %s", kLabel, int(rc), ArmErrorText(rc, msg));
        return rc;
    }
    rc = arm_destroy_application(Id(cls->ApplicationId), ARM_FLAG_NONE, nullptr);
    if (rc < 0) {
        cls->Reason = qor::ARM_REASON_DESTROY_APP;
        ArmLog(1, "%s arm_destroy_app failed rc %d reason %s", kLabel, int(rc),
               ArmErrorText(rc, msg));
        return rc;
    }
    ArmLog(3, "%s application successfully destroyed...", kLabel);
    return qor::ARM_ADAPTER_OK;
}

uint8_t QorArm4LogMe(uint8_t on) {
    g_logOn = on;
    return g_logOn;
}

int32_t QorArm4SetErrorLevel(int32_t threshold) {
    g_threshold = threshold;
    return g_threshold;
}

void QorArm4SetLogPath(const char* folder) {
    // The module keeps at most 259 characters; a longer folder is cut.
    std::snprintf(g_logDir, sizeof g_logDir, "%s", folder ? folder : "");
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
    return TRUE;
}

} // extern "C"
