#pragma once
// Delivers notifications to the observers registered for their name and posting object. An
// observer is a plain pointer that the centre does not own: the observer removes itself before
// it goes away. Observers run on the posting thread, in the order they were added; one that is
// removed while a notification is being delivered is not called afterwards.
//
// Any thread may post, add and remove. Removing an observer waits until the calls to it that
// other threads have under way have returned, so once removeObserver returns the observer is
// never called again and may go away. A call under way on the removing thread itself (an
// observer removing itself from its own callback) is not waited for. Two threads that each
// remove, from inside a callback, an observer that the other is calling wait for each other.
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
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
        // The threads calling the observer for this registration right now.
        std::vector<std::thread::id> callers;
    };
    using Registrations = std::vector<std::shared_ptr<Registration>>;

    void deliver(const std::shared_ptr<Registration>& registration, NSNotification* notification);
    bool hasCallsOnOtherThreads(const Registrations& registrations) const;

    std::mutex _lock;
    std::condition_variable _callEnded;
    Registrations _registrations;
};
