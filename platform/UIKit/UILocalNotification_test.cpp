/*
 * Checks the value behaviour of a local notification: equality and hash, the round trip through a
 * property list, and the moment at which it fires on a device in a given zone. The tests start
 * from sample(), which fills in the properties except the time zone, and then change what they are
 * about. No scheduler, journal or clock takes part, so the results follow from the notification
 * alone.
 */
#include <gtest/gtest.h>

#include "platform/Foundation/NSNumber.h"
#include "platform/UIKit/UILocalNotification.h"

namespace {

// 2026-03-10 14:00:00 UTC.
constexpr NSTimeInterval Moment = 794844000;

// Returns a new object on each call, so a test may change its own without touching another. It
// sets no time zone, so its fire date is an absolute moment until a test adds one.
Ref<UILocalNotification> sample() {
    auto notification = make<UILocalNotification>();
    notification->setFireDate(NSDate::dateWithTimeIntervalSinceReferenceDate(Moment).get());
    notification->setAlertBody(NS("Due: Call Ann"));
    notification->setAlertAction(NS("View"));
    notification->setSoundName(UILocalNotificationDefaultSoundName);
    notification->setApplicationIconBadgeNumber(2);
    notification->setUserInfo(NSDictionary::dictionaryWithPairs({{NS("task"), NS("vornix:///task/a1")}}).get());
    return notification;
}

}  // namespace

TEST(UILocalNotification, EqualWhenEveryPropertyIsEqual) {
    Ref<UILocalNotification> original = sample();
    Ref<UILocalNotification> copy = cast<UILocalNotification>(original->copy());
    EXPECT_TRUE(original->isEqual(copy.get()));
    // Equal objects must hash alike. The changed ones below are not checked for a different hash,
    // since unequal objects may share one.
    EXPECT_EQ(original->hash(), copy->hash());
    // Each entry changes one property of a fresh sample, so a failure names the property that the
    // comparison missed. The action is set to null to compare a missing value with a present one.
    const std::pair<const char*, std::function<void(UILocalNotification*)>> changes[] = {
        {"fire date", [](UILocalNotification* n) { n->setFireDate(NSDate::dateWithTimeIntervalSinceReferenceDate(Moment + 1).get()); }},
        {"time zone", [](UILocalNotification* n) { n->setTimeZone(NSTimeZone::timeZoneWithName(NS("Europe/Paris")).get()); }},
        {"body", [](UILocalNotification* n) { n->setAlertBody(NS("Due: Call Bob")); }},
        {"action", [](UILocalNotification* n) { n->setAlertAction(nullptr); }},
        {"sound", [](UILocalNotification* n) { n->setSoundName(NS("DueAlert.caf")); }},
        {"badge", [](UILocalNotification* n) { n->setApplicationIconBadgeNumber(0); }},
        {"user info", [](UILocalNotification* n) { n->setUserInfo(NSDictionary::dictionary().get()); }},
    };
    for (const auto& [what, change] : changes) {
        Ref<UILocalNotification> changed = sample();
        change(changed.get());
        EXPECT_FALSE(original->isEqual(changed.get())) << what;
        // Asked from both sides, since a comparison that looks only at the receiver's values could
        // pass one way and fail the other.
        EXPECT_FALSE(changed->isEqual(original.get())) << what;
    }
    // The notification keeps its own copy of what it was given.
    Ref<NSMutableString> body = NSMutableString::stringWithString(NS("Due: Call Ann"));
    Ref<UILocalNotification> held = sample();
    held->setAlertBody(body.get());
    body->appendString(NS(" later"));
    EXPECT_TRUE(held->isEqual(original.get()));
}

TEST(UILocalNotification, ItsPropertyListBringsItBackAndAnotherFormIsRefused) {
    Ref<UILocalNotification> original = sample();
    // Set here because sample() leaves the zone out, and the round trip should cover it too.
    original->setTimeZone(NSTimeZone::timeZoneWithName(NS("America/New_York")).get());
    Ref<UILocalNotification> back = UILocalNotification::notificationWithPropertyList(original->propertyList().get());
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->isEqual(original.get()));
    // An empty dictionary is accepted: a missing key is no error, while a present key with a wrong
    // value is, as the forms below show.
    EXPECT_TRUE(UILocalNotification::notificationWithPropertyList(NSDictionary::dictionary().get()));

    // One bad value per form: a date given as text, a zone that doesn't exist, a number given as
    // text, and a number in place of a dictionary.
    for (const auto& form : {
             NSDictionary::dictionaryWithPairs({{NS("fireDate"), NS("tomorrow")}}),
             NSDictionary::dictionaryWithPairs({{NS("timeZone"), NS("Nowhere/Land")}}),
             NSDictionary::dictionaryWithPairs({{NS("applicationIconBadgeNumber"), NS("3")}}),
             NSDictionary::dictionaryWithPairs({{NS("userInfo"), NSNumber::numberWithInt(1)}}),
         })
        EXPECT_FALSE(UILocalNotification::notificationWithPropertyList(form.get())) << form->description()->UTF8String();
    EXPECT_FALSE(UILocalNotification::notificationWithPropertyList(NS("a string")));
}

TEST(UILocalNotification, AFireDateWithAZoneIsATimeOnTheWallClockWhereverTheDeviceIs) {
    Ref<UILocalNotification> notification = sample();
    Ref<NSTimeZone> berlin = NSTimeZone::timeZoneWithName(NS("Europe/Berlin"));
    Ref<NSTimeZone> newYork = NSTimeZone::timeZoneWithName(NS("America/New_York"));
    // Without a zone: the moment itself.
    EXPECT_EQ(notification->fireTimeInTimeZone(berlin.get()), Moment);
    EXPECT_EQ(notification->fireTimeInTimeZone(newYork.get()), Moment);
    // 14:00 UTC is 10:00 in New York (summer time began on March 8th); at 10:00 in Berlin
    // (winter time, UTC+1) that is 09:00 UTC. Fractions of a second stay.
    notification->setFireDate(NSDate::dateWithTimeIntervalSinceReferenceDate(Moment + 0.25).get());
    notification->setTimeZone(newYork.get());
    EXPECT_EQ(notification->fireTimeInTimeZone(newYork.get()), Moment + 0.25);
    EXPECT_EQ(notification->fireTimeInTimeZone(berlin.get()), Moment - 5 * 3600 + 0.25);
    // With no fire date there is no fire time to give, whatever the zone; the result then tests
    // false.
    notification->setFireDate(nullptr);
    EXPECT_FALSE(notification->fireTimeInTimeZone(berlin.get()));
}
