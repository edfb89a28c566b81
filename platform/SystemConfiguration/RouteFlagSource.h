#pragma once
// Reachability flags from the kernel's routing table, asked over a netlink route socket. The
// default route (0.0.0.0 or ::, and any host name) is reachable when a main-table default route
// leaves through an interface that is up and running; another address is reachable when the
// kernel routes it through such an interface, directly when no gateway is on the way. A cellular
// interface (a "wwan" device) adds IsWWAN. Watching listens for the socket's link, address and
// route announcements on a thread of its own.
#include <thread>

#include "platform/SystemConfiguration/SCNetworkReachability.h"

class RouteFlagSource : public SCNetworkReachabilityFlagSource {
public:
    ~RouteFlagSource() override;

    bool flagsForTarget(SCNetworkReachability* target, SCNetworkReachabilityFlags* flags) override;
    void startWatching(std::function<void()> changed) override;
    void stopWatching() override;

private:
    std::thread _watcher;
    int _socket = -1;
    int _stop = -1;
};
