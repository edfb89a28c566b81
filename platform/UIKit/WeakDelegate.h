#pragma once
// Delegates of what stays on screen on its own (alerts, action sheets, popovers) are not held,
// as on the platform, yet one that goes away while its alert is up must never be called again.
// A protocol derives from DelegateLifetime, whose token ends with the delegate; the holder keeps
// a WeakDelegate, which answers null once the token has ended.
#include <memory>

namespace vorn_uikit {

class DelegateLifetime {
public:
    DelegateLifetime() = default;
    // A copy is another delegate with a life of its own.
    DelegateLifetime(const DelegateLifetime&) {}
    DelegateLifetime& operator=(const DelegateLifetime&) { return *this; }
    virtual ~DelegateLifetime() = default;

    std::weak_ptr<const char> lifetimeToken() const { return _token; }

private:
    std::shared_ptr<const char> _token = std::make_shared<const char>(0);
};

template <class Protocol>
class WeakDelegate {
public:
    WeakDelegate() = default;
    WeakDelegate(Protocol* delegate) { *this = delegate; }
    WeakDelegate& operator=(Protocol* delegate) {
        _delegate = delegate;
        _token = delegate ? delegate->lifetimeToken() : std::weak_ptr<const char>();
        return *this;
    }
    // Null once the delegate has gone away.
    Protocol* get() const { return _token.expired() ? nullptr : _delegate; }

private:
    Protocol* _delegate = nullptr;
    std::weak_ptr<const char> _token;
};

}  // namespace vorn_uikit
