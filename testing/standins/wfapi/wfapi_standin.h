// Control entry points of the MetaFrame stand-in: a test sets the answer of each
// information class and reads back how the session queries were made.
#pragma once

#include <cstdint>

struct WfStandinCall {
    uint32_t server;  // server handle of the last query
    uint32_t session; // session id of the last query
    int32_t infoClass;
};

// Every class fails with error 1 until answered.
typedef void(__stdcall* WfStandinResetFn)();
// ok 0: the query fails with error; ok 1: it answers a copy of size bytes of data.
typedef void(__stdcall* WfStandinAnswerFn)(int32_t infoClass, int32_t ok, const void* data,
                                           uint32_t size, uint32_t error);
typedef uint32_t(__stdcall* WfStandinQueriesFn)(int32_t infoClass);
// Buffers handed out and not yet given back to WFFreeMemory.
typedef int32_t(__stdcall* WfStandinOutstandingFn)();
typedef void(__stdcall* WfStandinLastCallFn)(WfStandinCall* out);
