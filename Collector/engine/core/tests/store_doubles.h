// Test doubles for the store's surroundings: a settable clock, a recording list view, rule
// tables, a recording history output and a LogMsg that keeps every line.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "agent_data.h"

namespace qor_test {

// Every formatted LogMsg line of the process, in order.
std::vector<std::string> LogLines();
void ClearLog();
bool LogHas(const std::string& fragment);

struct FakeClock : qor::AgentClock {
    std::atomic<uint32_t> tick{1000};
    uint64_t utcMs = 1144191143000ull;
    uint32_t Tick() override { return tick.load(); }
    uint64_t UtcMillis() override { return utcMs; }
    void Advance(uint32_t ms) { tick += ms; }
};

struct FixedZone : qor::TimeZoneSource {
    qor::TimeZoneTexts Current() override { return {"W. Europe Standard Time", "-60"}; }
};

struct RecordingRows : qor::TransactionRows {
    struct Status {
        int row;
        std::string text;
        int image;
    };
    std::vector<Status> statuses;
    std::vector<std::string> interests;
    std::vector<std::string> titles;
    std::vector<std::pair<std::string, std::string>> slots;
    struct Segments {
        int row;
        uint32_t client;
        float network;
        uint32_t app;
    };
    std::vector<Segments> segments;
    std::vector<qor::AbendRow> abends;
    std::string host = "WS01", net = "CORP", ip = "10.1.2.3", logon = "jdoe";

    int FindLastRow(uint32_t pid, uint32_t) override { return int(pid % 7); }
    void SetStatusItem(int row, const char* text, int image) override {
        statuses.push_back({row, text, image});
    }
    void SetInterestItem(int, const char* text) override { interests.push_back(text); }
    void SetTitle(uint32_t, uint32_t, const char* title) override { titles.push_back(title); }
    void UpdateTitleSlot(uint32_t, uint32_t, const char* o, const char* n) override {
        slots.emplace_back(o, n);
    }
    void SetSegmentItems(int row, uint32_t c, float n, uint32_t a) override {
        segments.push_back({row, c, n, a});
    }
    void InsertAbendRow(const qor::AbendRow& row) override { abends.push_back(row); }
    const char* HostName() override { return host.c_str(); }
    const char* NetworkName() override { return net.c_str(); }
    const char* IpAddress() override { return ip.c_str(); }
    const char* LogonName() override { return logon.c_str(); }
};

// Include and exclude by substring of the title; aliases by exact table.
struct TableRules : qor::BehaviourRules {
    std::string includeIf; // empty: include everything
    std::string excludeIf; // empty: exclude nothing
    std::map<std::string, std::string> titleAliases, urlAliases;
    bool haveModules = true;
    int32_t moduleAppId = 104;

    bool CheckInclude(int, const char* title, const char*) override {
        return includeIf.empty() || std::string(title).find(includeIf) != std::string::npos;
    }
    bool CheckExclude(int, const char* title, const char*) override {
        return excludeIf.empty() || std::string(title).find(excludeIf) == std::string::npos;
    }
    std::string AliasClause(int, const std::string& t) override { return t; }
    // Empty when no rule applies, as the module store answers.
    std::string AliasTitle(int, const std::string& t) override {
        auto it = titleAliases.find(t);
        return it == titleAliases.end() ? std::string() : it->second;
    }
    std::string AliasPhrase(int, const std::string&) override { return std::string(); }
    std::string AliasUrl(int, const std::string& u) override {
        auto it = urlAliases.find(u);
        return it == urlAliases.end() ? std::string() : it->second;
    }
    bool FindModule(const char*, int* index, int32_t* appId) override {
        if (!haveModules)
            return false;
        *index = 0;
        *appId = moduleAppId;
        return true;
    }
};

struct RecordingHistory : qor::HistoryOutput {
    std::mutex m;
    std::vector<std::string> lines;
    int closes = 0;
    void WriteEncryptedFile(const std::string& line) override {
        std::lock_guard<std::mutex> g(m);
        lines.push_back(line);
    }
    void Close() override { ++closes; }
};

struct RecordingArm : qor::ArmReporter {
    struct Call {
        int index;
        std::string name, title, uri, logon;
        qor::TRAN_DATA data;
    };
    std::vector<Call> calls;
    int unloads = 0;
    void ReportTransaction(int index, const char* name, const qor::TRAN_DATA& d) override {
        calls.push_back({index, name, d.windowTitle, d.uri, d.logonId, d});
    }
    void Unload() override { ++unloads; }
};

// Splits a history line (without CR LF) into its fields.
std::vector<std::string> Fields(const std::string& line);

} // namespace qor_test
