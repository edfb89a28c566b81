/*
 * Makes reachability monitors for four kinds of target: any route, an IPv4 address, a socket
 * address or a host name. The first two narrow down to a socket address, and each path ends in
 * _initWithNetworkReachability, which turns a missing reference into null and ties the monitor to
 * the calling thread's run loop. So call these from a thread whose run loop runs, or no change is
 * reported.
 */
#include "file-store/NetReachability.h"

#include "platform/Foundation/Class.h"

VORN_DEFINE_CLASS(NetReachability, TQNetReachability)

Ref<NetReachability> NetReachability::initWithDefaultRoute(bool defaultRoute) {
    return initWithIPv4Address(defaultRoute ? INADDR_ANY : 0xA9FE0000u);
}

Ref<NetReachability> NetReachability::initWithIPv4Address(uint32_t address) {
    sockaddr_in socketAddress{};
    socketAddress.sin_family = AF_INET;
    // Socket addresses hold network byte order, so 0xA9FE0000 is stored as the bytes 169, 254, 0,
    // 0.
    socketAddress.sin_addr.s_addr = htonl(address);
    return initWithAddress(reinterpret_cast<const sockaddr*>(&socketAddress));
}

Ref<NetReachability> NetReachability::initWithAddress(const sockaddr* address) {
    return address ? _initWithNetworkReachability(SCNetworkReachabilityCreateWithAddress(address)) : nullptr;
}

Ref<NetReachability> NetReachability::initWithHostName(NSString* hostName) {
    if (!hostName || !hostName->length())
        return nullptr;
    return _initWithNetworkReachability(SCNetworkReachabilityCreateWithName(hostName->UTF8String().c_str()));
}

Ref<NetReachability> NetReachability::_initWithNetworkReachability(SCNetworkReachability* reachability) {
    if (!reachability)
        return nullptr;
    return make<NetReachability>(reachability, NSRunLoop::currentRunLoop());
}

Ref<NSString> NetReachability::description() {
    return NSString::stringWithFormat(NS("<%@ = 0x%p | reachable = %i>"), objectClass()->nameString(),
                                      static_cast<void*>(this), isReachable() ? 1 : 0);
}
