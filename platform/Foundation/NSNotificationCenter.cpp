/*
 * Keeps a list of registrations and calls the matching ones synchronously on the posting thread. A
 * post copies the matches under the lock and calls them without it, so selectors may post, add or
 * remove. Registrations are shared between the list, running posts and removals, which lets a
 * removal cancel calls not yet begun and wait for those running on other threads.
 */
#include "platform/Foundation/NSNotificationCenter.h"

#include <algorithm>

#include "platform/Foundation/Class.h"

VORN_DEFINE_CLASS(NSNotificationCenter, NSObject)

NSNotificationCenter* NSNotificationCenter::defaultCenter() {
    // Deliberately leaked, so it is never destroyed and stays usable while other static objects
    // are torn down.
    static NSNotificationCenter* const shared = make<NSNotificationCenter>().leakRef();
    return shared;
}

void NSNotificationCenter::addObserver_selector_name_object(NSObject* observer, Selector selector, NSString* name,
                                                            NSObject* object) {
    // A null name or object matches every one. Registering twice gives two entries and so two
    // calls, and one removal takes away both.
    auto registration = std::make_shared<Registration>(
        Registration{observer, std::move(selector), name ? Ref<NSString>(cast<NSString>(name->copy().get())) : nullptr,
                     object, false, {}});
    std::lock_guard guard(_lock);
    _registrations.push_back(std::move(registration));
}

void NSNotificationCenter::removeObserver(NSObject* observer) { removeObserver_name_object(observer, nullptr, nullptr); }

void NSNotificationCenter::removeObserver_name_object(NSObject* observer, NSString* name, NSObject* object) {
    std::unique_lock guard(_lock);
    Registrations removed;
    std::erase_if(_registrations, [&](const std::shared_ptr<Registration>& registration) {
        bool matches = registration->observer == observer && (!name || name->isEqual(registration->name)) &&
                       (!object || registration->object == object);
        if (matches) {
            // Erasing from the list is not enough: a post under way may already have copied this
            // registration, and deliver() checks the flag.
            registration->removed = true;
            removed.push_back(registration);
        }
        return matches;
    });
    // The wait releases the lock so that calls can end. The removing thread's own calls don't
    // count, or an observer removing itself from its selector would wait forever. The caller must
    // not hold a lock that a running selector needs.
    _callEnded.wait(guard, [&] { return !hasCallsOnOtherThreads(removed); });
}

// Needs _lock held. With callers A, A and B, a removal on A waits for B alone.
bool NSNotificationCenter::hasCallsOnOtherThreads(const Registrations& registrations) const {
    std::thread::id self = std::this_thread::get_id();
    return std::any_of(registrations.begin(), registrations.end(), [self](const auto& registration) {
        return std::any_of(registration->callers.begin(), registration->callers.end(),
                           [self](std::thread::id caller) { return caller != self; });
    });
}

// Marks the call under the lock, so that a removal on another thread either comes first (and
// the call is skipped) or waits for the call to end.
void NSNotificationCenter::deliver(const std::shared_ptr<Registration>& registration, NSNotification* notification) {
    {
        std::lock_guard guard(_lock);
        if (registration->removed)
            return;
        // One entry per call, so a thread appears twice when a selector posts again and reaches
        // the same registration.
        registration->callers.push_back(std::this_thread::get_id());
    }
    // Ends the call in a destructor, so the entry goes even if the selector throws; otherwise a
    // removal could wait forever. It erases a single entry, leaving those of outer calls on this
    // thread.
    struct CallEnd {
        NSNotificationCenter* center;
        Registration& registration;
        ~CallEnd() {
            {
                std::lock_guard guard(center->_lock);
                auto& callers = registration.callers;
                callers.erase(std::find(callers.begin(), callers.end(), std::this_thread::get_id()));
            }
            center->_callEnded.notify_all();
        }
    } callEnd{this, *registration};
    registration->selector(notification);
}

void NSNotificationCenter::postNotification(NSNotification* notification) {
    // An observer added while this post runs is not in the copy and does not hear of it.
    Registrations matching;
    {
        std::lock_guard guard(_lock);
        for (const auto& registration : _registrations) {
            if ((!registration->name || registration->name->isEqual(notification->name())) &&
                (!registration->object || registration->object == notification->object()))
                matching.push_back(registration);
        }
    }
    // Keeps the notification alive should a selector release the last other reference.
    Ref<NSNotification> keep = notification;
    for (const auto& registration : matching)
        deliver(registration, notification);
}

void NSNotificationCenter::postNotificationName_object(NSString* name, NSObject* object) {
    postNotificationName_object_userInfo(name, object, nullptr);
}

void NSNotificationCenter::postNotificationName_object_userInfo(NSString* name, NSObject* object,
                                                                NSDictionary* userInfo) {
    postNotification(NSNotification::notificationWithName_object_userInfo(name, object, userInfo));
}
