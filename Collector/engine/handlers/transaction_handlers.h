// The handlers of the transaction state machine: activation and completion, updates and
// titles, browser status texts, downloads and the stop and interrupt keys. The document
// owns one and forwards its notification members to it; everything the handlers touch
// comes in through HandlerContext, so a test can give them a real view and store with a
// clock of its own.
#pragma once

#include "agent_data.h"
#include "notification_copy.h"
#include "shared_memory.h"

#include <cstdint>
#include <functional>
#include <string>

class CAgentView;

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

// What the handlers ask of the system and of the client-identity helper.
class HandlerServices {
public:
    virtual ~HandlerServices() = default;
    virtual float PerformanceIndex() = 0;
    // Host name or dotted address of an IPv4 address (first octet in the low byte).
    virtual std::string ServerName(uint32_t address, int resolve) = 0;
    // Title of the process's first visible captioned top-level window, or empty.
    virtual std::string WindowTitleOfProcess(uint32_t pid) = 0;
    // Text of the URL control of the process's main window; "N/A" when there is none.
    virtual std::string WindowUrlOfProcess(uint32_t pid, int32_t controlId) = 0;
    // The SAP GUI identification behind a status-bar window and the selection code it was
    // asked for ("01" to "06"); false when not identified. The window comes from the
    // writable shared block: it is asked only when it belongs to process owner.
    virtual bool SapIdentification(uint32_t window, uint32_t owner, std::string& code,
                                   std::string& identification) = 0;
    // The writers' lock of the shared block, around the handlers' writes into application
    // records that writers in other processes fill too; false when not had in time.
    virtual bool LockShared() { return true; }
    virtual void UnlockShared() {}
};

struct HandlerContext {
    SharedMemory* Shared = nullptr; // null: not mapped
    CAgentView* View = nullptr;     // null: no list view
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
    void Update(Note& n);
    void FinishBrowserRow(const Note& n, bool pidOnly, int row, int32_t state);
    void NewBrowserSlot(const Note& n, bool pidOnly, int kind, bool frames, const std::string& t,
                        const std::string& urlText, const std::string& title,
                        const std::string& exe, const std::string& appName);
    void BrowserTitles(const Note& n, bool pidOnly, int row, const std::string& t,
                       const std::string& title, const std::string& exe,
                       const std::string& appName);
    void Scroll(const Note& n);
    void FtpEnd(const Note& n, bool cancelled);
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
