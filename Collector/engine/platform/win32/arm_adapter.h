// CArmAdapter: the Collector's side of the ARM link. Loads QorArm4.dll by name, keeps one
// transaction class per application index and reports finished transactions through it.
#pragma once

#include <cstdint>
#include <string>

#include "agent_data.h"
#include "arm_records.h"

namespace qor {

class CArmAdapter : public ArmReporter {
public:
    CArmAdapter() = default;
    ~CArmAdapter() override;
    CArmAdapter(const CArmAdapter&) = delete;
    CArmAdapter& operator=(const CArmAdapter&) = delete;

    // Loads folder\QorArm4.dll and binds its six entries; traceLevel and areaMask are the
    // agent's (settings words 40 and 41), logFolder where the adapter writes QorArm.log.
    bool Load(const std::string& folder, int32_t traceLevel, uint32_t areaMask,
              const std::string& logFolder);
    void ReportTransaction(int applIndex, const char* applName, const TRAN_DATA& data) override;
    void Unload() override;

    bool Loaded() const { return loaded_; }
    int32_t LastResult() const { return lastResult_; }
    const TRAN_CLASS& Class(int index) const { return classes_[index]; }

private:
    using InitFn = int32_t (*)(const char*, TRAN_CLASS*);
    using ReportFn = int32_t (*)(TRAN_CLASS*, const TRAN_DATA*);
    using EndFn = int32_t (*)(TRAN_CLASS*);
    using SetErrorLevelFn = int32_t (*)(int32_t);
    using SetLogPathFn = void (*)(const char*);
    using LogMeFn = uint8_t (*)(uint8_t);

    void* library_ = nullptr; // HMODULE
    bool loaded_ = false;
    InitFn init_ = nullptr;
    ReportFn report_ = nullptr;
    EndFn end_ = nullptr;
    SetErrorLevelFn setErrorLevel_ = nullptr;
    SetLogPathFn setLogPath_ = nullptr;
    LogMeFn logMe_ = nullptr;
    TRAN_CLASS classes_[ARM_CLASS_COUNT] = {};
    int32_t lastResult_ = 0;
};

} // namespace qor
