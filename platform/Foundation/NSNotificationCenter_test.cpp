#include "platform/Foundation/NSNotificationCenter.h"

#include <gtest/gtest.h>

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

    center->postNotificationName_object_userInfo(NS("Saved"), poster, NSDictionary::dictionaryWithPairs({{NS("k"), NS("v")}}));
    center->postNotificationName_object(NS("Other"), otherPoster);
    center->postNotificationName_object(NS("Other"), poster);
    EXPECT_EQ(calls, (std::vector<std::string>{"any name, poster", "Saved: v", "any name, poster"}));

    calls.clear();
    center->removeObserver_name_object(observer, NS("Saved"), nullptr);
    center->postNotificationName_object_userInfo(NS("Saved"), poster, NSDictionary::dictionaryWithPairs({{NS("k"), NS("v")}}));
    EXPECT_EQ(calls, (std::vector<std::string>{"any name, poster"}));
}

TEST(NSNotificationCenter, AnObserverRemovedDuringDeliveryIsNotCalled) {
    auto center = make<NSNotificationCenter>();
    auto first = make<NSObject>();
    auto second = make<NSObject>();
    int secondCalls = 0;
    center->addObserver_selector_name_object(first, [&](NSNotification*) { center->removeObserver(second); }, NS("N"),
                                             nullptr);
    center->addObserver_selector_name_object(second, [&](NSNotification*) { ++secondCalls; }, NS("N"), nullptr);
    center->postNotificationName_object(NS("N"), nullptr);
    center->postNotificationName_object(NS("N"), nullptr);
    EXPECT_EQ(secondCalls, 0);
}
