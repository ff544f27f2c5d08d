// Owns a handle of the service control manager or of one service.
#pragma once

#include <windows.h>

namespace qfw {

class ServiceHandle {
public:
    ServiceHandle() = default;
    explicit ServiceHandle(SC_HANDLE h) : h_(h) {}
    ~ServiceHandle() { reset(); }
    ServiceHandle(const ServiceHandle&) = delete;
    ServiceHandle& operator=(const ServiceHandle&) = delete;
    ServiceHandle(ServiceHandle&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
    SC_HANDLE get() const { return h_; }
    explicit operator bool() const { return h_ != nullptr; }
    void reset(SC_HANDLE h = nullptr) {
        if (h_)
            CloseServiceHandle(h_);
        h_ = h;
    }

private:
    SC_HANDLE h_ = nullptr;
};

} // namespace qfw
