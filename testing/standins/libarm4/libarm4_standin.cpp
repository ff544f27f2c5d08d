// Stand-in for the ARM 4.0 library: records every call as a text line (and appends it to
// the file named by QOR_LIBARM4_RECORD when that is set), checks the
// arguments against the binding's rules (known ids and handles, name lengths, sub-buffer
// formats, metric slots), and fails a chosen call with a chosen code when told to.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "arm4_binding.h"

namespace {

std::vector<std::string> g_calls;
int g_violations = 0;
uint32_t g_nextId = 1;
int64_t g_nextHandle = 0x100000001ll;
std::map<uint32_t, std::string> g_ids; // registered ids by number
std::map<int64_t, bool> g_handles;     // started (true) or stopped (false)
struct Fault {
    int nth;
    arm_error_t code;
};
std::map<std::string, Fault> g_faults;
std::map<std::string, int> g_counts;

constexpr arm_error_t kBadArgument = -20;
constexpr arm_error_t kStoppedHandle = -21; // a handle used after its application stopped
constexpr uint32_t kIdMark = 0xA4A4A4A4u;

// A test that runs the library inside another program names a file to get the calls in.
void Record(const std::string& line) {
    g_calls.push_back(line);
    char path[MAX_PATH];
    const DWORD n = GetEnvironmentVariableA("QOR_LIBARM4_RECORD", path, sizeof path);
    if (n == 0 || n >= sizeof path)
        return;
    if (FILE* f = std::fopen(path, "ab")) {
        std::fprintf(f, "%s\r\n", line.c_str());
        std::fclose(f);
    }
}

bool Violation(const char* fn, const std::string& why) {
    ++g_violations;
    Record(std::string("VIOLATION ") + fn + ": " + why);
    return false;
}

arm_error_t Bad(const char* fn, const std::string& why) {
    Violation(fn, why);
    return kBadArgument;
}

// true when the call is to fail; code receives the injected code.
bool Injected(const char* fn, arm_error_t* code) {
    const int n = ++g_counts[fn];
    auto it = g_faults.find(fn);
    if (it == g_faults.end() || it->second.nth != n)
        return false;
    *code = it->second.code;
    g_faults.erase(it);
    Record(std::string(fn) + " FAILED " + std::to_string(*code));
    return true;
}

bool NameOk(const char* fn, const char* what, const char* s, size_t max, bool required = true) {
    if (!s)
        return required ? Violation(fn, std::string(what) + " null") : true;
    if (std::strlen(s) > max)
        return Violation(fn, std::string(what) + " longer than " + std::to_string(max));
    return true;
}

void NewId(arm_id_t* id, const std::string& name) {
    std::memset(id, 0, sizeof *id);
    id->id_u.uint32[0] = g_nextId;
    id->id_u.uint32[1] = kIdMark;
    g_ids[g_nextId++] = name;
}

const std::string* Known(const arm_id_t* id) {
    if (!id || id->id_u.uint32[1] != kIdMark)
        return nullptr;
    auto it = g_ids.find(id->id_u.uint32[0]);
    return it == g_ids.end() ? nullptr : &it->second;
}

// Checks a buffer and appends a summary of its sub-buffers to line.
bool BufferOk(const char* fn, const arm_buffer4_t* b, std::string& line) {
    if (!b)
        return true;
    if (b->count < 0 || (b->count > 0 && !b->subbuffer_array))
        return Violation(fn, "bad buffer count");
    for (int i = 0; i < b->count; ++i) {
        const arm_subbuffer_t* s = b->subbuffer_array[i];
        if (!s)
            return Violation(fn, "null sub-buffer");
        char f[48];
        std::snprintf(f, sizeof f, " sub%d", int(s->format));
        line += f;
        switch (s->format) {
        case ARM_SUBBUFFER_USER: {
            auto u = reinterpret_cast<const arm_subbuffer_user_t*>(s);
            if (!NameOk(fn, "user name", u->name, ARM_NAME_MAX_CHARS))
                return false;
            line += " user=" + std::string(u->name) + (u->id_valid ? " userid" : "");
            break;
        }
        case ARM_SUBBUFFER_METRIC_VALUES: {
            auto m = reinterpret_cast<const arm_subbuffer_metric_values_t*>(s);
            if (m->count < 0 || m->count > ARM_METRIC_MAX_COUNT || !m->metric_value_array)
                return Violation(fn, "bad metric value count");
            for (int k = 0; k < m->count; ++k) {
                const arm_metric_t& v = m->metric_value_array[k];
                if (v.slot >= ARM_METRIC_MAX_COUNT)
                    return Violation(fn, "metric slot out of range");
                if (v.valid) {
                    if (v.format != ARM_METRIC_FORMAT_GAUGE32)
                        return Violation(fn, "metric format");
                    line += " metric" + std::to_string(v.slot) + "=" +
                            std::to_string(v.metric_u.gauge32);
                }
            }
            break;
        }
        case ARM_SUBBUFFER_TRAN_IDENTITY: {
            auto t = reinterpret_cast<const arm_subbuffer_tran_identity_t*>(s);
            if (t->identity_property_count < 0 || t->context_name_count < 0 ||
                t->context_name_count > 20 || (t->context_name_count && !t->context_name_array))
                return Violation(fn, "bad identity counts");
            for (int k = 0; k < t->context_name_count; ++k) {
                if (!NameOk(fn, "context name", t->context_name_array[k], ARM_NAME_MAX_CHARS))
                    return false;
                line += " context=" + std::string(t->context_name_array[k]);
            }
            if (t->uri)
                line += " uri=" + std::string(t->uri);
            break;
        }
        case ARM_SUBBUFFER_TRAN_CONTEXT: {
            auto c = reinterpret_cast<const arm_subbuffer_tran_context_t*>(s);
            if (c->context_value_count < 0 || c->context_value_count > 20 ||
                (c->context_value_count && !c->context_value_array))
                return Violation(fn, "bad context counts");
            for (int k = 0; k < c->context_value_count; ++k) {
                if (!NameOk(fn, "context value", c->context_value_array[k], 255))
                    return false;
                line += " value=" + std::string(c->context_value_array[k]);
            }
            if (!NameOk(fn, "uri", c->uri, ARM_PROPERTY_URI_MAX_LENGTH - 1, false))
                return false;
            if (c->uri)
                line += " uri=" + std::string(c->uri);
            break;
        }
        case ARM_SUBBUFFER_METRIC_BINDINGS: {
            auto m = reinterpret_cast<const arm_subbuffer_metric_bindings_t*>(s);
            if (m->count < 0 || m->count > ARM_METRIC_MAX_COUNT || !m->metric_binding_array)
                return Violation(fn, "bad binding count");
            for (int k = 0; k < m->count; ++k) {
                const std::string* metric = Known(&m->metric_binding_array[k].id);
                if (!metric || m->metric_binding_array[k].slot >= ARM_METRIC_MAX_COUNT)
                    return Violation(fn, "binding of an unknown metric");
                line +=
                    " binding" + std::to_string(m->metric_binding_array[k].slot) + "=" + *metric;
            }
            break;
        }
        default:
            return Violation(fn, "unknown sub-buffer format");
        }
    }
    return true;
}

// 0 when the handle is started; a stopped one is the caller's right to try and fail.
arm_error_t StartedHandle(const char* fn, arm_app_start_handle_t h) {
    auto it = g_handles.find(h);
    if (it == g_handles.end())
        return Bad(fn, "unknown application handle");
    if (!it->second) {
        Record(std::string(fn) + " REFUSED stopped handle");
        return kStoppedHandle;
    }
    return 0;
}

} // namespace

extern "C" {

arm_error_t arm_register_application(const arm_char_t* app_name, const arm_id_t* input_app_id,
                                     arm_int32_t flags, const arm_buffer4_t* buffer4,
                                     arm_id_t* output_app_id) {
    const char* fn = "register_application";
    arm_error_t code;
    if (Injected(fn, &code))
        return code;
    std::string line = std::string(fn) + " name=" + (app_name ? app_name : "(null)");
    if (!output_app_id || flags != 0)
        return Bad(fn, "no output id or flags");
    if (!NameOk(fn, "name", app_name, ARM_NAME_MAX_CHARS) || !BufferOk(fn, buffer4, line))
        return kBadArgument;
    if (input_app_id)
        line += " input-id";
    NewId(output_app_id, app_name);
    Record(line);
    return 0;
}

arm_error_t arm_destroy_application(const arm_id_t* app_id, arm_int32_t, const arm_buffer4_t*) {
    const char* fn = "destroy_application";
    arm_error_t code;
    if (Injected(fn, &code))
        return code;
    const std::string* name = Known(app_id);
    if (!name)
        return Bad(fn, "unknown application id");
    Record(std::string(fn) + " name=" + *name);
    return 0;
}

arm_error_t arm_register_transaction(const arm_id_t* app_id, const arm_char_t* tran_name,
                                     const arm_id_t* input_tran_id, arm_int32_t flags,
                                     const arm_buffer4_t* buffer4, arm_id_t* output_tran_id) {
    const char* fn = "register_transaction";
    arm_error_t code;
    if (Injected(fn, &code))
        return code;
    std::string line = std::string(fn) + " name=" + (tran_name ? tran_name : "(null)");
    if (!Known(app_id))
        return Bad(fn, "unknown application id");
    if (!NameOk(fn, "name", tran_name, ARM_NAME_MAX_CHARS) || !BufferOk(fn, buffer4, line))
        return kBadArgument;
    if (!output_tran_id || flags != 0 || input_tran_id)
        return Bad(fn, "output, flags or input id");
    NewId(output_tran_id, tran_name);
    Record(line);
    return 0;
}

arm_error_t arm_register_metric(const arm_id_t* app_id, const arm_char_t* metric_name,
                                arm_metric_format_t metric_format, arm_metric_usage_t metric_usage,
                                const arm_char_t* metric_unit, const arm_id_t*, arm_int32_t,
                                const arm_buffer4_t*, arm_id_t* output_metric_id) {
    const char* fn = "register_metric";
    arm_error_t code;
    if (Injected(fn, &code))
        return code;
    if (!Known(app_id))
        return Bad(fn, "unknown application id");
    if (!NameOk(fn, "name", metric_name, ARM_NAME_MAX_CHARS) ||
        !NameOk(fn, "unit", metric_unit, ARM_NAME_MAX_CHARS, false))
        return kBadArgument;
    if (metric_format < 1 || metric_format > 10 || metric_usage < 0 || !output_metric_id)
        return Bad(fn, "format, usage or output");
    NewId(output_metric_id, metric_name);
    Record(std::string(fn) + " name=" + metric_name + " format=" + std::to_string(metric_format) +
           " usage=" + std::to_string(metric_usage) + " unit=" + (metric_unit ? metric_unit : ""));
    return 0;
}

arm_error_t arm_start_application(const arm_id_t* app_id, const arm_char_t* app_group,
                                  const arm_char_t* app_instance, arm_int32_t, const arm_buffer4_t*,
                                  arm_app_start_handle_t* app_handle) {
    const char* fn = "start_application";
    arm_error_t code;
    if (Injected(fn, &code))
        return code;
    const std::string* name = Known(app_id);
    if (!name || !app_handle)
        return Bad(fn, "unknown application id or no handle");
    if (!NameOk(fn, "group", app_group, 255, false) ||
        !NameOk(fn, "instance", app_instance, 255, false))
        return kBadArgument;
    *app_handle = g_nextHandle++;
    g_handles[*app_handle] = true;
    Record(std::string(fn) + " app=" + *name + " group=" + (app_group ? app_group : "(null)") +
           (app_instance ? " instance" : ""));
    return 0;
}

arm_error_t arm_stop_application(arm_app_start_handle_t app_handle, arm_int32_t,
                                 const arm_buffer4_t*) {
    const char* fn = "stop_application";
    arm_error_t code;
    if (Injected(fn, &code))
        return code;
    if (const arm_error_t rc = StartedHandle(fn, app_handle))
        return rc;
    g_handles[app_handle] = false;
    Record(fn);
    return 0;
}

arm_error_t arm_report_transaction(arm_app_start_handle_t app_handle, const arm_id_t* tran_id,
                                   arm_tran_status_t tran_status, arm_response_time_t response_time,
                                   arm_stop_time_t stop_time,
                                   const arm_correlator_t* parent_correlator,
                                   const arm_correlator_t* current_correlator, arm_int32_t flags,
                                   const arm_buffer4_t* buffer4) {
    const char* fn = "report_transaction";
    arm_error_t code;
    if (Injected(fn, &code))
        return code;
    if (const arm_error_t rc = StartedHandle(fn, app_handle))
        return rc;
    const std::string* tran = Known(tran_id);
    if (!tran)
        return Bad(fn, "unknown transaction id");
    if (response_time < 0 || stop_time < 0 || tran_status < 0 || tran_status > 3 || flags != 0)
        return Bad(fn, "negative time, status or flags");
    char f[160];
    std::snprintf(f, sizeof f, " tran=%s status=%d response=%lld stop=%lld parent=%d current=%d",
                  tran->c_str(), int(tran_status), (long long)response_time, (long long)stop_time,
                  parent_correlator ? 1 : 0, current_correlator ? 1 : 0);
    std::string line = std::string(fn) + f;
    if (!BufferOk(fn, buffer4, line))
        return kBadArgument;
    Record(line);
    return 0;
}

arm_error_t arm_generate_correlator(arm_app_start_handle_t app_handle, const arm_id_t* tran_id,
                                    const arm_correlator_t* parent_correlator, arm_int32_t flags,
                                    const arm_buffer4_t* buffer4,
                                    arm_correlator_t* current_correlator) {
    const char* fn = "generate_correlator";
    arm_error_t code;
    if (Injected(fn, &code))
        return code;
    if (const arm_error_t rc = StartedHandle(fn, app_handle))
        return rc;
    const std::string* tran = Known(tran_id);
    if (!tran || !current_correlator)
        return Bad(fn, "unknown transaction id or no correlator");
    std::string line = std::string(fn) + " tran=" + *tran + " flags=" + std::to_string(flags) +
                       (parent_correlator ? " parent" : "");
    if (!BufferOk(fn, buffer4, line))
        return kBadArgument;
    std::memset(current_correlator, 0, sizeof *current_correlator);
    current_correlator->opaque[0] = 0x00;
    current_correlator->opaque[1] = 0x10; // length 16, big-endian as the binding stores it
    Record(line);
    return 0;
}

arm_error_t arm_get_error_message(arm_charset_t charset, arm_error_t code,
                                  arm_message_buffer_t msg) {
    if (charset != ARM_CHARSET_ASCII || !msg)
        return Bad("get_error_message", "charset or buffer");
    std::snprintf(msg, ARM_MSG_BUFFER_LENGTH, "stand-in error %d", int(code));
    return 0;
}

// ---- controls for the tests ----

void Libarm4StandinReset() {
    g_calls.clear();
    g_violations = 0;
    g_faults.clear();
    g_counts.clear();
}

// The nth call (from 1, counted from now) of function fails with code.
void Libarm4StandinFail(const char* function, int nth, int32_t code) {
    g_faults[function] = Fault{nth + g_counts[function], code};
}

int Libarm4StandinCallCount() {
    return int(g_calls.size());
}

// Copies call i (from 0); returns its length, or -1.
int Libarm4StandinCall(int i, char* buffer, int size) {
    if (i < 0 || i >= int(g_calls.size()) || size <= 0)
        return -1;
    std::snprintf(buffer, size_t(size), "%s", g_calls[size_t(i)].c_str());
    return int(g_calls[size_t(i)].size());
}

int Libarm4StandinViolations() {
    return g_violations;
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
    return TRUE;
}

} // extern "C"
