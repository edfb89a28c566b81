// Expansion contexts: the order of collapsed identifiers, what a stored array may hold, and the
// one coalesced write of a preference-backed context, also when the application leaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Controllers/PreferencesExpansionContext.h"
#include "foundation/Preferences/TQPreference.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/Foundation/VirtualClock.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UIApplicationNotificationNames.h"

namespace {

// A null array gives an empty list, the same as an empty array. Entries are read by their
// description, so a number that slipped through would appear as text and fail the comparison.
std::vector<std::string> strings(NSArray* array) {
    std::vector<std::string> result;
    if (array)
        for (const id& object : array->objects())
            result.push_back(object->description()->UTF8String());
    return result;
}

using Strings = std::vector<std::string>;

// The limit date in the past makes the run loop handle what is already due and return without
// waiting, so the tests advance the clock first.
void pump() { NSRunLoop::currentRunLoop()->runMode_beforeDate(NSDefaultRunLoopMode, NSDate::distantPast()); }

// Counts the writes of one preference.
class WriteCounter : public NSObject {
public:
    explicit WriteCounter(TQPreference* preference) : _preference(preference) {
        TQPreference::addObserver_selector_forPreference(
            this, [this](NSNotification*) { ++writes; }, preference);
    }
    // The observer block captures this, so it has to be removed before the counter goes.
    ~WriteCounter() override { TQPreference::removeObserver_forPreference(this, _preference); }
    int writes = 0;

private:
    // Not owned: the preference must outlive the counter, whose destructor still uses it.
    TQPreference* _preference;
};

TEST(ExpansionContext, KeepsCollapsedIdentifiersInTheOrderOfCollapsing) {
    Ref<OutlineNodeExpansionContext> context = make<OutlineNodeExpansionContext>(NSArray::array());
    context->setCollapsed_forIdentifier(true, NS("A"));
    context->setCollapsed_forIdentifier(true, NS("B"));
    EXPECT_EQ(strings(context->collapsedIdentifiers()), (Strings{"A", "B"}));
    // Collapsing A again moves it to the end instead of adding a second entry: A, B becomes B, A.
    context->setCollapsed_forIdentifier(true, NS("A"));
    EXPECT_EQ(strings(context->collapsedIdentifiers()), (Strings{"B", "A"}));
    context->setCollapsed_forIdentifier(false, NS("B"));
    context->setCollapsed_forIdentifier(false, NS("never collapsed"));
    EXPECT_EQ(strings(context->collapsedIdentifiers()), (Strings{"A"}));
    EXPECT_TRUE(context->shouldCollapseForIdentifier(NS("A")));
    EXPECT_FALSE(context->shouldCollapseForIdentifier(NS("B")));
}

TEST(ExpansionContext, StoredIdentifiersThatAreNotStringsAreIgnored) {
    TQPreference* preference = TQPreference::preferenceForKey(NS("TestCollapsedRowsOfMixedKinds"));
    // The number and the array are dropped and the repeated A keeps its first place, giving A, B;
    // collapsing A again on a live context would give B, A.
    preference->setArrayValue(
        NSArray::arrayWithObjects({NS("A"), NSNumber::numberWithInt(5), NSArray::array(), NS("B"), NS("A")}));
    Ref<OutlineNodeExpansionContext> context =
        OutlineNodeExpansionContext::expansionContextForPreferenceKey(NS("TestCollapsedRowsOfMixedKinds"));
    EXPECT_EQ(strings(context->collapsedIdentifiers()), (Strings{"A", "B"}));

    Ref<OutlineNodeExpansionContext> fresh =
        OutlineNodeExpansionContext::expansionContextForPreferenceKey(NS("TestCollapsedRowsNeverStored"));
    EXPECT_EQ(strings(fresh->collapsedIdentifiers()), Strings{});
}

TEST(ExpansionContext, ChangesWithinTwoSecondsAreWrittenOnce) {
    VirtualClock clock(1000);
    TQPreference* preference = TQPreference::preferenceForKey(NS("TestCollapsedRowsCoalesced"));
    WriteCounter counter(preference);
    {
        Ref<OutlineNodeExpansionContext> context =
            OutlineNodeExpansionContext::expansionContextForPreferenceKey(NS("TestCollapsedRowsCoalesced"));
        context->setCollapsed_forIdentifier(true, NS("A"));
        context->setCollapsed_forIdentifier(true, NS("X"));
        clock.advance(1.5);
        pump();
        // This change at 1.5 seconds must not restart the wait: the write is expected by 2.1,
        // counted from the first change, where a restarted wait would end at 3.5.
        context->setCollapsed_forIdentifier(false, NS("X"));
        EXPECT_EQ(counter.writes, 0);
        // The pending write keeps the context alive when the lists let it go.
    }
    clock.advance(0.6);
    pump();
    EXPECT_EQ(counter.writes, 1);
    // The write holds the state at the time it is made, so X, collapsed and expanded again
    // meanwhile, is not in it.
    EXPECT_EQ(strings(preference->arrayValue()), (Strings{"A"}));
    // Ten more seconds would bring out a second write queued by the later changes.
    clock.advance(10);
    pump();
    EXPECT_EQ(counter.writes, 1);
}

TEST(ExpansionContext, APendingWriteHappensWhenTheApplicationLeaves) {
    VirtualClock clock(1000);
    for (NSString* notification : {UIApplicationDidEnterBackgroundNotification, UIApplicationWillTerminateNotification}) {
        NSString* key = NS("TestCollapsedRowsOnLeaving");
        TQPreference* preference = TQPreference::preferenceForKey(key);
        // Both rounds use one key, so the P stored by the first is cleared here. This comes before
        // the counter exists and is not counted.
        preference->setArrayValue(NSArray::array());
        WriteCounter counter(preference);
        Ref<OutlineNodeExpansionContext> context = OutlineNodeExpansionContext::expansionContextForPreferenceKey(key);
        NSNotificationCenter::defaultCenter()->postNotificationName_object(notification, nullptr);
        EXPECT_EQ(counter.writes, 0) << "nothing pending, nothing written";

        context->setCollapsed_forIdentifier(true, NS("P"));
        // The write has to happen while the notification is being posted, as the count is checked
        // without running the loop.
        NSNotificationCenter::defaultCenter()->postNotificationName_object(notification, nullptr);
        EXPECT_EQ(counter.writes, 1) << notification->UTF8String();
        EXPECT_EQ(strings(preference->arrayValue()), (Strings{"P"}));
        // Three seconds is past the two-second delay, so a write still pending would show here.
        clock.advance(3);
        pump();
        EXPECT_EQ(counter.writes, 1) << "the delayed write was cancelled";
    }
}

}  // namespace
