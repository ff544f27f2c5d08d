// A transaction store over the test doubles; Make() builds it again after a test has
// changed its settings.
#pragma once

#include "agent_data.h"
#include "store_doubles.h"

#include <gtest/gtest.h>

#include <memory>

namespace qor_test {

class StoreFixture : public ::testing::Test {
protected:
    FakeClock clock;
    FixedZone zone;
    RecordingRows rows;
    TableRules rules;
    RecordingHistory history;
    std::unique_ptr<qor::SharedMemory> shared{new qor::SharedMemory()};
    qor::StoreSettings settings;
    std::unique_ptr<qor::CAgentData> store;

    void SetUp() override {
        ClearLog();
        Make();
    }
    void Make() {
        qor::StoreEnvironment env;
        env.Clock = &clock;
        env.TimeZone = &zone;
        env.Rows = &rows;
        env.Rules = &rules;
        env.History = &history;
        env.Shared = shared.get();
        store.reset(new qor::CAgentData(env, settings));
    }
};

} // namespace qor_test
