// The Collector's application object, frame and document in the test's own process, under
// Xvfb: started from the stored running mode, its loop pumped by the test, closed as the
// user closes it. It uses the real Collector's named objects, so its tests run serially.
#pragma once

#include "agent_app.h"

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

namespace qtest {

// The Collector's log file, as it stands.
std::string ReadCollectorLog();

class InProcessCollector {
public:
    ~InProcessCollector() { Close(); }

    // Stores `mode` as the running mode and runs InitApplication, then `configure` (to
    // change the settings read), then InitInstance; false when a stage fails.
    bool Start(int mode, const std::function<void(CAgentApp&)>& configure = {});
    // The application's loop for the messages queued so far.
    void Pump();
    // WM_CLOSE, the loop until it ends, ExitInstance.
    void Close();
    // What the Collector logged since InitInstance began.
    std::string NewLog() const;
    // Later NewLog() calls start from here.
    void MarkLog() { logStart_ = ReadCollectorLog().size(); }
    // Drops the application without closing it, after a test closed it its own way.
    void reset() { app_.reset(); }

    CAgentApp* app() const { return app_.get(); }
    CAgentApp* operator->() const { return app_.get(); }
    explicit operator bool() const { return app_ != nullptr; }

private:
    std::unique_ptr<CAgentApp> app_;
    size_t logStart_ = 0;
};

} // namespace qtest
