#include "platform/Foundation/NSNotificationCenter.h"

#include <algorithm>

#include "platform/Foundation/Class.h"

VORN_DEFINE_CLASS(NSNotificationCenter, NSObject)

NSNotificationCenter* NSNotificationCenter::defaultCenter() {
    static NSNotificationCenter* const shared = make<NSNotificationCenter>().leakRef();
    return shared;
}

void NSNotificationCenter::addObserver_selector_name_object(NSObject* observer, Selector selector, NSString* name,
                                                            NSObject* object) {
    auto registration = std::make_shared<Registration>(
        Registration{observer, std::move(selector), name ? Ref<NSString>(cast<NSString>(name->copy().get())) : nullptr,
                     object});
    std::lock_guard guard(_lock);
    _registrations.push_back(std::move(registration));
}

void NSNotificationCenter::removeObserver(NSObject* observer) { removeObserver_name_object(observer, nullptr, nullptr); }

void NSNotificationCenter::removeObserver_name_object(NSObject* observer, NSString* name, NSObject* object) {
    std::lock_guard guard(_lock);
    std::erase_if(_registrations, [&](const std::shared_ptr<Registration>& registration) {
        bool matches = registration->observer == observer && (!name || name->isEqual(registration->name)) &&
                       (!object || registration->object == object);
        if (matches)
            registration->removed = true;
        return matches;
    });
}

void NSNotificationCenter::postNotification(NSNotification* notification) {
    std::vector<std::shared_ptr<Registration>> matching;
    {
        std::lock_guard guard(_lock);
        for (const auto& registration : _registrations) {
            if ((!registration->name || registration->name->isEqual(notification->name())) &&
                (!registration->object || registration->object == notification->object()))
                matching.push_back(registration);
        }
    }
    Ref<NSNotification> keep = notification;
    for (const auto& registration : matching) {
        bool removed;
        {
            std::lock_guard guard(_lock);
            removed = registration->removed;
        }
        if (!removed)
            registration->selector(notification);
    }
}

void NSNotificationCenter::postNotificationName_object(NSString* name, NSObject* object) {
    postNotificationName_object_userInfo(name, object, nullptr);
}

void NSNotificationCenter::postNotificationName_object_userInfo(NSString* name, NSObject* object,
                                                                NSDictionary* userInfo) {
    postNotification(NSNotification::notificationWithName_object_userInfo(name, object, userInfo));
}
