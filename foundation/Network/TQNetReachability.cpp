/*
 * Turns the system's reachability flags into two yes-or-no answers and delivers them in two ways:
 * the query methods read the flags on each call, and the system callback passes on the flags it is
 * given. The initializers lead to one factory, which ties the monitor to the calling thread's run
 * loop. The delegate pointer doubles as the record of whether the callback is installed, so
 * setDelegate starts, redirects or stops the reports by looking at the old value and the new.
 */
#include "foundation/Network/TQNetReachability.h"

#include <cstring>

#include "foundation/OpenStepExtensions/NSString+TQSimpleMatching.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSLog.h"

VORN_DEFINE_CLASS(TQNetReachability, NSObject)

namespace {

bool reachableBy(SCNetworkReachabilityFlags flags) {
    return (flags & kSCNetworkReachabilityFlagsReachable) && !(flags & kSCNetworkReachabilityFlagsConnectionRequired);
}

// ConnectionRequired plays no part here, so a cellular way that still has to be set up gives
// reachable false and cellular true.
bool usingCellBy(SCNetworkReachabilityFlags flags) {
    return (flags & kSCNetworkReachabilityFlagsReachable) && (flags & kSCNetworkReachabilityFlagsIsWWAN);
}

}  // namespace

TQNetReachability::TQNetReachability(SCNetworkReachability* reachability, NSRunLoop* runLoop)
    : _netReachability(reachability), _runLoop(runLoop) {}

// Reports stop before anything is released.
TQNetReachability::~TQNetReachability() { setDelegate(nullptr); }

Ref<TQNetReachability> TQNetReachability::initWithDefaultRoute(bool defaultRoute) {
    return initWithIPv4Address(defaultRoute ? INADDR_ANY : 0xA9FE0000u);
}

Ref<TQNetReachability> TQNetReachability::initWithIPv4Address(uint32_t address) {
    sockaddr_in socketAddress{};
    socketAddress.sin_family = AF_INET;
    socketAddress.sin_port = 0;
    // The address comes in host order and sockaddr_in wants network order: 0x7F000001 becomes the
    // bytes 127, 0, 0, 1.
    socketAddress.sin_addr.s_addr = htonl(address);
    return initWithAddress(reinterpret_cast<const sockaddr*>(&socketAddress));
}

Ref<TQNetReachability> TQNetReachability::initWithAddress(const sockaddr* address) {
    // The temporary reference lives until the end of this full expression, by which time the
    // monitor holds its own.
    return _initWithNetworkReachability(address ? SCNetworkReachabilityCreateWithAddress(address).get() : nullptr);
}

Ref<TQNetReachability> TQNetReachability::initWithHostName(NSString* hostName) {
    if (NSString_TQSimpleMatching::isEmptyString(hostName))
        return nullptr;
    return _initWithNetworkReachability(SCNetworkReachabilityCreateWithName(hostName->UTF8String().c_str()));
}

Ref<TQNetReachability> TQNetReachability::_initWithNetworkReachability(SCNetworkReachability* reachability) {
    if (!reachability)
        return nullptr;
    return make<TQNetReachability>(reachability, NSRunLoop::currentRunLoop());
}

bool TQNetReachability::isReachable() {
    SCNetworkReachabilityFlags flags{};
    return SCNetworkReachabilityGetFlags(_netReachability, &flags) && reachableBy(flags);
}

bool TQNetReachability::isUsingCell() {
    SCNetworkReachabilityFlags flags{};
    return SCNetworkReachabilityGetFlags(_netReachability, &flags) && usingCellBy(flags);
}

void TQNetReachability::setDelegate(TQNetReachabilityDelegate* delegate) {
    // The callback is already installed and reads the delegate at each report, so changing the
    // pointer is enough.
    if (delegate && _delegate) {
        _delegate = delegate;
        return;
    }
    if (delegate) {
        // The monitor is the callback's context without being held by it: teardown removes the
        // callback first.
        SCNetworkReachabilityContext context{this};
        bool installed = SCNetworkReachabilitySetCallback(_netReachability, &reachabilityChanged, &context);
        if (installed &&
            !SCNetworkReachabilityScheduleWithRunLoop(_netReachability, _runLoop, NSRunLoopCommonModes)) {
            // Undone so that a failed start leaves no callback pointing at this monitor; the
            // delegate stays null and a later call starts again from the beginning.
            SCNetworkReachabilitySetCallback(_netReachability, nullptr, nullptr);
            installed = false;
        }
        if (installed)
            _delegate = delegate;
        else
            NSLog(NS("Failed installing SCNetworkReachability callback on runloop %p"), static_cast<void*>(_runLoop.get()));
        return;
    }
    // A null delegate means nothing is installed, so a second stop, or teardown without a
    // delegate, does nothing.
    if (_delegate) {
        SCNetworkReachabilityUnscheduleFromRunLoop(_netReachability, _runLoop, NSRunLoopCommonModes);
        SCNetworkReachabilitySetCallback(_netReachability, nullptr, nullptr);
        _delegate = nullptr;
    }
}

void TQNetReachability::reachabilityChanged(SCNetworkReachability*, SCNetworkReachabilityFlags flags, void* info) {
    auto* monitor = static_cast<TQNetReachability*>(info);
    // Read at the time of the report, so a replaced delegate hears nothing more and a cleared one
    // drops the report.
    if (TQNetReachabilityDelegate* delegate = monitor->_delegate)
        delegate->reachabilityDidUpdate_reachable_usingCell(monitor, reachableBy(flags), usingCellBy(flags));
}

Ref<NSString> TQNetReachability::description() {
    return NSString::stringWithFormat(NS("<%@:%p reachable:%i>"), objectClass()->nameString(), static_cast<void*>(this),
                                      isReachable() ? 1 : 0);
}
