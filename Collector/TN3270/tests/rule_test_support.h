// Helpers shared by the rule tests: an output that records what a compile writes, and rule
// files on disk.
#pragma once

#include "rules.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace qor::tn::testing {

class RecordingOutput : public CompileOutput {
public:
    std::string transcript; // log, listing and error lines as rulec prints them
    std::string listing;
    std::vector<CompileError> errors;
    std::vector<std::string> fatals;

    void Log(const std::string& text) override { transcript += text; }
    void Listing(const std::string& text) override {
        transcript += text;
        listing += text;
    }
    void Error(const std::string& path, const CompileError& error) override {
        errors.push_back(error);
        transcript += FormatErrorLines(path, error);
    }
    void Fatal(const std::string& message) override { fatals.push_back(message); }
};

inline std::string TempRuleFile(const std::string& name, const std::string& text) {
    std::string path = std::string(::testing::TempDir()) + "tn_rules_" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr) << path;
    if (f) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    return path;
}

inline RuleSet MustCompile(const std::string& text) {
    RecordingOutput out;
    CompileResult r = CompileRuleText("test.rul", text, out);
    EXPECT_EQ(r.status, CompileStatus::Ok) << out.transcript;
    return std::move(r.rules);
}

} // namespace qor::tn::testing
