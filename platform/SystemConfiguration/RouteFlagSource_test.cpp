/*
 * Checks the flag source against the machine the tests run on, so the expected results vary with
 * its network. The first test reads the kernel's routes a second way, through /proc, and compares
 * that with what netlink yields. The second schedules and unschedules a target through the public
 * functions and checks which calls are accepted.
 */
#include "platform/SystemConfiguration/RouteFlagSource.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/Foundation/Foundation.h"

namespace {

constexpr unsigned RouteUp = 0x0001;
constexpr unsigned RouteReject = 0x0200;

// Whether the kernel's route tables, as /proc shows them, hold a usable default route.
bool procShowsDefaultRoute() {
    // The IPv4 table begins with a line of column titles, read and dropped before the loop; the
    // IPv6 table has none.
    std::ifstream ipv4("/proc/net/route");
    std::string line;
    std::getline(ipv4, line);
    while (std::getline(ipv4, line)) {
        std::istringstream fields(line);
        std::string interface, destination, gateway, flags, refcnt, use, metric, mask;
        fields >> interface >> destination >> gateway >> flags >> refcnt >> use >> metric >> mask;
        if (destination == "00000000" && mask == "00000000" && (std::stoul(flags, nullptr, 16) & RouteUp))
            return true;
    }
    std::ifstream ipv6("/proc/net/ipv6_route");
    while (std::getline(ipv6, line)) {
        std::istringstream fields(line);
        std::string destination, length, source, sourceLength, nextHop, metric, refcnt, use, flags, interface;
        fields >> destination >> length >> source >> sourceLength >> nextHop >> metric >> refcnt >> use >> flags >>
            interface;
        unsigned bits = static_cast<unsigned>(std::stoul(flags, nullptr, 16));
        // The kernel can list an IPv6 default entry that rejects traffic, which must not count as
        // a usable route.
        if (destination == std::string(32, '0') && length == "00" && (bits & RouteUp) && !(bits & RouteReject))
            return true;
    }
    return false;
}

// Takes a dotted IPv4 address and asks a fresh source, so no call depends on an earlier one.
SCNetworkReachabilityFlags flagsOf(const char* address) {
    sockaddr_in destination{};
    destination.sin_family = AF_INET;
    inet_pton(AF_INET, address, &destination.sin_addr);
    Ref<SCNetworkReachability> target = SCNetworkReachabilityCreateWithAddress(reinterpret_cast<sockaddr*>(&destination));
    SCNetworkReachabilityFlags flags{};
    EXPECT_TRUE(RouteFlagSource().flagsForTarget(target, &flags)) << address;
    return flags;
}

}  // namespace

TEST(RouteFlagSource, AgreesWithTheKernelsRouteTables) {
    bool defaultRoute = procShowsDefaultRoute();
    EXPECT_EQ(bool(flagsOf("0.0.0.0") & kSCNetworkReachabilityFlagsReachable), defaultRoute);
    Ref<SCNetworkReachability> named = SCNetworkReachabilityCreateWithName("sync.example.com");
    SCNetworkReachabilityFlags flags{};
    ASSERT_TRUE(RouteFlagSource().flagsForTarget(named, &flags));
    EXPECT_EQ(bool(flags & kSCNetworkReachabilityFlagsReachable), defaultRoute) << "a name goes by the default route";
    // Loopback is covered by a local route, so this holds on a machine without any network.
    EXPECT_EQ(flagsOf("127.0.0.1") & (kSCNetworkReachabilityFlagsReachable | kSCNetworkReachabilityFlagsIsLocalAddress),
              kSCNetworkReachabilityFlagsReachable | kSCNetworkReachabilityFlagsIsLocalAddress);
    // The address is from a range reserved for documentation, so normally just the default route
    // covers it; without one there is nothing to expect.
    if (defaultRoute)
        EXPECT_TRUE(flagsOf("198.51.100.7") & kSCNetworkReachabilityFlagsReachable) << "routed by the default route";
    EXPECT_FALSE(SCNetworkReachabilityCreateWithName(""));
    EXPECT_FALSE(SCNetworkReachabilityCreateWithAddress(nullptr));
}

TEST(RouteFlagSource, WatchesWhileSomethingIsScheduled) {
    // Null puts the built-in routing source back, whatever source was set before.
    SCNetworkReachabilitySetFlagSource(nullptr);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    Ref<SCNetworkReachability> target = SCNetworkReachabilityCreateWithAddress(reinterpret_cast<sockaddr*>(&any));
    Ref<NSRunLoop> runLoop = NSRunLoop::currentRunLoop();
    EXPECT_TRUE(SCNetworkReachabilityScheduleWithRunLoop(target, runLoop, NSDefaultRunLoopMode));
    EXPECT_FALSE(SCNetworkReachabilityScheduleWithRunLoop(target, runLoop, NSDefaultRunLoopMode)) << "scheduled once";
    // The mode must equal the one used for scheduling. The refused call leaves the target
    // scheduled, which is why the next one succeeds.
    EXPECT_FALSE(SCNetworkReachabilityUnscheduleFromRunLoop(target, runLoop, NSRunLoopCommonModes));
    EXPECT_TRUE(SCNetworkReachabilityUnscheduleFromRunLoop(target, runLoop, NSDefaultRunLoopMode));
    EXPECT_FALSE(SCNetworkReachabilityUnscheduleFromRunLoop(target, runLoop, NSDefaultRunLoopMode));
}
