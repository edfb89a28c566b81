#pragma once
// Whether the network, an address or a host can be reached, and whether over the cellular link,
// reported to a delegate on the creating thread's run loop whenever that changes. The watching
// itself is the foundation's monitor; this class answers under the file store's name and
// describes itself in its own form.
#include "foundation/Network/TQNetReachability.h"

using NetReachabilityDelegate = TQNetReachabilityDelegate;

class NetReachability : public TQNetReachability {
    VORN_DECLARE_CLASS(NetReachability)
public:
    using TQNetReachability::TQNetReachability;

    // True: any route (0.0.0.0); false: the link-local network (169.254.0.0).
    static Ref<NetReachability> initWithDefaultRoute(bool defaultRoute);
    // In host byte order.
    static Ref<NetReachability> initWithIPv4Address(uint32_t address);
    // Null without an address.
    static Ref<NetReachability> initWithAddress(const sockaddr* address);
    // Null for a null or empty name.
    static Ref<NetReachability> initWithHostName(NSString* hostName);
    // Null without a reference; otherwise reports go to the current thread's run loop.
    static Ref<NetReachability> _initWithNetworkReachability(SCNetworkReachability* reachability);

    // "<NetReachability = 0x... | reachable = 1>"
    Ref<NSString> description() override;
};
