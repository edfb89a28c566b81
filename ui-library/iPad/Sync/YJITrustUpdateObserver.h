#pragma once
// Runs its owner's retry each time the user chose to go on with an untrusted server certificate,
// while switched on: the sign-in screen, the remote lists and the export options each try again.
#include <functional>

#include "platform/Foundation/NSObject.h"

class YJITrustUpdateObserver {
public:
    // The owner is the observer the notification centre knows; it outlives this object.
    YJITrustUpdateObserver(NSObject* owner, std::function<void()> retry)
        : _owner(owner), _retry(std::move(retry)) {}
    ~YJITrustUpdateObserver() { setObserving(false); }
    YJITrustUpdateObserver(const YJITrustUpdateObserver&) = delete;
    YJITrustUpdateObserver& operator=(const YJITrustUpdateObserver&) = delete;

    void setObserving(bool observe);

private:
    NSObject* _owner;
    std::function<void()> _retry;
    bool _observing = false;
};
