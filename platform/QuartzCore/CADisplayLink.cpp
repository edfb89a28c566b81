/*
 * Keeps a list of display links for each thread and calls them back when fireLinks runs. Adding
 * puts a link in the calling thread's list, invalidating takes it out, and fireLinks walks a copy
 * of that list, so a link must be added, fired and invalidated on one thread.
 */
#include "platform/QuartzCore/CADisplayLink.h"

#include <algorithm>
#include <vector>

#include "platform/Foundation/NSRunLoop.h"

VORN_DEFINE_CLASS(CADisplayLink, NSObject)

namespace {
std::vector<Ref<CADisplayLink>>& linksOfThread() {
    thread_local std::vector<Ref<CADisplayLink>> links;
    return links;
}
}  // namespace

Ref<CADisplayLink> CADisplayLink::displayLinkWithCallback(Callback callback) {
    return make<CADisplayLink>(std::move(callback));
}

void CADisplayLink::addToRunLoop_forMode(NSRunLoop*, NSString* mode) {
    _mode = mode ? mode : NSDefaultRunLoopMode;
    if (_added)
        return;
    _added = true;
    linksOfThread().push_back(this);
}

void CADisplayLink::invalidate() {
    if (!_added)
        return;
    _added = false;
    _callback = nullptr;
    auto& links = linksOfThread();
    // The list may hold the last reference, so nothing touches the link after this.
    std::erase_if(links, [this](const Ref<CADisplayLink>& link) { return link.get() == this; });
}

void CADisplayLink::fireLinks(NSTimeInterval now, NSString* runningMode) {
    // A callback may add or invalidate links: fire the ones there were.
    const std::vector<Ref<CADisplayLink>> links = linksOfThread();
    for (const auto& link : links) {
        if (!link->_added || link->_paused)
            continue;
        if (!link->_mode->isEqualToString(NSRunLoopCommonModes) && runningMode &&
            !link->_mode->isEqualToString(runningMode))
            continue;
        // The first firing gives 0; a firing at 10.00 and then one at 10.02 give 0.02. Time spent
        // paused counts too.
        link->_duration = link->_timestamp > 0 ? now - link->_timestamp : 0;
        link->_timestamp = now;
        if (link->_callback) {
            // A copy runs because invalidate clears _callback, and a callback may invalidate its
            // own link.
            Callback callback = link->_callback;
            callback(link.get());
        }
    }
}

bool CADisplayLink::hasActiveLinks() {
    const auto& links = linksOfThread();
    return std::any_of(links.begin(), links.end(), [](const Ref<CADisplayLink>& link) { return !link->_paused; });
}
