// What one run of the handlers' scenario table stands on: the transaction list, the day
// file and the ARM client. Natively a list in memory with a recording day file and ARM
// client; under Wine the real list view in a frame, the real day file and the real ARM
// client over the recording ARM library stand-in.
#pragma once

#include "agent_data.h"
#include "transaction_list.h"

#include <memory>
#include <string>
#include <vector>

namespace qor_test {

class HandlersBench {
public:
    virtual ~HandlersBench() = default;
    virtual qor::TransactionList& List() = 0;
    virtual qor::HistoryOutput& History() = 0;
    virtual qor::ArmReporter& Arm() = 0;
    // The text of today's day file as written, lines with their CR LF; empty when none.
    virtual std::string DayFileText() = 0;
    // Reported transactions of the applications' own classes (not the segments).
    virtual size_t ArmReports() = 0;
    // "tran=... status=... response=..." of every reported transaction and segment.
    virtual std::vector<std::string> ArmReportLines() = 0;
    virtual std::string StatusBarText() = 0;
    virtual void ClearStatusBar() = 0;
};

// A fresh bench; false from Ready() when it could not be set up.
std::unique_ptr<HandlersBench> MakeHandlersBench(qor::AgentClock& clock);

} // namespace qor_test
