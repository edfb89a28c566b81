#pragma once
// Whether a network destination can be reached without first setting up a connection, and
// whether the way there is a cellular link: as flags, read on demand or reported to a callback
// on a run loop whenever they change.
//
// A destination is an address or a host name. The flags come from a flag source: by default the
// kernel's routing table (RouteFlagSource.h), watched on a background thread; tests put a source
// of their own in its place. The address 0.0.0.0 stands for the default route; a host name is
// judged by the default route too, without resolving it. Changes are compared per destination
// and delivered on the scheduled run loop with the perform-on-thread mechanism of the run loop.
#include <sys/socket.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/Foundation/NSObject.h"
#include "platform/Foundation/NSString.h"

class NSRunLoop;

enum SCNetworkReachabilityFlags : uint32_t {
    kSCNetworkReachabilityFlagsTransientConnection = 1u << 0,
    kSCNetworkReachabilityFlagsReachable = 1u << 1,
    kSCNetworkReachabilityFlagsConnectionRequired = 1u << 2,
    kSCNetworkReachabilityFlagsIsLocalAddress = 1u << 16,
    kSCNetworkReachabilityFlagsIsDirect = 1u << 17,
    kSCNetworkReachabilityFlagsIsWWAN = 1u << 18,
};

inline SCNetworkReachabilityFlags operator|(SCNetworkReachabilityFlags a, SCNetworkReachabilityFlags b) {
    return static_cast<SCNetworkReachabilityFlags>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}

class SCNetworkReachability;

using SCNetworkReachabilityCallBack = void (*)(SCNetworkReachability* target, SCNetworkReachabilityFlags flags,
                                               void* info);

// What the callback receives as its last argument; not held.
struct SCNetworkReachabilityContext {
    void* info = nullptr;
};

// Where flags come from. A source reads the flags of a destination on any thread, and while it
// watches calls the function it was given whenever flags may have changed, on any thread.
class SCNetworkReachabilityFlagSource {
public:
    virtual ~SCNetworkReachabilityFlagSource() = default;
    // False when the flags cannot be read.
    virtual bool flagsForTarget(SCNetworkReachability* target, SCNetworkReachabilityFlags* flags) = 0;
    virtual void startWatching(std::function<void()> changed) = 0;
    virtual void stopWatching() = 0;
};

// One watched destination.
class SCNetworkReachability : public NSObject {
    VORN_DECLARE_CLASS(SCNetworkReachability)
public:
    SCNetworkReachability(const sockaddr* address, socklen_t length);
    explicit SCNetworkReachability(std::string hostName);

    // The address (its family AF_UNSPEC for a host name) and the host name (empty for an address).
    const sockaddr_storage& address() const { return _address; }
    const std::string& hostName() const { return _hostName; }

private:
    friend struct SCNetworkReachabilityScheduling;

    sockaddr_storage _address{};
    std::string _hostName;

    std::mutex _lock;
    SCNetworkReachabilityCallBack _callback = nullptr;
    void* _info = nullptr;
    Ref<NSRunLoop> _runLoop;
    Ref<NSString> _mode;
    SCNetworkReachabilityFlags _reportedFlags{};
};

// Null for a null address.
Ref<SCNetworkReachability> SCNetworkReachabilityCreateWithAddress(const sockaddr* address);
// Null for a null or empty name.
Ref<SCNetworkReachability> SCNetworkReachabilityCreateWithName(const char* name);
bool SCNetworkReachabilityGetFlags(SCNetworkReachability* target, SCNetworkReachabilityFlags* flags);
// A null callback removes it.
bool SCNetworkReachabilitySetCallback(SCNetworkReachability* target, SCNetworkReachabilityCallBack callback,
                                      SCNetworkReachabilityContext* context);
// A destination is scheduled on one run loop and mode at a time; false when it already is, or
// for a null run loop or mode.
bool SCNetworkReachabilityScheduleWithRunLoop(SCNetworkReachability* target, NSRunLoop* runLoop, NSString* mode);
// False when it is not scheduled there. A report already queued for the run loop is dropped.
bool SCNetworkReachabilityUnscheduleFromRunLoop(SCNetworkReachability* target, NSRunLoop* runLoop, NSString* mode);

// Replaces the flag source of every destination (null: the routing table's again), for tests.
void SCNetworkReachabilitySetFlagSource(std::shared_ptr<SCNetworkReachabilityFlagSource> source);
