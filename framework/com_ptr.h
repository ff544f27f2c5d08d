// Owning pointer to a COM interface: releases in the destructor, cannot be copied.
#pragma once

#include <unknwn.h>

#include <utility>

namespace qfw {

template <class T> class ComPtr {
public:
    ComPtr() = default;
    // Takes over a reference the caller already holds.
    explicit ComPtr(T* p) : p_(p) {}
    ~ComPtr() { reset(); }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ComPtr(ComPtr&& o) noexcept : p_(o.detach()) {}
    ComPtr& operator=(ComPtr&& o) noexcept {
        if (this != &o)
            reset(o.detach());
        return *this;
    }
    // Adds a reference of its own to p.
    static ComPtr Retain(T* p) {
        if (p)
            p->AddRef();
        return ComPtr(p);
    }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // For out parameters: releases what is held first.
    T** put() {
        reset();
        return &p_;
    }
    void** put_void() { return reinterpret_cast<void**>(put()); }
    T* detach() {
        T* p = p_;
        p_ = nullptr;
        return p;
    }
    void reset(T* p = nullptr) {
        // Cleared before the release: a release that calls back finds nothing held.
        T* old = std::exchange(p_, p);
        if (old)
            old->Release();
    }

private:
    T* p_ = nullptr;
};

} // namespace qfw
