/*
 * Answers single flag queries and delivers flag changes to callbacks on run loops. The public
 * functions check their arguments and hand over to one shared scheduling object, which keeps the
 * flag source and the scheduled targets. The first target scheduled starts the source's watch and
 * the removal of the last stops it. In between, a change announced by the source makes each
 * target's flags be read again, and a difference is queued on that target's run loop. Of the
 * locks, watchLock is taken before lock, while a target's own lock is never held together with
 * either.
 */
#include "platform/SystemConfiguration/SCNetworkReachability.h"

#include <netinet/in.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/SystemConfiguration/RouteFlagSource.h"

VORN_DEFINE_CLASS(SCNetworkReachability, NSObject)

SCNetworkReachability::SCNetworkReachability(const sockaddr* address, socklen_t length) {
    std::memcpy(&_address, address, std::min<size_t>(length, sizeof _address));
}

SCNetworkReachability::SCNetworkReachability(std::string hostName) : _hostName(std::move(hostName)) {
    // The name is not resolved here; without an address family, RouteFlagSource answers for the
    // default route.
    _address.ss_family = AF_UNSPEC;
}

// The destinations scheduled on run loops, the flag source, and the source's watch, which runs
// while anything is scheduled.
struct SCNetworkReachabilityScheduling {
    std::mutex lock;
    std::shared_ptr<SCNetworkReachabilityFlagSource> source = std::make_shared<RouteFlagSource>();
    std::vector<Ref<SCNetworkReachability>> scheduled;
    // Held while the watch starts or stops; never while the source reports a change.
    std::mutex watchLock;
    std::shared_ptr<SCNetworkReachabilityFlagSource> watching;

    static SCNetworkReachabilityScheduling& shared() {
        // Never deleted, so a watching thread that is still running while the process exits finds
        // it intact.
        static auto* const scheduling = new SCNetworkReachabilityScheduling;
        return *scheduling;
    }

    // The returned pointer shares ownership, so a source replaced during a query lives until the
    // query ends.
    std::shared_ptr<SCNetworkReachabilityFlagSource> currentSource() {
        std::lock_guard guard(lock);
        return source;
    }

    // A source that cannot answer counts as empty flags, that is, as not reachable.
    SCNetworkReachabilityFlags flagsOf(SCNetworkReachability* target) {
        SCNetworkReachabilityFlags flags{};
        return currentSource()->flagsForTarget(target, &flags) ? flags : SCNetworkReachabilityFlags{};
    }

    // Called with watchLock held.
    void updateWatchLocked() {
        std::shared_ptr<SCNetworkReachabilityFlagSource> wanted;
        {
            std::lock_guard guard(lock);
            if (!scheduled.empty())
                wanted = source;
        }
        // Scheduling a second target wants the source already being watched, so the running watch
        // is left alone.
        if (wanted == watching)
            return;
        if (watching)
            watching->stopWatching();
        watching = wanted;
        if (watching)
            watching->startWatching([] { shared().flagsMayHaveChanged(); });
    }

    void updateWatch() {
        std::lock_guard guard(watchLock);
        updateWatchLocked();
    }

    // Reads each scheduled destination's flags and queues a report of those that changed.
    void flagsMayHaveChanged() {
        // Runs on the source's thread, which stopWatching may be joining while watchLock is held;
        // taking watchLock here would deadlock. The list is copied so that the queries run without
        // the lock.
        std::vector<Ref<SCNetworkReachability>> targets;
        {
            std::lock_guard guard(lock);
            targets = scheduled;
        }
        for (const Ref<SCNetworkReachability>& target : targets) {
            SCNetworkReachabilityFlags flags = flagsOf(target);
            Ref<NSRunLoop> runLoop;
            Ref<NSString> mode;
            {
                std::lock_guard guard(target->_lock);
                // The target may have been unscheduled since the list was copied.
                if (!target->_runLoop || flags == target->_reportedFlags)
                    continue;
                // Recorded when queued, not when delivered, so another announcement with the same
                // flags adds no second report. A change from reachable to empty and back queues
                // two.
                target->_reportedFlags = flags;
                runLoop = target->_runLoop;
                mode = target->_mode;
            }
            runLoop->performInModes_block(NSArray::arrayWithObject(mode),
                                          [target, runLoop, flags] { report(target, runLoop, flags); });
        }
    }

    static void report(SCNetworkReachability* target, NSRunLoop* runLoop, SCNetworkReachabilityFlags flags) {
        SCNetworkReachabilityCallBack callback;
        void* info;
        {
            std::lock_guard guard(target->_lock);
            // The report was queued earlier. If the target has since been unscheduled or moved to
            // another run loop, or has lost its callback, the report is dropped.
            if (target->_runLoop != runLoop || !target->_callback)
                return;
            callback = target->_callback;
            info = target->_info;
        }
        // Called with no lock held, so the callback may itself unschedule the target or replace
        // the callback.
        callback(target, flags, info);
    }

    static void setCallback(SCNetworkReachability* target, SCNetworkReachabilityCallBack callback,
                            SCNetworkReachabilityContext* context) {
        std::lock_guard guard(target->_lock);
        target->_callback = callback;
        // Just the info pointer is kept, not the context, and clearing the callback clears it too.
        target->_info = callback && context ? context->info : nullptr;
    }

    // A target can be on one run loop in one mode at a time. The flags read here are the baseline:
    // the callback hears of later differences, not of the state at scheduling.
    bool schedule(SCNetworkReachability* target, NSRunLoop* runLoop, NSString* mode) {
        SCNetworkReachabilityFlags flags = flagsOf(target);
        {
            std::lock_guard guard(target->_lock);
            if (target->_runLoop)
                return false;
            target->_runLoop = runLoop;
            target->_mode = mode;
            target->_reportedFlags = flags;
        }
        {
            std::lock_guard guard(lock);
            scheduled.push_back(target);
        }
        updateWatch();
        return true;
    }

    bool unschedule(SCNetworkReachability* target, NSRunLoop* runLoop, NSString* mode) {
        {
            std::lock_guard guard(target->_lock);
            // An unscheduled target has a null run loop, which differs from the caller's non-null
            // one, so the null mode is not touched.
            if (target->_runLoop != runLoop || !target->_mode->isEqual(mode))
                return false;
            target->_runLoop = nullptr;
            target->_mode = nullptr;
        }
        {
            std::lock_guard guard(lock);
            scheduled.erase(std::find(scheduled.begin(), scheduled.end(), target));
        }
        updateWatch();
        return true;
    }

    // Holding watchLock throughout makes the swap and the move of a running watch one step for
    // other callers. Scheduled targets are not read again until the new source announces a change.
    void setSource(std::shared_ptr<SCNetworkReachabilityFlagSource> replacement) {
        std::lock_guard guard(watchLock);
        {
            std::lock_guard sourceGuard(lock);
            source = replacement ? std::move(replacement) : std::make_shared<RouteFlagSource>();
        }
        updateWatchLocked();
    }
};

Ref<SCNetworkReachability> SCNetworkReachabilityCreateWithAddress(const sockaddr* address) {
    if (!address)
        return nullptr;
    // The family decides how many bytes are read, so the caller must pass a complete sockaddr_in
    // or sockaddr_in6.
    socklen_t length = address->sa_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
    return make<SCNetworkReachability>(address, length);
}

Ref<SCNetworkReachability> SCNetworkReachabilityCreateWithName(const char* name) {
    if (!name || !*name)
        return nullptr;
    return make<SCNetworkReachability>(std::string(name));
}

// Unlike flagsOf, this passes a source's failure on as false, so a caller can tell it from empty
// flags.
bool SCNetworkReachabilityGetFlags(SCNetworkReachability* target, SCNetworkReachabilityFlags* flags) {
    return target && flags &&
           SCNetworkReachabilityScheduling::shared().currentSource()->flagsForTarget(target, flags);
}

bool SCNetworkReachabilitySetCallback(SCNetworkReachability* target, SCNetworkReachabilityCallBack callback,
                                      SCNetworkReachabilityContext* context) {
    if (!target)
        return false;
    SCNetworkReachabilityScheduling::setCallback(target, callback, context);
    return true;
}

bool SCNetworkReachabilityScheduleWithRunLoop(SCNetworkReachability* target, NSRunLoop* runLoop, NSString* mode) {
    return target && runLoop && mode && SCNetworkReachabilityScheduling::shared().schedule(target, runLoop, mode);
}

bool SCNetworkReachabilityUnscheduleFromRunLoop(SCNetworkReachability* target, NSRunLoop* runLoop, NSString* mode) {
    return target && runLoop && mode && SCNetworkReachabilityScheduling::shared().unschedule(target, runLoop, mode);
}

void SCNetworkReachabilitySetFlagSource(std::shared_ptr<SCNetworkReachabilityFlagSource> source) {
    SCNetworkReachabilityScheduling::shared().setSource(std::move(source));
}
