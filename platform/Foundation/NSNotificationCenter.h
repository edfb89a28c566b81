#pragma once
// Delivers notifications to the observers registered for their name and posting object. An
// observer is a plain pointer that the centre does not own: the observer removes itself before
// it goes away. Observers run on the posting thread, in the order they were added; one that is
// removed while a notification is being delivered is not called afterwards.
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/Foundation/NSNotification.h"

class NSNotificationCenter : public NSObject {
    VORN_DECLARE_CLASS(NSNotificationCenter)
public:
    using Selector = std::function<void(NSNotification*)>;

    static NSNotificationCenter* defaultCenter();

    // A null name or object matches every name or every posting object.
    void addObserver_selector_name_object(NSObject* observer, Selector selector, NSString* name, NSObject* object);
    void removeObserver(NSObject* observer);
    // Removes the observer's registrations that match the name and object (null matches any).
    void removeObserver_name_object(NSObject* observer, NSString* name, NSObject* object);

    void postNotification(NSNotification* notification);
    void postNotificationName_object(NSString* name, NSObject* object);
    void postNotificationName_object_userInfo(NSString* name, NSObject* object, NSDictionary* userInfo);

private:
    struct Registration {
        NSObject* observer;
        Selector selector;
        Ref<NSString> name;
        // Compared by identity only; never dereferenced.
        const NSObject* object;
        bool removed = false;
    };

    std::mutex _lock;
    std::vector<std::shared_ptr<Registration>> _registrations;
};
