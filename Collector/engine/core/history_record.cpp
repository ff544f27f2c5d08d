// The history record: which finished transactions are written and the 29-field line each
// becomes. The line goes to the store's history output (the day file writer).
#include "agent_data.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "agent_log.h"
#include "history_dates.h"

namespace qor {

namespace {

unsigned Addr(const void* p) {
    return unsigned(uintptr_t(p));
}

bool EqualsNoCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::toupper(uint8_t(*a)) != std::toupper(uint8_t(*b)))
            return false;
    return *a == *b;
}

// Seconds with three decimals of a millisecond value taken through single precision.
void AppendSeconds(std::string& line, uint32_t ms) {
    char f[48];
    std::snprintf(f, sizeof f, "^%3.3f", double(float(ms)) / 1000.0);
    line += f;
}

void AppendText(std::string& line, const char* text) {
    line += '^';
    line += CleanHistoryText(text);
}

} // namespace

void CAgentData::LogSegmentBytes(const ViewData* r) {
    if (settings_.LogDebugSegmentation != 0 && r->AppId % 100 >= 3 && r->SegmentCode != 1)
        LogMsg(LOG_ERROR, AREA_ALWAYS,
               "%d Bytes received in %d packets from [%s] by [%s] with RTT = %3.1f",
               int(r->BytesReceived), int(r->PacketsReceived), r->Title, r->ModName,
               double(r->RttUsed));
}

std::string CAgentData::BuildHistoryLine(const ViewData& r, uint64_t /*nowUtcMs*/) {
    std::string line = settings_.Citrix ? "NPC203" : "NPV203";
    char f[64];
    std::snprintf(f, sizeof f, "^%10.10u^%2.2u", unsigned(r.StartTime), unsigned(r.AppId % 100));
    line += f;
    AppendText(line, r.ModName[0] ? r.ModName : " ");
    std::snprintf(f, sizeof f, "^%3.3x-%3.3x^%2.2d", unsigned(r.Pid), unsigned(r.Tid),
                  int(r.State));
    line += f;
    AppendSeconds(line, r.ResponseTime);
    AppendSeconds(line, r.BrowseTime);
    std::snprintf(f, sizeof f, "^%2.2d", int(r.Interest));
    line += f;
    const uint32_t app = r.AppId % 100;
    const bool browserOrder = (app == 1 || app == 2) && !r.HttpTimed;
    AppendText(line, browserOrder ? r.Title : r.Transaction);
    AppendText(line, browserOrder ? r.Transaction : r.Title);
    TransactionRows* rows = env_.Rows;
    AppendText(line, rows ? rows->HostName() : "");
    AppendText(line, rows ? rows->NetworkName() : "");
    AppendText(line, rows ? rows->IpAddress() : "");
    const TimeZoneTexts tz = env_.TimeZone ? env_.TimeZone->Current() : TimeZoneTexts{"UTC", "0"};
    AppendText(line, tz.Name.c_str());
    AppendText(line, tz.Bias.c_str());
    // Integer milliseconds: a double sum truncated can come out one low.
    const UtcTime end = UtcFromMillis(uint64_t(r.StartTime) * 1000 + r.ResponseTime);
    std::snprintf(f, sizeof f, "^%2.2d/%2.2d/%d^%2.2d:%2.2d:%2.2d.%3.3d", end.Date.Month,
                  end.Date.Day, end.Date.Year, end.Hour, end.Minute, end.Second, end.Millisecond);
    line += f;
    AppendSeconds(line, r.ConnectTime);
    AppendSeconds(line, r.DownloadTime);
    AppendText(line, r.ApplName[0] ? r.ApplName : " ");

    std::string user = rows ? rows->LogonName() : "";
    if (user == "SYSTEM") {
        char last[sizeof env_.Shared->UserName + 1] = "";
        if (env_.Shared)
            CopyBounded(last, sizeof env_.Shared->UserName, env_.Shared->UserName);
        user = last[0] ? last : "SYSTEM(N/A)";
    }
    if (settings_.HistoryExcludeLogonId != 0)
        user = "N/A";
    AppendText(line, user.c_str());

    if (settings_.Citrix)
        std::snprintf(f, sizeof f, "^%3.2f", double(r.PerformanceIndex));
    else
        std::snprintf(f, sizeof f, "^%3.2f", double(float(r.BytesReceived + r.BytesSent)) / 1000.0);
    line += f;
    std::snprintf(f, sizeof f, "^%2.2d", int(r.SegmentCode));
    line += f;
    AppendSeconds(line, r.ClientTime);
    std::snprintf(f, sizeof f, "^%3.3f", double(r.FinalNetworkTime) / 1000.0);
    line += f;
    AppendSeconds(line, r.ServerTime);
    AppendText(line, r.SapSelection);
    AppendText(line, r.SapId);
    line += "\r\n";
    return line;
}

void CAgentData::FormatHistoryData(ViewData* r) {
    std::lock_guard<std::recursive_mutex> g(lock_);
    LogMsg(LOG_INFO, AREA_ALWAYS, "Format ViewData @ 0x%08X", Addr(r));
    if (r->State == DOWNLOADING) {
        LogMsg(LOG_INFO, AREA_ALWAYS, "Format ViewData @ 0x%08X Aborted %d", Addr(r),
               int(r->State));
        return;
    }
    if (settings_.EnableHistoryLog == 0)
        return;
    if (r->State == CONNECTING || r->State == FTPING || r->State == ACTIVE) {
        LogMsg(LOG_INFO, AREA_ALWAYS, "Format ViewData @ 0x%08X Aborted %d", Addr(r),
               int(r->State));
        return;
    }
    if (r->Excluded ||
        (settings_.ExcludeMsecsFlag == 1 && r->ResponseTime < settings_.ExcludeMsecs)) {
        if (env_.Rows) {
            const int row = env_.Rows->FindLastRow(r->Pid, r->Tid);
            if (row >= 0)
                env_.Rows->SetStatusItem(row, "Excluded", kRowImageExcluded);
        }
        LogMsg(LOG_INFO, AREA_ALWAYS, "Format ViewData @ 0x%08X Excluded", Addr(r));
        return;
    }
    if (EqualsNoCase(r->Title, "N/A"))
        r->SegmentCode = 1;
    CheckSegmentation("FormatHistoryData", r);
    if (r->SegmentCode == 1) {
        r->ClientTime = 0;
    } else if (r->SegmentCode == 2 && r->FinalNetworkTime == 0.0f && r->ServerTime == 0) {
        r->SegmentCode = 0;
        r->ClientTime = 0;
    }

    bool corrected = false;
    r->AppId %= 100;
    if (r->AppId == 0) {
        int module = 0;
        int32_t appId = 0;
        if (!env_.Rules || !env_.Rules->FindModule(r->ModName, &module, &appId)) {
            LogMsg(LOG_ERROR, AREA_ALWAYS,
                   "FormatHistoryData() pid=%d tid=%d ApplEnum=%d Incorrect, but pPkg=Null, "
                   "cannot correct.",
                   int(r->Pid), int(r->Tid), 0);
        } else {
            r->AppId = uint32_t(appId) % 100;
            LogMsg(LOG_ERROR, AREA_ALWAYS,
                   "FormatHistoryData() pid=%d tid=%d slot=%d ApplEnum=%d Exe=%s TrueApplId=%d "
                   "bHttpTransaction=%s",
                   int(r->Pid), int(r->Tid), module, 0, r->ModName, int(appId),
                   r->HttpTimed ? "TRUE" : "FALSE");
            corrected = true;
        }
    }

    if (r->AppId == 1 && r->Interest == kInterestNotMeasured && r->State != FTPED &&
        r->State != FTPCANCELLED)
        r->Interest = 1;
    if (r->BrowseTime / 1000 / 60 > 10 &&
        (r->Interest == 0 || r->Interest == 1 || r->Interest == kInterestNotMeasured)) {
        r->Interest = kInterestBreak;
        if (env_.Rows) {
            const int row = env_.Rows->FindLastRow(r->Pid, r->Tid);
            if (row >= 0)
                env_.Rows->SetInterestItem(row, "Break");
        }
    }

    if (r->Title[0] == '\0') {
        LogMsg(LOG_STATE, AREA_DATA_DOC,
               "Empty Title string found pid=%d tid=%d, resetting to N/A.", int(r->Pid),
               int(r->Tid));
        CopyBounded(r->Title, "N/A");
    }
    LogMsg(LOG_STATE, AREA_DATA_DOC, "(FormatHistoryData) Transaction title length=%d",
           int(std::strlen(r->Transaction)));
    if (r->Transaction[0] == '\0') {
        LogMsg(LOG_STATE, AREA_DATA_DOC,
               "Empty Transaction string found pid=%d tid=%d, resetting to N/A.", int(r->Pid),
               int(r->Tid));
        CopyBounded(r->Transaction, "N/A");
    }

    const std::string line = BuildHistoryLine(*r, env_.Clock->UtcMillis());
    if (env_.History)
        env_.History->WriteEncryptedFile(line);
    if (corrected)
        LogMsg(LOG_ERROR, AREA_ALWAYS, "Format ViewData @ 0x%08X written %s", Addr(r),
               line.c_str());
    else
        LogMsg(LOG_ERROR, AREA_ALWAYS, "Format ViewData @ 0x%08X written", Addr(r));
    LogSegmentBytes(r);
}

} // namespace qor
