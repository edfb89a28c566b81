#pragma once
// Watches whether a network destination (the default route, the link-local network, an address
// or a host name) can be reached without first setting up a connection, and whether the way
// there is cellular. It answers on demand, reading the flags afresh each time, and while it has a
// delegate reports every change on the run loop of the thread that made it, in the common modes.
// The monitor is made, given its delegate and torn down on that thread.
#include <netinet/in.h>

#include "platform/Foundation/NSRunLoop.h"
#include "platform/SystemConfiguration/SCNetworkReachability.h"

class TQNetReachability;

class TQNetReachabilityDelegate {
public:
    virtual ~TQNetReachabilityDelegate() = default;
    virtual void reachabilityDidUpdate_reachable_usingCell(TQNetReachability* reachability, bool reachable,
                                                           bool usingCell) = 0;
};

class TQNetReachability : public NSObject {
    VORN_DECLARE_CLASS(TQNetReachability)
public:
    // Use the initializers below.
    TQNetReachability(SCNetworkReachability* reachability, NSRunLoop* runLoop);
    ~TQNetReachability() override;

    // True: the default route (0.0.0.0); false: the link-local network (169.254.0.0).
    static Ref<TQNetReachability> initWithDefaultRoute(bool defaultRoute);
    // An IPv4 address in host byte order.
    static Ref<TQNetReachability> initWithIPv4Address(uint32_t address);
    static Ref<TQNetReachability> initWithAddress(const sockaddr* address);
    // Null for a null or empty name.
    static Ref<TQNetReachability> initWithHostName(NSString* hostName);
    // Null for a null reference; otherwise a monitor that reports on the current run loop.
    static Ref<TQNetReachability> _initWithNetworkReachability(SCNetworkReachability* reachability);

    // Reachable: the Reachable flag without ConnectionRequired. Both false when the flags cannot
    // be read.
    bool isReachable();
    // The Reachable and IsWWAN flags.
    bool isUsingCell();

    TQNetReachabilityDelegate* delegate() const { return _delegate; }
    // The first delegate starts the reports, null stops them, another one replaces the first.
    void setDelegate(TQNetReachabilityDelegate* delegate);

    // "<TQNetReachability:0x... reachable:1>"
    Ref<NSString> description() override;

private:
    static void reachabilityChanged(SCNetworkReachability* target, SCNetworkReachabilityFlags flags, void* info);

    Ref<SCNetworkReachability> _netReachability;
    Ref<NSRunLoop> _runLoop;
    TQNetReachabilityDelegate* _delegate = nullptr;
};
