/*
 * Drives the shared scheduler through its public methods on a virtual clock: which notifications
 * it keeps, what the journal holds after a reload, how it takes a damaged journal or a write cut
 * short, and where due notifications go. The scheduler is one object for the whole process, so the
 * fixture empties it and its journal before and after each test. The last test is about another
 * shared object, the table of URL schemes that other applications open.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <unistd.h>

#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSFileManager.h"
#include "platform/Foundation/NSPropertyListSerialization.h"
#include "platform/Foundation/TestSupport/KilledAtFileStep.h"
#include "platform/Foundation/VirtualClock.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UILocalNotificationScheduler.h"
#include "platform/UIKit/UIOtherApplications.h"

namespace {

// The virtual clock starts here and the fire dates are counted from here, so a notification due at
// minute 1 is due 60 seconds into the test.
constexpr NSTimeInterval Start = 794836800;

class LocalNotificationSchedulerTest : public testing::Test {
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    // Reload writes unsaved changes before it forgets them, so the file can come back after the
    // first removal. The second removal takes that one away, and by then nothing is left to write.
    static void clear() {
        NSFileManager::defaultManager()->removeItemAtPath_error(UILocalNotificationScheduler::journalPath().get(), nullptr);
        scheduler().reload();
        NSFileManager::defaultManager()->removeItemAtPath_error(UILocalNotificationScheduler::journalPath().get(), nullptr);
        scheduler().reload();
    }
    static UILocalNotificationScheduler& scheduler() { return UILocalNotificationScheduler::shared(); }
    // Negative minutes lie before the start of the clock. Without a body the text names the
    // minute, as in "at 5", so the tests can check the order by the bodies alone.
    static Ref<UILocalNotification> due(int minutes, const std::string& body = "") {
        auto notification = make<UILocalNotification>();
        notification->setFireDate(NSDate::dateWithTimeIntervalSinceReferenceDate(Start + minutes * 60).get());
        notification->setAlertBody(NSString::stringWithUTF8String(body.empty() ? "at " + std::to_string(minutes) : body).get());
        return notification;
    }
    // The cast is unchecked: the array must hold only notifications, and each needs an alert body.
    static std::vector<std::string> bodies(NSArray* notifications) {
        std::vector<std::string> all;
        for (NSObject* object : *notifications)
            all.push_back(static_cast<UILocalNotification*>(object)->alertBody()->UTF8String());
        return all;
    }
    static std::string journalText() {
        std::ifstream file(UILocalNotificationScheduler::journalPath()->UTF8String());
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    // Built with the fixture, so it is in place before SetUp and until after TearDown.
    VirtualClock _clock{Start};
};

}  // namespace

TEST_F(LocalNotificationSchedulerTest, KeepsTheSixtyFourThatFireSoonest) {
    // 70 notifications, scheduled latest first: the six latest are dropped.
    for (int minute = 70; minute >= 1; --minute)
        scheduler().schedule(due(minute).get());
    Ref<NSArray> kept = scheduler().scheduled();
    ASSERT_EQ(kept->count(), 64u);
    EXPECT_EQ(bodies(kept.get()).front(), "at 1");
    EXPECT_EQ(bodies(kept.get()).back(), "at 64");
    // Once the list is full a later one is not kept, a sooner one pushes out the latest.
    scheduler().schedule(due(100).get());
    // The one at 100 went in last and was dropped again. The one at 0 makes 65 once more, and now
    // the one at 64 has to go.
    scheduler().schedule(due(0).get());
    kept = scheduler().scheduled();
    EXPECT_EQ(bodies(kept.get()).front(), "at 0");
    EXPECT_EQ(bodies(kept.get()).back(), "at 63");

    // Replacing the list keeps the same rule; cancelling goes by equality.
    auto list = NSMutableArray::array();
    for (int minute : {5, 3, 4})
        list->addObject(due(minute).get());
    scheduler().setScheduled(list.get());
    // A new object with the same fire date and body, not the one in the list, is enough to cancel
    // it.
    scheduler().cancel(due(4).get());
    EXPECT_EQ(bodies(scheduler().scheduled().get()), (std::vector<std::string>{"at 3", "at 5"}));
    scheduler().cancelAll();
    EXPECT_EQ(scheduler().scheduled()->count(), 0u);
}

TEST_F(LocalNotificationSchedulerTest, TheJournalKeepsEverythingForTheNextProcessAsAPropertyList) {
    scheduler().schedule(due(10, "Call Ann").get());
    auto waiting = due(-1, "Buy milk");
    waiting->setApplicationIconBadgeNumber(7);
    // The fire date is a minute past, but present does not look at it. Without an application the
    // notification goes to the waiting list and its 7 to the icon.
    scheduler().present(waiting.get(), nullptr);
    EXPECT_EQ(scheduler().badgeNumber(), 7);
    // Written here directly, as the test does not run the run loop that would do it.
    ASSERT_TRUE(scheduler().synchronize());
    Ref<NSData> data =
        NSData::dataWithContentsOfFile_options_error(UILocalNotificationScheduler::journalPath().get(), 0, nullptr);
    ASSERT_TRUE(data);
    NSPropertyListFormat format{};
    auto* journal = cast<NSDictionary>(
        NSPropertyListSerialization::propertyListWithData_options_format_error(data.get(), 0, &format, nullptr).get());
    ASSERT_TRUE(journal);
    EXPECT_EQ(format, NSPropertyListXMLFormat_v1_0);

    // Memory is forgotten, so the checks below see only what the file gave back.
    scheduler().reload();
    EXPECT_EQ(bodies(scheduler().scheduled().get()), (std::vector<std::string>{"Call Ann"}));
    EXPECT_EQ(bodies(scheduler().waiting().get()), (std::vector<std::string>{"Buy milk"}));
    EXPECT_EQ(scheduler().badgeNumber(), 7);
}

TEST_F(LocalNotificationSchedulerTest, AJournalThatCannotBeReadIsKeptAsideAndTheSystemStartsEmpty) {
    const std::string path = UILocalNotificationScheduler::journalPath()->UTF8String();
    // In turn: text that does not parse, a property list whose top level is an array instead of a
    // dictionary, and a scheduled list with a string where a notification's dictionary belongs.
    for (const char* contents : {"not a property list", "<plist><array/></plist>",
                                 "<plist><dict><key>scheduled</key><array><string>x</string></array></dict></plist>"}) {
        // The temporary stream closes at the end of this statement, so the contents are in the
        // file before the reload. Nothing is dirty at this point, so the reload does not write
        // over them.
        std::ofstream(path) << contents;
        scheduler().reload();
        // This call is what reads the journal and moves it aside, so it has to come before the
        // look at the ".corrupt" file.
        EXPECT_EQ(scheduler().scheduled()->count(), 0u) << contents;
        std::ifstream aside(path + ".corrupt");
        std::stringstream kept;
        kept << aside.rdbuf();
        EXPECT_EQ(kept.str(), contents);
        ::unlink((path + ".corrupt").c_str());
    }
}

TEST_F(LocalNotificationSchedulerTest, ACrashAtAnyStepOfAWriteLeavesTheOldJournalOrTheNew) {
    scheduler().schedule(due(10, "old").get());
    ASSERT_TRUE(scheduler().synchronize());
    const std::string oldJournal = journalText();
    // Only in memory so far; the file still holds the journal with the first notification alone.
    scheduler().schedule(due(20, "new").get());
    bool finished = false;
    // Each round stops the write one file step later than the last, until a round gets through the
    // whole write.
    for (int stop = 0; !finished; ++stop) {
        finished = vorn_test::finishesBeforeFileStep(stop, [] {
            if (!UILocalNotificationScheduler::shared().synchronize())
                _exit(1);
        });
        const std::string journal = journalText();
        // The old journal must match to the last character; the new one is known by the second
        // notification's body.
        ASSERT_TRUE(journal == oldJournal || journal.find("<string>new</string>") != std::string::npos)
            << "killed at step " << stop;
        // Ends the test if the write never finishes, instead of looping for good.
        ASSERT_LT(stop, 50);
    }
    // Writes the second notification if it is still unsaved here, then reads both back from the
    // file.
    scheduler().reload();
    EXPECT_EQ(bodies(scheduler().scheduled().get()), (std::vector<std::string>{"old", "new"}));
}

TEST_F(LocalNotificationSchedulerTest, FiresWhatIsDueToAnActiveApplicationElseKeepsItWaiting) {
    scheduler().schedule(due(1, "first").get());
    scheduler().schedule(due(2, "second").get());
    // At the start neither is due. The call also stores the soonest time, 60 seconds on, which the
    // later call must find has passed.
    scheduler().fireDueNotifications(nullptr);
    EXPECT_EQ(scheduler().waiting()->count(), 0u);
    // 150 seconds is past both fire times, 60 and 120.
    _clock.advance(150);
    // No application running: both wait, in the order they fired.
    scheduler().fireDueNotifications(nullptr);
    EXPECT_EQ(bodies(scheduler().waiting().get()), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(scheduler().scheduled()->count(), 0u);
    EXPECT_EQ(scheduler().takeWaitingAtIndex(1)->alertBody()->UTF8String(), "second");
    // Taking the second left one notification, so index 1 is now past the end.
    EXPECT_FALSE(scheduler().takeWaitingAtIndex(1));
}

TEST(UIOtherApplications, OpensTheSchemesOfItsTableAndNotesWhatItOpened) {
    UIOtherApplications& others = UIOtherApplications::shared();
    // The table and the journal of opened URLs are shared by the whole process, so they are reset
    // before and after.
    others.reset();
    auto application = make<UIApplication>();
    const struct {
        const char* url;
        bool opens;
    } cases[] = {{"http://example.com/", true}, {"MAILTO:ann@example.com", true}, {"vornix:///task/a1", false},
                 {"file:///etc/passwd", false}, {"no scheme at all", false}};
    for (const auto& c : cases) {
        Ref<NSURL> url = NSURL::URLWithString(NSString::stringWithUTF8String(c.url).get());
        EXPECT_EQ(application->canOpenURL(url.get()), c.opens) << c.url;
        EXPECT_EQ(application->openURL(url.get()), c.opens) << c.url;
    }
    // Five URLs were asked about and tried, but only the two that opened are noted; asking alone
    // leaves no entry. The scheme matched in capitals, and the URL is noted as it was spelled.
    ASSERT_EQ(others.journal().size(), 2u);
    EXPECT_EQ(others.journal()[1]->absoluteString()->UTF8String(), "MAILTO:ann@example.com");
    // Replaces the table rather than adding to it: http no longer opens, and the capital in the
    // entry does not matter either.
    others.setSchemes({"Vornix"});
    EXPECT_TRUE(application->canOpenURL(NSURL::URLWithString(NS("vornix:///x")).get()));
    EXPECT_FALSE(application->canOpenURL(NSURL::URLWithString(NS("http://example.com/")).get()));
    others.reset();
}
