// Matching of one window message against the definition tables of an application record.
// Pure: the tables, the message and the clock come in as arguments.
#pragma once

#include "shared_memory.h"

#include <cstdint>

namespace qor::hook {

// The message as the tables see it; the style has bit 24 cleared by the caller.
struct MessageInput {
    uint32_t message;
    uint32_t wParam;
    uint32_t lParam;
    uint32_t controlId;
    uint32_t style;
    uint32_t exStyle;
};

// START, END, END_UPDATE_TIME, IGNORE and UPDATE (after its filter): first row whose
// message equals and whose other words are 0 or equal. Message 0 ends the table.
bool MatchTable(const MessageDefinition* table, const MessageInput& in);

// The same walk, with the window's words (ControlId(), Style() with bit 24 cleared,
// ExStyle()) taken from `w` only when a row asks for them: the hook reads them from the
// window, and most rows differ in the message's own words first.
template <class Words>
bool MatchTableWith(const MessageDefinition* table, uint32_t message, uint32_t wParam,
                    uint32_t lParam, const Words& w) {
    for (int i = 0; i < kMaxDefinitions && table[i].Message != 0; ++i) {
        const MessageDefinition& d = table[i];
        if (d.Message == message && (d.WParam == 0 || d.WParam == wParam) &&
            (d.LParam == 0 || d.LParam == lParam) &&
            (d.ControlId == 0 || d.ControlId == w.ControlId()) &&
            (d.Style == 0 || d.Style == w.Style()) && (d.ExStyle == 0 || d.ExStyle == w.ExStyle()))
            return true;
    }
    return false;
}

// START_RANGE rows {message, use-wParam, use-lParam, use-control-id, low, high}.
bool MatchStartRange(const MessageDefinition* table, const MessageInput& in);
template <class Words>
bool MatchStartRangeWith(const MessageDefinition* table, uint32_t message, uint32_t wParam,
                         uint32_t lParam, const Words& w) {
    for (int i = 0; i < kMaxDefinitions && table[i].Message != 0; ++i) {
        const MessageDefinition& r = table[i];
        if (r.Message != message)
            continue;
        // Range form: WParam/LParam/ControlId are the flags, Style/ExStyle low and high.
        uint32_t value;
        if (r.WParam != 0)
            value = wParam;
        else if (r.LParam != 0)
            value = lParam;
        else if (r.ControlId != 0)
            value = w.ControlId();
        else
            return true;
        const int32_t v = int32_t(value), lo = int32_t(r.Style), hi = int32_t(r.ExStyle);
        if (lo <= v && v <= hi)
            return true;
    }
    return false;
}

// The messages that a record's tables name. Most window messages are named by none, and
// for them one look here replaces a walk through every table.
class MessageIndex {
public:
    void Clear();
    void Add(const MessageDefinition* table); // up to the row whose message is 0
    // False: no row of the added tables can match the message.
    bool Names(uint32_t message) const {
        return message < kSpan ? (bits_[message >> 6] >> (message & 63)) & 1 : beyond_;
    }

private:
    static constexpr uint32_t kSpan = 0x10000; // window and registered messages
    uint64_t bits_[kSpan / 64] = {};
    bool beyond_ = false; // some row names a message above the span
};

// The clock readings the update filter compares.
struct UpdateClock {
    uint32_t now;
    uint32_t ownUpdateTick; // last WM_SYSCOMMAND / WM_ACTIVATEAPP of this process
    uint32_t activityTick;  // window-activity tick of the block
    uint32_t activityPid;   // process of that tick
    uint32_t ownPid;
    uint32_t sizeMoveTime; // SIZEMOVE_SYMPATHY_TIME
};

// True when an update must not be looked for at all.
bool UpdateFiltered(const UpdateClock& c);

bool MatchUpdate(const MessageDefinition* table, const MessageInput& in, const UpdateClock& c);
template <class Words>
bool MatchUpdateWith(const MessageDefinition* table, uint32_t message, uint32_t wParam,
                     uint32_t lParam, const Words& w, const UpdateClock& c) {
    return !UpdateFiltered(c) && MatchTableWith(table, message, wParam, lParam, w);
}

// Outcome of a socket-data definition check; the caller stores the address and logs.
struct SdsCheck {
    bool considered;     // the definition's message equals (its log line is due)
    bool storeAddress;   // lParam goes to the record's server address
    bool storePrevious;  // ... and to the previous record's (paired record, no match)
    uint32_t result;     // start: 1 when a pending start is released; update: byte count
    const char* verdict; // update only: "processed", "skipped", "possibly processed"
};

// Socket-data start: releases a pending start (clears the flag) on event 2.
SdsCheck CheckSdsStart(const SdsDefinition& def, const MessageInput& in, int32_t appId,
                       int32_t entryIndex, bool& pending);

// Socket-data update: event 4, the byte count in the high word of wParam.
SdsCheck CheckSdsUpdate(const SdsDefinition& def, const MessageInput& in, int32_t appId,
                        int32_t entryIndex);

// Messages whose traffic is thinned to one per UPDATE_SYMPATHY_TIME.
bool InFrequencySet(uint32_t message);

// One tick for the whole frequency set.
struct FreqFilter {
    uint32_t tick = 0;
    // True when the message is dropped.
    bool Drop(uint32_t message, uint32_t now, uint32_t limit);
};

// The focus filter's messages: the focus change that sets its tick and the clicks it drops.
bool InFocusSet(uint32_t message);

// Messages that move the block's window-activity tick (the screen-saver command among them).
bool IsWindowActivityMessage(uint32_t message);

// Clicks right after a focus change are the focus change, not a user action.
struct FocusFilter {
    uint32_t tick = 0;
    // limit 0 switches the filter off. True when the message is dropped.
    bool Drop(uint32_t message, uint32_t now, uint32_t limit);
};

} // namespace qor::hook
