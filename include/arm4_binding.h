// The part of the ARM 4.0 C binding that QorArm4 calls: types, sub-buffer formats and the
// functions of the outside ARM library (imported by ordinal). Written from the published
// binding's function list; only what is used here is declared. Window-free.
#pragma once

#include <cstdint>

extern "C" {

typedef int32_t arm_int32_t;
typedef int16_t arm_int16_t;
typedef int64_t arm_int64_t;
typedef uint8_t arm_uint8_t;
typedef int32_t arm_boolean_t;
typedef char arm_char_t;
typedef int32_t arm_error_t;
typedef int32_t arm_charset_t;
typedef int32_t arm_subbuffer_format_t;
typedef int32_t arm_tran_status_t;
typedef uint8_t arm_metric_slot_t;
typedef int16_t arm_metric_format_t;
typedef int16_t arm_metric_usage_t;
typedef int64_t arm_app_start_handle_t;
typedef int64_t arm_response_time_t; // nanoseconds
typedef int64_t arm_stop_time_t;     // milliseconds since 1970 UTC

typedef struct arm_id {
    union {
        arm_uint8_t uint8[16];
        uint32_t uint32[4];
        uint64_t uint64[2];
    } id_u;
} arm_id_t;

#define ARM_CORR_MAX_LENGTH 512
typedef struct arm_correlator {
    arm_uint8_t opaque[ARM_CORR_MAX_LENGTH];
} arm_correlator_t;

#define ARM_MSG_BUFFER_LENGTH 256
typedef arm_char_t arm_message_buffer_t[ARM_MSG_BUFFER_LENGTH];

#define ARM_NAME_MAX_CHARS 127
#define ARM_NAME_MAX_LENGTH 128
#define ARM_PROPERTY_URI_MAX_LENGTH 4096
#define ARM_METRIC_MAX_COUNT 7

#define ARM_CHARSET_ASCII 3
#define ARM_STATUS_GOOD 0
#define ARM_METRIC_FORMAT_GAUGE32 4
#define ARM_METRIC_USE_GENERAL 0
#define ARM_FLAG_NONE 0
#define ARM_FLAG_CORR_IN_PROCESS 0x00000004

#define ARM_SUBBUFFER_USER 3
#define ARM_SUBBUFFER_METRIC_VALUES 5
#define ARM_SUBBUFFER_TRAN_IDENTITY 104
#define ARM_SUBBUFFER_TRAN_CONTEXT 105
#define ARM_SUBBUFFER_METRIC_BINDINGS 106

typedef struct arm_subbuffer {
    arm_subbuffer_format_t format;
} arm_subbuffer_t;

typedef struct arm_buffer4 {
    arm_int32_t count;
    arm_subbuffer_t** subbuffer_array;
} arm_buffer4_t;

typedef struct arm_property {
    const arm_char_t* name;
    const arm_char_t* value;
} arm_property_t;

typedef struct arm_subbuffer_tran_identity {
    arm_subbuffer_t header;
    arm_int32_t identity_property_count;
    const arm_property_t* identity_property_array;
    arm_int32_t context_name_count;
    const arm_char_t** context_name_array;
    const arm_char_t* uri;
} arm_subbuffer_tran_identity_t;

typedef struct arm_subbuffer_tran_context {
    arm_subbuffer_t header;
    arm_int32_t context_value_count;
    const arm_char_t** context_value_array;
    const arm_char_t* uri;
} arm_subbuffer_tran_context_t;

typedef struct arm_subbuffer_user {
    arm_subbuffer_t header;
    const arm_char_t* name;
    arm_boolean_t id_valid;
    arm_id_t id;
} arm_subbuffer_user_t;

typedef struct arm_metric_binding {
    arm_metric_slot_t slot;
    arm_id_t id;
} arm_metric_binding_t;

typedef struct arm_subbuffer_metric_bindings {
    arm_subbuffer_t header;
    arm_int32_t count;
    const arm_metric_binding_t* metric_binding_array;
} arm_subbuffer_metric_bindings_t;

typedef struct arm_metric {
    arm_metric_slot_t slot;
    arm_metric_format_t format;
    arm_metric_usage_t usage;
    arm_boolean_t valid;
    union {
        int32_t gauge32;
        int64_t gauge64;
        const arm_char_t* string32;
    } metric_u;
} arm_metric_t;

typedef struct arm_subbuffer_metric_values {
    arm_subbuffer_t header;
    arm_int32_t count;
    const arm_metric_t* metric_value_array;
} arm_subbuffer_metric_values_t;

// Ordinals in the ARM library.
#define ARM_ORD_REGISTER_APPLICATION 1
#define ARM_ORD_DESTROY_APPLICATION 2
#define ARM_ORD_REGISTER_TRANSACTION 3
#define ARM_ORD_REGISTER_METRIC 4
#define ARM_ORD_START_APPLICATION 5
#define ARM_ORD_STOP_APPLICATION 6
#define ARM_ORD_REPORT_TRANSACTION 15
#define ARM_ORD_GENERATE_CORRELATOR 16
#define ARM_ORD_GET_ERROR_MESSAGE 20

arm_error_t arm_register_application(const arm_char_t* app_name, const arm_id_t* input_app_id,
                                     arm_int32_t flags, const arm_buffer4_t* buffer4,
                                     arm_id_t* output_app_id);
arm_error_t arm_destroy_application(const arm_id_t* app_id, arm_int32_t flags,
                                    const arm_buffer4_t* buffer4);
arm_error_t arm_register_transaction(const arm_id_t* app_id, const arm_char_t* tran_name,
                                     const arm_id_t* input_tran_id, arm_int32_t flags,
                                     const arm_buffer4_t* buffer4, arm_id_t* output_tran_id);
arm_error_t arm_register_metric(const arm_id_t* app_id, const arm_char_t* metric_name,
                                arm_metric_format_t metric_format, arm_metric_usage_t metric_usage,
                                const arm_char_t* metric_unit, const arm_id_t* input_metric_id,
                                arm_int32_t flags, const arm_buffer4_t* buffer4,
                                arm_id_t* output_metric_id);
arm_error_t arm_start_application(const arm_id_t* app_id, const arm_char_t* app_group,
                                  const arm_char_t* app_instance, arm_int32_t flags,
                                  const arm_buffer4_t* buffer4, arm_app_start_handle_t* app_handle);
arm_error_t arm_stop_application(arm_app_start_handle_t app_handle, arm_int32_t flags,
                                 const arm_buffer4_t* buffer4);
arm_error_t arm_report_transaction(arm_app_start_handle_t app_handle, const arm_id_t* tran_id,
                                   arm_tran_status_t tran_status, arm_response_time_t response_time,
                                   arm_stop_time_t stop_time,
                                   const arm_correlator_t* parent_correlator,
                                   const arm_correlator_t* current_correlator, arm_int32_t flags,
                                   const arm_buffer4_t* buffer4);
arm_error_t arm_generate_correlator(arm_app_start_handle_t app_handle, const arm_id_t* tran_id,
                                    const arm_correlator_t* parent_correlator, arm_int32_t flags,
                                    const arm_buffer4_t* buffer4,
                                    arm_correlator_t* current_correlator);
arm_error_t arm_get_error_message(arm_charset_t charset, arm_error_t code,
                                  arm_message_buffer_t msg);

} // extern "C"
