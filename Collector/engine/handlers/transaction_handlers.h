// The handlers of the transaction state machine: activation and completion, updates and
// titles, browser status texts, downloads and the stop and interrupt keys. The document
// owns one and forwards its notification members to it; everything the handlers touch
// comes in through HandlerContext, so a test can give them a list and a store with a
// clock of its own.
#pragma once

#include "agent_data.h"
#include "handler_services.h"
#include "notification_copy.h"
#include "shared_memory.h"
#include "transaction_list.h"

#include <cstdint>
#include <functional>
#include <string>

namespace qor {

class CBehaviorManager;

// Copies of the settings the handlers decide by (the document keeps them current).
struct HandlerSettings {
    uint32_t InputSympathyTime = 0;
    int32_t TitleStyle = 0;
    int32_t SapGuiIdDisable = 1;
    int32_t EnableResponseTime = 0;
    int32_t ResolveServerNames = 0;
    int32_t DisplayDebugSegmentation = 0;
    int32_t LogStatusMsg = 0;
    int32_t FramesUrlSelect = 1061;
    int32_t EnableIe5Support = 0;
    bool DebugMode = false;
};

struct HandlerContext {
    SharedMemory* Shared = nullptr;  // null: not mapped
    TransactionList* List = nullptr; // null: no list
    CAgentData* Store = nullptr;
    CBehaviorManager* Behaviour = nullptr;
    AgentClock* Clock = nullptr;
    HandlerServices* Services = nullptr;
    HandlerSettings* Settings = nullptr;
};

class CTransactionHandlers {
public:
    explicit CTransactionHandlers(const HandlerContext& context) : c_(context) {}
    HandlerContext& Context() { return c_; }

    void OnCustomActivate(const NotificationCopy& n);
    void OnCustomActivateNormal(const char* label, const NotificationCopy& n);
    void OnCustomComplete(int variant, const char* label, const NotificationCopy& n);
    void OnCustomCompleteAll(const NotificationCopy& n);
    void OnCustomUpdate(const NotificationCopy& n);
    void UpdateWindowTitle(const NotificationCopy& n);
    std::string OnApplStatusText(const NotificationCopy& n);
    void ShowSegmentationStatus(uint32_t pid, uint32_t tid, bool pidOnly, int code);
    void OnStatusUpdate(int sb, const NotificationCopy& n);
    void OnScrolling(const NotificationCopy& n);
    void OnCustomScrolling(const NotificationCopy& n);
    void OnFtpStart(const NotificationCopy& n);
    void OnFtpDone(const NotificationCopy& n);
    void OnFtpCancel(const NotificationCopy& n);
    void OnKeyStop(const NotificationCopy& n);
    void OnKeyInterrupt(int variant, const NotificationCopy& n);
    void OnConnectNode(const NotificationCopy& n);
    void UpdateElapsedTime(const NotificationCopy& n);
    void OnHttpUrl(const NotificationCopy& n);
    void OnWindowUrl(const NotificationCopy& n);
    // Timing-interface transactions: a start, and kind 1 update, 2 stop or 3 complete.
    void OnPellamActivate(const NotificationCopy& n);
    void OnPellamComplete(int kind, const NotificationCopy& n);

    std::string ExtractUrl(const std::string& statusText) const;

    // The languages learnt from the browsers' status texts (type 1 and type 2).
    int32_t CachedLanguage(int type) const { return type == 1 ? language1_ : language2_; }

    // The handlers' own working copy of one notification: the pending-start check and the
    // window-title fallback write into it, as they would into the shared block.
    struct Note {
        uint32_t code = 0;
        NotificationBlock b{};
        int32_t entry = -1;
        EntryTexts t{};          // the copy's texts of record textsEntry
        int32_t textsEntry = -1;
    };

    // The update time-out rule shared with the receive and window-URL handlers: true when
    // the key's transaction timed out (it has then been completed and the event is dropped).
    bool UpdateTimedOut(Note& n, bool pidOnly, const char* label, const std::string& toTitle);

private:
    enum class FinishForm { Activation, Completion };

    Note Take(const NotificationCopy& n) const;
    ApplicationEntry* App(const Note& n) const;
    // The notification's own texts of its record (the live record's after a pending start
    // changed the entry).
    const EntryTexts& Texts(const Note& n) const;
    // Runs a write into the live application records under the writers' lock.
    void WriteShared(const char* who, const std::function<void()>& write);
    bool PidOnly(const Note& n) const;
    int FindActive(uint32_t pid, uint32_t tid, bool pidOnly);
    std::string TitleText(const Note& n, bool pidOnly);
    void SetToTitle(const Note& n, bool pidOnly, const std::string& text, const char* who,
                    int line);
    void ActivateNormal(const char* label, Note& n);
    void Complete(const char* label, Note& n);
    void Restart(const char* label, Note& n, int row, bool fromCompletion, std::string title,
                 std::string trans, const std::string& exe, const std::string& appName);
    void Finish(FinishForm form, Note& n, int row, uint32_t responseTime);
    void Create(const char* label, Note& n, int previousRow, const std::string& trans,
                const std::string& exe, const std::string& appName);
    void SapIdentity(const Note& n, bool pidOnly);
    struct UpdateEvent;
    bool ReadUpdate(Note& n, UpdateEvent& e);
    void UpdateTimes(const Note& n, const UpdateEvent& e);
    void UpdateServerTitle(const Note& n, const UpdateEvent& e, const std::string& trans);
    void UpdateModuleTitle(const Note& n, const UpdateEvent& e, const std::string& trans,
                           const std::string& moduleUrl);
    void Update(Note& n);
    void FinishBrowserRow(const Note& n, bool pidOnly, int row, int32_t state);
    void NewBrowserSlot(const Note& n, bool pidOnly, int kind, bool frames, const std::string& t,
                        const std::string& urlText, const std::string& title,
                        const std::string& exe, const std::string& appName);
    void BrowserTitles(const Note& n, bool pidOnly, int row, const std::string& t,
                       const std::string& title, const std::string& exe,
                       const std::string& appName);
    struct StatusEvent;
    int32_t StatusLanguage(const Note& n, const std::string& statusText);
    bool ReadStatus(int sb, const Note& n, StatusEvent& e);
    bool RowStatus(StatusEvent& e);
    void StatusTitles(const StatusEvent& e);
    void StatusCompleted(const StatusEvent& e);
    bool StatusDownloading(StatusEvent& e);
    bool StatusBarUpdate(StatusEvent& e);
    void StatusConnectFailed(const StatusEvent& e);
    void Scroll(const Note& n);
    void FtpEnd(const Note& n, bool cancelled);
    void FtpTimes(uint32_t pid, uint32_t tid);
    void ReportToArm(const Note& n, bool pidOnly, const std::string& appName);
    uint32_t HttpTimeout(const Note& n) const;
    bool HttpTimedOut(Note& n, bool pidOnly, const char* storeLabel, const char* completeLabel,
                      const char* logForm);
    void ElapsedTime(Note& n);
    void PellamComplete(int kind, const Note& n);

    HandlerContext c_;
    int32_t language1_ = 0;
    int32_t language2_ = 0;
    // Only the first window-URL event of a run that finds a startable pending start starts it.
    bool firstWindowUrl_ = true;
    mutable EntryTexts live_;
};

} // namespace qor
