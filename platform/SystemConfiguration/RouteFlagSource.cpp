/*
 * Turns the kernel's routing answers into reachability flags and tells a listener when they may
 * have changed. A query takes one of two ways: a dump of the routes for the unspecified address or
 * a target without an IP address, or a lookup for a concrete address. Both build a request with
 * makeRequest, pass it through exchange on a socket of its own, and judge the parsed routes with
 * flagsOfRoute. The watch is separate from the queries: a thread waits on a second kind of socket,
 * joined to the kernel's announcement groups, and on an eventfd that stopWatching writes to end
 * it.
 */
#include "platform/SystemConfiguration/RouteFlagSource.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Foundation/NSLog.h"

namespace {

// The route found for a destination: its type, the interface it leaves by and whether a gateway
// is on the way.
struct Route {
    unsigned char type = RTN_UNSPEC;
    // The prefix length in bits; 0 matches every destination, which is how defaultRouteFlags
    // recognises a default route.
    unsigned char destinationLength = 0;
    uint32_t table = RT_TABLE_UNSPEC;
    int interface = 0;
    bool viaGateway = false;
};

// The message must be an RTM_NEWROUTE. The header's table field has only 8 bits, so an RTA_TABLE
// attribute, which carries the full 32-bit number, replaces it when present.
Route routeOf(const nlmsghdr* message) {
    const auto* header = static_cast<const rtmsg*>(NLMSG_DATA(message));
    Route route{header->rtm_type, header->rtm_dst_len, header->rtm_table, 0, false};
    int length = static_cast<int>(RTM_PAYLOAD(message));
    for (const rtattr* attribute = RTM_RTA(header); RTA_OK(attribute, length); attribute = RTA_NEXT(attribute, length)) {
        if (attribute->rta_type == RTA_OIF && RTA_PAYLOAD(attribute) >= sizeof(int))
            std::memcpy(&route.interface, RTA_DATA(attribute), sizeof(int));
        else if (attribute->rta_type == RTA_TABLE && RTA_PAYLOAD(attribute) >= sizeof(uint32_t))
            std::memcpy(&route.table, RTA_DATA(attribute), sizeof(uint32_t));
        else if (attribute->rta_type == RTA_GATEWAY)
            route.viaGateway = true;
        else if (attribute->rta_type == RTA_MULTIPATH && RTA_PAYLOAD(attribute) >= sizeof(rtnexthop) &&
                 route.interface == 0) {
            // A multipath route names its interfaces per hop. The first hop stands for the whole
            // route, which counts as going through a gateway, so a unicast one is not reported as
            // direct.
            const auto* hop = static_cast<const rtnexthop*>(RTA_DATA(attribute));
            route.interface = hop->rtnh_ifindex;
            route.viaGateway = true;
        }
    }
    return route;
}

// Sends one request and hands each route of the reply to the visitor; false when the socket
// fails. A refused request (no route to the address) has no routes.
template <class Visit>
bool exchange(nlmsghdr* request, Visit visit) {
    int socket = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (socket < 0)
        return false;
    // A netlink request goes out as one datagram, so anything but a full-length send is a failure,
    // and the receive loop below is then skipped.
    bool ok = ::send(socket, request, request->nlmsg_len, 0) == static_cast<ssize_t>(request->nlmsg_len);
    std::vector<char> buffer(32768);
    for (bool done = !ok; !done;) {
        ssize_t got = ::recv(socket, buffer.data(), buffer.size(), 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            ok = false;
            break;
        }
        size_t size = static_cast<size_t>(got);
        // One datagram can hold several messages. Each starts on a 4-byte boundary, so a message
        // of 61 bytes moves the offset by 64.
        for (size_t offset = 0; offset + sizeof(nlmsghdr) <= size;) {
            auto* message = reinterpret_cast<nlmsghdr*>(buffer.data() + offset);
            if (message->nlmsg_len < sizeof(nlmsghdr) || message->nlmsg_len > size - offset)
                break;
            offset += NLMSG_ALIGN(message->nlmsg_len);
            if (message->nlmsg_seq != request->nlmsg_seq)
                continue;
            // An error reply ends the exchange but leaves ok true: the caller gets no route and
            // keeps the empty flags it set beforehand, which reads as "not reachable" rather than
            // "could not ask".
            if (message->nlmsg_type == NLMSG_DONE || message->nlmsg_type == NLMSG_ERROR) {
                done = true;
                break;
            }
            if (message->nlmsg_type == RTM_NEWROUTE)
                visit(routeOf(message));
            // A lookup is answered by one message without NLM_F_MULTI and ends here; a dump sets
            // that flag on its parts and runs on until NLMSG_DONE.
            if (!(message->nlmsg_flags & NLM_F_MULTI))
                done = true;
        }
    }
    ::close(socket);
    return ok;
}

// Sent as one block of memory, so the attributes must directly follow the route header. The
// largest one written here, an IPv6 destination, takes 4 + 16 = 20 of the 64 bytes.
struct RouteRequest {
    nlmsghdr header;
    rtmsg route;
    char attributes[64];
};

// The length covers just the two headers; a caller that appends an attribute must enlarge it. The
// sequence number is atomic because the watching thread and other threads may ask at the same
// time.
RouteRequest makeRequest(unsigned char family, uint16_t flags) {
    static std::atomic<uint32_t> sequence{1};
    RouteRequest request{};
    request.header.nlmsg_len = NLMSG_LENGTH(sizeof(rtmsg));
    request.header.nlmsg_type = RTM_GETROUTE;
    request.header.nlmsg_flags = static_cast<uint16_t>(NLM_F_REQUEST | flags);
    request.header.nlmsg_seq = sequence.fetch_add(1);
    request.route.rtm_family = family;
    return request;
}

// A route without an interface has index 0, which has no name, and so counts as not running.
bool interfaceIsRunning(int index) {
    char name[IF_NAMESIZE];
    if (!if_indextoname(static_cast<unsigned>(index), name))
        return false;
    int socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return false;
    ifreq request{};
    std::memcpy(request.ifr_name, name, strnlen(name, IF_NAMESIZE - 1));
    bool running = ioctl(socket, SIOCGIFFLAGS, &request) == 0 && (request.ifr_flags & IFF_UP) &&
                   (request.ifr_flags & IFF_RUNNING);
    ::close(socket);
    return running;
}

// The name prefix settles the common case without file access; a modem named otherwise is
// recognised by the device type in sysfs. A uevent file that cannot be opened yields no lines,
// hence false.
bool interfaceIsCellular(int index) {
    char name[IF_NAMESIZE];
    if (!if_indextoname(static_cast<unsigned>(index), name))
        return false;
    if (std::strncmp(name, "wwan", 4) == 0)
        return true;
    std::ifstream uevent(std::string("/sys/class/net/") + name + "/uevent");
    for (std::string line; std::getline(uevent, line);) {
        if (line == "DEVTYPE=wwan")
            return true;
    }
    return false;
}

// Unreachable, blackhole and prohibit routes give no flags. A local route skips the running check.
// For example, a unicast route over a running interface gives Reachable alone with a gateway, and
// Reachable with IsDirect without one.
SCNetworkReachabilityFlags flagsOfRoute(const Route& route) {
    if (route.type != RTN_UNICAST && route.type != RTN_LOCAL)
        return {};
    if (route.type == RTN_UNICAST && !interfaceIsRunning(route.interface))
        return {};
    SCNetworkReachabilityFlags flags = kSCNetworkReachabilityFlagsReachable;
    if (route.type == RTN_LOCAL)
        flags = flags | kSCNetworkReachabilityFlagsIsLocalAddress | kSCNetworkReachabilityFlagsIsDirect;
    else if (!route.viaGateway)
        flags = flags | kSCNetworkReachabilityFlagsIsDirect;
    if (interfaceIsCellular(route.interface))
        flags = flags | kSCNetworkReachabilityFlagsIsWWAN;
    return flags;
}

bool defaultRouteFlags(SCNetworkReachabilityFlags* flags) {
    // AF_UNSPEC asks for the IPv4 and IPv6 routes together. The first default route that proves
    // reachable wins; one whose interface is down leaves the flags empty, so later ones still get
    // their turn.
    RouteRequest request = makeRequest(AF_UNSPEC, NLM_F_DUMP);
    *flags = {};
    return exchange(&request.header, [flags](const Route& route) {
        if (*flags & kSCNetworkReachabilityFlagsReachable)
            return;
        // A dump lists every table; the default routes are the main table's routes without destination.
        if (route.table == RT_TABLE_MAIN && route.destinationLength == 0 && route.type == RTN_UNICAST)
            *flags = flagsOfRoute(route);
    });
}

bool isDefaultRouteAddress(const sockaddr_storage& address) {
    if (address.ss_family == AF_INET)
        return reinterpret_cast<const sockaddr_in&>(address).sin_addr.s_addr == htonl(INADDR_ANY);
    if (address.ss_family == AF_INET6)
        return IN6_IS_ADDR_UNSPECIFIED(&reinterpret_cast<const sockaddr_in6&>(address).sin6_addr);
    // A target made from a host name has family AF_UNSPEC and ends up here.
    return true;
}

// Expects AF_INET or AF_INET6, as flagsForTarget ensures by sending other families to the default
// route first.
bool addressFlags(const sockaddr_storage& address, SCNetworkReachabilityFlags* flags) {
    RouteRequest request = makeRequest(static_cast<unsigned char>(address.ss_family), 0);
    const void* bytes;
    unsigned short length;
    if (address.ss_family == AF_INET) {
        bytes = &reinterpret_cast<const sockaddr_in&>(address).sin_addr;
        length = sizeof(in_addr);
    } else {
        bytes = &reinterpret_cast<const sockaddr_in6&>(address).sin6_addr;
        length = sizeof(in6_addr);
    }
    // A full-length prefix asks about one host: 4 * 8 = 32 bits for IPv4, 16 * 8 = 128 for IPv6.
    request.route.rtm_dst_len = static_cast<unsigned char>(length * 8);
    auto* attribute = reinterpret_cast<rtattr*>(reinterpret_cast<char*>(&request) + NLMSG_ALIGN(request.header.nlmsg_len));
    attribute->rta_type = RTA_DST;
    attribute->rta_len = static_cast<unsigned short>(RTA_LENGTH(length));
    std::memcpy(RTA_DATA(attribute), bytes, length);
    // The headers take 16 + 12 = 28 bytes, so the message grows to 28 + 8 = 36 for IPv4 and 28 +
    // 20 = 48 for IPv6.
    request.header.nlmsg_len = NLMSG_ALIGN(request.header.nlmsg_len) + RTA_ALIGN(attribute->rta_len);
    *flags = {};
    return exchange(&request.header, [flags](const Route& route) { *flags = flagsOfRoute(route); });
}

}  // namespace

RouteFlagSource::~RouteFlagSource() { stopWatching(); }

// False means the kernel could not be asked. An unreachable destination returns true with empty
// flags.
bool RouteFlagSource::flagsForTarget(SCNetworkReachability* target, SCNetworkReachabilityFlags* flags) {
    const sockaddr_storage& address = target->address();
    if (isDefaultRouteAddress(address))
        return defaultRouteFlags(flags);
    return addressFlags(address, flags);
}

// The callback runs on the watching thread and must not stop this source, since stopWatching joins
// that thread. When setup fails, the error is logged and no thread exists, so nothing is reported.
void RouteFlagSource::startWatching(std::function<void()> changed) {
    stopWatching();
    _socket = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    local.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE;
    if (_socket < 0 || ::bind(_socket, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        NSLog(NS("RouteFlagSource: cannot watch the routing table: %s"), std::strerror(errno));
        if (_socket >= 0)
            ::close(_socket);
        _socket = -1;
        return;
    }
    _stop = eventfd(0, EFD_CLOEXEC);
    if (_stop < 0) {
        NSLog(NS("RouteFlagSource: cannot watch the routing table: %s"), std::strerror(errno));
        ::close(_socket);
        _socket = -1;
        return;
    }
    // The thread works on copies of the descriptors, so it never reads members that stopWatching
    // resets.
    _watcher = std::thread([socket = _socket, stop = _stop, changed = std::move(changed)] {
        pollfd watched[2] = {{socket, POLLIN, 0}, {stop, POLLIN, 0}};
        std::vector<char> buffer(32768);
        for (;;) {
            if (::poll(watched, 2, -1) < 0 && errno != EINTR)
                return;
            if (watched[1].revents)
                return;
            if (!(watched[0].revents & POLLIN))
                continue;
            // The announcements' contents are dropped, as the flags are queried afresh. Draining
            // the non-blocking socket first turns a burst into one callback.
            while (::recv(socket, buffer.data(), buffer.size(), 0) > 0) {
            }
            changed();
        }
    });
}

// The descriptors are closed after the join, because the thread may still be polling them. The
// join also waits for a callback in progress. Without a running thread, after a failed start or an
// earlier stop, nothing happens.
void RouteFlagSource::stopWatching() {
    if (!_watcher.joinable())
        return;
    uint64_t one = 1;
    [[maybe_unused]] ssize_t written = ::write(_stop, &one, sizeof one);
    _watcher.join();
    ::close(_socket);
    ::close(_stop);
    _socket = _stop = -1;
}
