#include "arm_adapter.h"

#include <windows.h>

#include "agent_log.h"
#include "entry_points.h"

namespace qor {

namespace {
const char kLibrary[] = "QorArm4.dll";
}

CArmAdapter::~CArmAdapter() {
    Unload();
}

bool CArmAdapter::Load(const std::string& folder, int32_t traceLevel, uint32_t areaMask,
                       const std::string& logFolder) {
    const std::string path = folder.empty() ? kLibrary : folder + "\\" + kLibrary;
    // No error box for a missing ARM library: the Collector runs on without it.
    const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE h = LoadLibraryA(path.c_str());
    const DWORD error = GetLastError();
    SetErrorMode(oldMode);
    if (!h) {
        LogMsg(LOG_ERROR, AREA_ALWAYS, "ERROR %d, ARM not initialized. Cannot load %s", int(error),
               kLibrary);
        return false;
    }
    init_ = qfw::EntryPoint<InitFn>(h, "QorArm4Init");
    report_ = qfw::EntryPoint<ReportFn>(h, "QorArm4ReportTran");
    end_ = qfw::EntryPoint<EndFn>(h, "QorArm4End");
    setErrorLevel_ = qfw::EntryPoint<SetErrorLevelFn>(h, "QorArm4SetErrorLevel");
    setLogPath_ = qfw::EntryPoint<SetLogPathFn>(h, "QorArm4SetLogPath");
    logMe_ = qfw::EntryPoint<LogMeFn>(h, "QorArm4LogMe");
    if (!init_ || !report_ || !end_ || !setErrorLevel_ || !setLogPath_ || !logMe_) {
        LogMsg(LOG_ERROR, AREA_ALWAYS, "Error loading functions in the %s.", kLibrary);
        FreeLibrary(h);
        return false;
    }
    library_ = h;
    loaded_ = true;
    setErrorLevel_(traceLevel);
    setLogPath_(logFolder.c_str());
    logMe_((areaMask & 8) ? 1 : 0);
    return true;
}

void CArmAdapter::ReportTransaction(int applIndex, const char* applName, const TRAN_DATA& data) {
    if (!loaded_)
        return;
    // One class per application index 0..39; anything else has no class to report through.
    if (applIndex < 0 || applIndex >= ARM_CLASS_COUNT) {
        LogMsg(LOG_ERROR, AREA_ALWAYS, "ARM transaction of application index %d not reported",
               applIndex);
        return;
    }
    TRAN_CLASS& c = classes_[applIndex];
    if (!(c.Flags & TRAN_CLASS_INITIALISED)) {
        if (data.connectTime != 0 && data.downloadTime != 0)
            c.Flags |= TRAN_CLASS_BROWSER;
        else
            c.Flags |= TRAN_CLASS_CUSTOM;
        const int32_t r = init_(applName ? applName : "", &c);
        lastResult_ = r;
        if (r != 0) {
            LogMsg(LOG_ERROR, AREA_ALWAYS, "Error %d initializing ARM transaction class, reason %d",
                   int(r), int(c.Reason));
            // The next transaction tries again, and its kind decides then.
            c.Flags &= ~(TRAN_CLASS_CUSTOM | TRAN_CLASS_BROWSER);
            return;
        }
    }
    TRAN_DATA copy = data;
    const int32_t r = report_(&c, &copy);
    lastResult_ = r;
    if (r < 0)
        LogMsg(LOG_ERROR, AREA_ALWAYS, "Error %d reporting ARM transaction class, reason %d",
               int(r), int(c.Reason));
}

void CArmAdapter::Unload() {
    if (!loaded_)
        return;
    for (TRAN_CLASS& c : classes_) {
        if (!(c.Flags & TRAN_CLASS_INITIALISED))
            continue;
        const int32_t r = end_(&c);
        if (r != 0)
            LogMsg(LOG_ERROR, AREA_ALWAYS, "Error %d closing ARM transaction class, reason %d",
                   int(r), int(c.Reason));
    }
    FreeLibrary(static_cast<HMODULE>(library_));
    library_ = nullptr;
    loaded_ = false;
}

} // namespace qor
