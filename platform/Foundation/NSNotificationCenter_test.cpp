/*
 * Checks the notification centre from the outside: which registrations a post reaches and in what
 * order, what a removal during delivery does, and that a removal waits for a call running on
 * another thread. The callbacks write to locals captured by reference, so those locals have to
 * outlive the posts. The first two tests stay on one thread, where delivery is over once the post
 * returns. The third adds a posting thread and steers it with a latch and a probe notification, so
 * that the removal begins while the callback is still running.
 */
#include "platform/Foundation/NSNotificationCenter.h"

#include <gtest/gtest.h>

#include <latch>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Foundation/Foundation.h"

TEST(NSNotificationCenter, DeliversByNameAndPosterInOrderOfRegistration) {
    auto center = make<NSNotificationCenter>();
    auto poster = make<NSObject>();
    auto otherPoster = make<NSObject>();
    auto observer = make<NSObject>();
    std::vector<std::string> calls;
    center->addObserver_selector_name_object(observer, [&](NSNotification*) { calls.push_back("any name, poster"); },
                                             nullptr, poster);
    center->addObserver_selector_name_object(observer, [&](NSNotification* note) {
        calls.push_back("Saved: " + cast<NSString>(note->userInfo()->objectForKey(NS("k")))->UTF8String());
    }, NS("Saved"), nullptr);

    // "Saved" from poster matches both registrations, and the one added first reports first.
    // "Other" from otherPoster matches neither, and "Other" from poster matches only the nameless
    // one, which makes three entries in all.
    center->postNotificationName_object_userInfo(NS("Saved"), poster, NSDictionary::dictionaryWithPairs({{NS("k"), NS("v")}}));
    center->postNotificationName_object(NS("Other"), otherPoster);
    center->postNotificationName_object(NS("Other"), poster);
    EXPECT_EQ(calls, (std::vector<std::string>{"any name, poster", "Saved: v", "any name, poster"}));

    calls.clear();
    // The registration made with a null name is not one for "Saved", so it survives this removal
    // and still hears the next post.
    center->removeObserver_name_object(observer, NS("Saved"), nullptr);
    center->postNotificationName_object_userInfo(NS("Saved"), poster, NSDictionary::dictionaryWithPairs({{NS("k"), NS("v")}}));
    EXPECT_EQ(calls, (std::vector<std::string>{"any name, poster"}));
}

TEST(NSNotificationCenter, AnObserverRemovedDuringDeliveryIsNotCalled) {
    auto center = make<NSNotificationCenter>();
    auto first = make<NSObject>();
    auto second = make<NSObject>();
    int secondCalls = 0;
    // first was added before second, so its callback runs earlier in the same post and takes
    // second away before its turn comes.
    center->addObserver_selector_name_object(first, [&](NSNotification*) { center->removeObserver(second); }, NS("N"),
                                             nullptr);
    center->addObserver_selector_name_object(second, [&](NSNotification*) { ++secondCalls; }, NS("N"), nullptr);
    center->postNotificationName_object(NS("N"), nullptr);
    // This post finds second already gone, and the callback removes an observer that has no
    // registrations left.
    center->postNotificationName_object(NS("N"), nullptr);
    EXPECT_EQ(secondCalls, 0);
}

namespace {

// An observer that owns what its callback touches, as a screen owns its views.
struct TestNotifiedCounter : NSObject {
    // The count lives in a heap block that is freed with the observer, so a call outliving the
    // observer would write to freed memory.
    std::vector<int> counts{0};
};

}  // namespace

TEST(NSNotificationCenter, RemovalWaitsForACallUnderWayOnAnotherThread) {
    auto center = make<NSNotificationCenter>();
    Ref<TestNotifiedCounter> observer = make<TestNotifiedCounter>();
    std::string order;
    std::mutex orderLock;
    // Opened by the callback, so that the removal below cannot start before the call is under way.
    std::latch entered{1};
    // Delivered until the removal has taken the observer's registrations away.
    bool probed = false;
    // Registered for the same observer, so removeObserver(observer) takes it away together with
    // the "N" registration.
    center->addObserver_selector_name_object(observer, [&](NSNotification*) { probed = true; }, NS("Probe"), nullptr);
    center->addObserver_selector_name_object(
        observer,
        [&, counter = observer.get()](NSNotification*) {
            entered.count_down();
            // The call goes on until the removal has begun: a removal that does not wait returns
            // now and frees the observer under it.
            do {
                // Cleared before each probe: it turns true again only if the probe registration is
                // still there. The nested post runs on this same thread, so the answer is known
                // when it returns.
                probed = false;
                center->postNotificationName_object(NS("Probe"), nullptr);
                std::this_thread::yield();
            } while (probed);
            // counter is a plain pointer and keeps nothing alive; only the waiting removal keeps
            // the observer in place for this line.
            counter->counts[0]++;
            std::lock_guard guard(orderLock);
            order += "called ";
        },
        NS("N"), nullptr);
    std::thread poster([&] { center->postNotificationName_object(NS("N"), nullptr); });
    entered.wait();
    center->removeObserver(observer);
    {
        std::lock_guard guard(orderLock);
        order += "removed";
    }
    // Lets go of the observer while the posting thread may still be returning from its post, which
    // is allowed once removeObserver has returned.
    observer = nullptr;
    poster.join();
    EXPECT_EQ(order, "called removed");

    // An observer removing itself from its own callback does not wait for itself.
    auto self = make<NSObject>();
    int calls = 0;
    center->addObserver_selector_name_object(
        self,
        [&](NSNotification*) {
            ++calls;
            center->removeObserver(self);
        },
        NS("N"), nullptr);
    // The first post calls the observer, which removes itself; the second finds nobody, so the
    // count stays at 1.
    center->postNotificationName_object(NS("N"), nullptr);
    center->postNotificationName_object(NS("N"), nullptr);
    EXPECT_EQ(calls, 1);
}
