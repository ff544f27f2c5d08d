// Control entries of the SAP status-bar reader stand-in (tests load the same DLL).
#pragma once

#include <cstdint>

extern "C" {
// The next answers of GetSAPIdInfo (first call, every later call) and the word it gives.
typedef void(__stdcall* StandinSapAnswerFn)(int32_t first, int32_t later, const char* word);
// Calls so far, and the request and wait of the last one.
typedef int32_t(__stdcall* StandinSapCallsFn)(int32_t* lastRequest, int32_t* lastWait);
}
