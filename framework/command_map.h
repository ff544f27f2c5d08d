// Command routing by identifier: each target keeps a table of handlers, and the frame
// offers a command to the view, the document, itself and the application in turn.
#pragma once

#include <functional>
#include <map>
#include <windows.h>

namespace qfw {

class CommandMap {
public:
    void On(UINT id, std::function<void()> handler) { handlers_[id] = std::move(handler); }
    // True when a handler took the command.
    bool Route(UINT id) const {
        auto it = handlers_.find(id);
        if (it == handlers_.end())
            return false;
        it->second();
        return true;
    }

private:
    std::map<UINT, std::function<void()>> handlers_;
};

} // namespace qfw
