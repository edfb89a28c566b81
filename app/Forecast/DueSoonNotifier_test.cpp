/*
 * Checks DueSoonNotifier from the outside: a typical test saves tasks in the fixture's store,
 * opens the notifier, runs a scheduling pass and compares the application's list of local
 * notifications, rendered as text by scheduled(), with the expected lines. Times are offsets from
 * March10, and a pass skips what is not later than the clock, so the expected lines depend on that
 * clock too. Preferences and the notification list are state shared with the application, which is
 * why SetUp puts them in a known condition. The last tests hand notifications straight to the
 * notifier and look at the alert, the vibration count and the opened URLs.
 */
#include "app/Forecast/DueSoonNotifier.h"

#include "app/Forecast/TestSupport/ForecastStoreTest.h"
#include "app/TestSupport/ShownAlert.h"
#include "platform/AudioToolbox/AudioServices.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/UIKit/AlertPresenter.h"
#include "platform/UIKit/UIApplicationNotificationNames.h"
#include "platform/UIKit/UILocalNotification.h"

namespace forecast_test {
namespace {

using Scheduled = std::vector<std::string>;

// Starts with due alerts on and a coalesce interval of zero, so tasks with different due times get
// separate notifications unless a test sets an interval.
class DueSoonNotifierTest : public ForecastStoreTest {
protected:
    // The base goes first, as the application used below belongs to its set-up. Clearing the list
    // keeps notifications from before the test out of its expectations.
    void SetUp() override {
        ForecastStoreTest::SetUp();
        setPreference(NS("EnableDueAlerts"), tqm_test::yes());
        setPreference(NS("DueAlertCoalesceInterval"), NSNumber::numberWithDouble(0));
        setPreference(NS("DueAlertSound"), NS(""));
        application->cancelAllLocalNotifications();
    }
    // Undoes the set-up in reverse: the notifier goes while the store it observes is still there,
    // and the base closes down last.
    void TearDown() override {
        notifier = nullptr;
        application->cancelAllLocalNotifications();
        ForecastStoreTest::TearDown();
    }

    // Tasks saved beforehand are in the window from the start; a later save reaches the notifier
    // as a change. Calling this again replaces the previous notifier.
    void openNotifier() {
        notifier = make<DueSoonNotifier>();
        notifier->dataStoreDidOpen();
    }

    // "+HH:MM body [foreground]" per scheduled notification, hours counted from March 10 00:00.
    Scheduled scheduled() {
        Scheduled lines;
        Ref<NSArray> notifications = application->scheduledLocalNotifications();
        for (const id& object : *notifications) {
            auto* notification = cast<UILocalNotification>(object.get());
            // Hours are not wrapped at 24 and fractions are cut off: a due time of 13 * 24 + 23.99
            // hours prints as +335:59, and 09:00 on March 11 as +33:00.
            const NSTimeInterval offset = notification->fireDate()->timeIntervalSinceReferenceDate() - March10;
            char time[32];
            snprintf(time, sizeof time, "+%02d:%02d ", int(offset / Hour), int(offset / 60) % 60);
            std::string line = time + std::string(notification->alertBody()->UTF8String());
            // The presence of the key marks a foreground notification; its value is not looked at.
            if (notification->userInfo()->objectForKey(DueSoonTaskNotificationScheduledInForegroundKey))
                line += " [foreground]";
            lines.push_back(line);
        }
        return lines;
    }

    // Empties the store between the cases of a table. A failing ASSERT leaves this helper only, so
    // the calling test would carry on.
    void deleteAllTasks() {
        Ref<NSMutableArray> tasks = fetch(TQMTaskEntityName);
        for (const id& task : *tasks)
            ASSERT_TRUE(context->deleteObject_error(cast<VYVObject>(task.get()), nullptr));
        ASSERT_TRUE(save());
    }

    static UIAlertView* shownAlert() { return vorn_test::shownAlert(true); }

    // Null until openNotifier; a test may reset it to stop one notifier before it prepares data
    // for the next.
    Ref<DueSoonNotifier> notifier;
};

TEST_F(DueSoonNotifierTest, GroupsFromTheFirstDueDateAndSkipsWhatIsPast) {
    // With 30 minutes, 10:10 joins the group opened at 10:00, but 10:40 does not: the distance
    // counts from the group's first task, 40 minutes, not from the previous one. A distance of
    // exactly 30 minutes already opens a new group. The window ends at +336:00, the start of March
    // 24, which is itself outside.
    const struct {
        const char* name;
        double coalesceMinutes;
        std::vector<double> dueHours;
        Scheduled expected;
    } cases[] = {
        {"coalesced from the group's first", 30, {10, 10 + 10 / 60.0, 10 + 40 / 60.0},
         {"+10:00 Due: t0 (and 1 more)", "+10:40 Due: t2"}},
        {"no coalescing", 0, {10, 10 + 10 / 60.0, 10 + 40 / 60.0},
         {"+10:00 Due: t0", "+10:10 Due: t1", "+10:40 Due: t2"}},
        {"exactly one interval later opens a group", 30, {10, 10.5}, {"+10:00 Due: t0", "+10:30 Due: t1"}},
        {"earlier today and this very second skipped", 30, {7, 8, 33}, {"+33:00 Due: t2"}},
        {"last day of the window in, first day after out", 0, {13 * 24 + 23.99, 14 * 24},
         {"+335:59 Due: t0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The preference is in seconds, so 30 minutes are stored as 1800.
        setPreference(NS("DueAlertCoalesceInterval"), NSNumber::numberWithDouble(c.coalesceMinutes * 60));
        // Tasks are named by their position in dueHours, which lets an expected line tell which
        // task leads its group.
        for (size_t index = 0; index < c.dueHours.size(); ++index)
            inboxTask(("t" + std::to_string(index)).c_str(), March10 + c.dueHours[index] * Hour);
        ASSERT_TRUE(save());
        openNotifier();
        // Any state but active takes the path that schedules the whole list, without the
        // foreground mark.
        notifier->scheduleDueTaskNotificationsForApplicationState(UIApplicationStateInactive);
        EXPECT_EQ(scheduled(), c.expected);
        // The notifier goes before the tasks do, so the deletions do not reach it as changes of
        // its window. The loop does not clear the list itself, so the next case also relies on its
        // pass replacing the old notifications.
        notifier = nullptr;
        deleteAllTasks();
    }
}

TEST_F(DueSoonNotifierTest, ForegroundKeepsTheNextGroupAndTheSystemGetsUpToSixtyFour) {
    // The last of the 70 tasks is due at +78:00, far inside the window of 336 hours, so it is the
    // limit of 64 that cuts the list and not the dates.
    for (int index = 0; index < 70; ++index)
        inboxTask(("t" + std::to_string(index)).c_str(), March10 + 9 * Hour + index * Hour);
    ASSERT_TRUE(save());
    openNotifier();

    notifier->scheduleDueTaskNotificationsForApplicationState(UIApplicationStateActive);
    EXPECT_EQ(scheduled(), Scheduled{"+09:00 Due: t0 [foreground]"});

    // The same notifier switches from foreground to system delivery: the marked notification for
    // t0 must be replaced by an unmarked one, not joined by it.
    notifier->scheduleDueTaskNotificationsForApplicationState(UIApplicationStateInactive);
    Scheduled all = scheduled();
    // Asserted, because front() and back() need a list that is not empty. The 64th task is t63,
    // due at 9 + 63 = 72 hours.
    ASSERT_EQ(all.size(), 64u);
    EXPECT_EQ(all.front(), "+09:00 Due: t0");
    EXPECT_EQ(all.back(), "+72:00 Due: t63");
}

TEST_F(DueSoonNotifierTest, OnlyRemainingInboxAndActiveProjectActionsAreNotified) {
    inboxTask("inbox", March10 + 10 * Hour);
    // This task meets the date and inbox conditions, so its completion date alone keeps it out.
    inboxTask("done", March10 + 11 * Hour)->setValue_forKey(NSDate::date(), TQMDateCompletedKey);
    // The held task is neither completed nor past, and its project's status alone excludes it. The
    // task in the active project below is the counterpart that must come through.
    TQMProjectInfo* onHold = project("hold", {{TQMStatusKey, NS("inactive")}});
    task("held", {{TQMParentKey, onHold->valueForKey(TQMTaskKey)},
                  {TQMDateDueKey, NSDate::dateWithTimeIntervalSinceReferenceDate(March10 + 12 * Hour)}});
    TQMProjectInfo* active = project("active");
    task("working", {{TQMParentKey, active->valueForKey(TQMTaskKey)},
                     {TQMDateDueKey, NSDate::dateWithTimeIntervalSinceReferenceDate(March10 + 13 * Hour)}});
    ASSERT_TRUE(save());
    openNotifier();
    notifier->scheduleDueTaskNotificationsForApplicationState(UIApplicationStateInactive);
    EXPECT_EQ(scheduled(), (Scheduled{"+10:00 Due: inbox", "+13:00 Due: working"}));
}

TEST_F(DueSoonNotifierTest, SoundFollowsThePreference) {
    inboxTask("t", March10 + 10 * Hour);
    ASSERT_TRUE(save());
    openNotifier();
    const struct {
        NSString* preference;
        const char* soundName;
    } cases[] = {{NS(""), "(none)"}, {NS("Default"), "DueAlert.caf"}, {NS("Chime.caf"), "Chime.caf"}};
    // One notifier serves all cases, so a pass has to read the sound preference anew. "Default" is
    // translated to DueAlert.caf, while another file name is passed on as it stands.
    for (const auto& c : cases) {
        setPreference(NS("DueAlertSound"), c.preference);
        notifier->scheduleDueTaskNotificationsForApplicationState(UIApplicationStateInactive);
        Ref<NSArray> notifications = application->scheduledLocalNotifications();
        ASSERT_EQ(notifications->count(), 1u);
        NSString* sound = cast<UILocalNotification>(notifications->objectAtIndex(0))->soundName();
        EXPECT_EQ(sound ? sound->UTF8String() : "(none)", c.soundName);
    }
}

TEST_F(DueSoonNotifierTest, ChangesOfTheWindowRescheduleAndDueAlertsOffCancelsEverything) {
    TQMTask* first = inboxTask("first", March10 + 10 * Hour);
    inboxTask("second", March10 + 11 * Hour);
    ASSERT_TRUE(save());
    // The application is made active before the notifier opens, so the passes that follow changes
    // take the foreground path and keep a single notification.
    application->finishLaunchingWithOptions(nullptr);
    application->becomeActive();
    openNotifier();
    EXPECT_EQ(scheduled(), Scheduled{"+10:00 Due: first [foreground]"}) << "the pass after the tasks arrived";

    // Moving "first" from 10:00 to 12:00 makes "second", at 11:00, the next one due. No pass is
    // called here: the saved change has to trigger it.
    first->setValue_forKey(NSDate::dateWithTimeIntervalSinceReferenceDate(March10 + 12 * Hour), TQMDateDueKey);
    ASSERT_TRUE(save());  // effective dates follow at the save
    EXPECT_EQ(scheduled(), Scheduled{"+11:00 Due: second [foreground]"}) << "a moved due date";

    first->setValue_forKey(NSDate::dateWithTimeIntervalSinceReferenceDate(March10 + 9 * Hour), TQMDateDueKey);
    ASSERT_TRUE(save());  // effective dates follow at the save
    EXPECT_EQ(scheduled(), Scheduled{"+09:00 Due: first [foreground]"});
    first->setValue_forKey(NSDate::date(), TQMDateCompletedKey);
    ASSERT_TRUE(save());  // effective dates follow at the save
    EXPECT_EQ(scheduled(), Scheduled{"+11:00 Due: second [foreground]"}) << "a completed task leaves the window";

    // "second" is still in the window at this point, so an empty list shows that the pass cancels
    // what was scheduled when due alerts are off.
    setPreference(NS("EnableDueAlerts"), tqm_test::no());
    notifier->scheduleDueTaskNotificationsForCurrentApplicationState();
    EXPECT_EQ(scheduled(), Scheduled{});
}

TEST_F(DueSoonNotifierTest, TheWindowMovesOnAtMidnight) {
    // Due at 14 * 24 + 9 = 345 hours, nine hours after the window that starts on March 10 has
    // ended.
    inboxTask("late", March10 + 14 * Day + 9 * Hour);
    ASSERT_TRUE(save());
    openNotifier();
    notifier->scheduleDueTaskNotificationsForApplicationState(UIApplicationStateInactive);
    EXPECT_EQ(scheduled(), Scheduled{});

    // The clock moves first, because the window takes its start of today when its predicate is
    // built. Rebuilt on March 11, it ends at +360:00 and takes in the task at +345:00.
    clock.set(March10 + Day + 1);
    NSNotificationCenter::defaultCenter()->postNotificationName_object(UIApplicationSignificantTimeChangeNotification,
                                                                       application);
    notifier->scheduleDueTaskNotificationsForApplicationState(UIApplicationStateInactive);
    EXPECT_EQ(scheduled(), Scheduled{"+345:00 Due: late"});
}

TEST_F(DueSoonNotifierTest, StoppedNotifierLeavesTheScheduleAndRemovalCancelsIt) {
    inboxTask("t", March10 + 10 * Hour);
    ASSERT_TRUE(save());
    openNotifier();
    notifier->scheduleDueTaskNotificationsForApplicationState(UIApplicationStateInactive);
    // Disabling drops the observed set but leaves the list alone; enabling must fetch the task
    // again. Removal of the store, unlike disabling, also empties the list.
    notifier->setEnabled(false);
    EXPECT_EQ(notifier->dueSoonTasks(), nullptr);
    EXPECT_EQ(scheduled(), Scheduled{"+10:00 Due: t"});
    notifier->setEnabled(true);
    EXPECT_EQ(notifier->dueSoonTasks()->count(), 1u);
    notifier->dataStoreWasRemoved();
    EXPECT_EQ(scheduled(), Scheduled{});
    EXPECT_EQ(notifier->dueSoonTasks(), nullptr);
}

TEST_F(DueSoonNotifierTest, ForegroundNotificationShowsAnAlertWhoseViewOpensTheForecast) {
    TQMTask* first = inboxTask("first", March10 + 10 * Hour);
    inboxTask("second", March10 + 11 * Hour);
    ASSERT_TRUE(save());
    const std::string link = first->urlInFile(nullptr)->absoluteString()->UTF8String();
    application->finishLaunchingWithOptions(nullptr);
    application->becomeActive();
    openNotifier();
    notifier->scheduleDueTaskNotificationsForApplicationState(UIApplicationStateActive);
    // Held by a reference of its own, since handling it runs a pass that replaces the scheduled
    // list.
    Ref<UILocalNotification> arriving = cast<UILocalNotification>(application->scheduledLocalNotifications()->objectAtIndex(0));

    // At 10:00 sharp "first" no longer counts as upcoming, so the pass run by the handler arms
    // "second" instead of scheduling "first" again.
    clock.set(March10 + 10 * Hour);
    notifier->handleLocalNotification(arriving);
    UIAlertView* alert = shownAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title()->UTF8String(), "Vornix");
    EXPECT_EQ(alert->message()->UTF8String(), "Due: first");
    ASSERT_EQ(alert->numberOfButtons(), 2);
    EXPECT_EQ(alert->buttonTitleAtIndex(0)->UTF8String(), "Close");
    EXPECT_EQ(alert->buttonTitleAtIndex(1)->UTF8String(), "View");
    EXPECT_EQ(scheduled(), Scheduled{"+11:00 Due: second [foreground]"}) << "the next group is armed";

    // Index 1 is the View button, which must open the link of the task that the notification was
    // made for.
    alert->dismissWithClickedButtonIndex_animated(1, false);
    EXPECT_EQ(delegate.openedURLs, std::vector<std::string>{link});
}

TEST_F(DueSoonNotifierTest, TheInAppAlertSoundsOnlyWhenDueAlertsHaveASound) {
    openNotifier();
    Ref<UILocalNotification> arriving = make<UILocalNotification>();
    // Built by hand with just a body and the foreground mark, as no task is needed to reach the
    // alert.
    arriving->setAlertBody(NS("Due: t"));
    arriving->setUserInfo(NSDictionary::dictionaryWithObject_forKey(NSNumber::numberWithBool(true),
                                                                    DueSoonTaskNotificationScheduledInForegroundKey));
    for (const auto& [sound, vibrations] : {std::pair{NS(""), 0u}, std::pair{NS("Default"), 1u}, std::pair{NS("Chime.caf"), 1u}}) {
        setPreference(NS("DueAlertSound"), sound);
        // The counter runs on across alerts, so the difference is compared and not the total.
        const uint32_t before = AudioServicesVibrationCount();
        notifier->handleLocalNotification(arriving);
        EXPECT_EQ(AudioServicesVibrationCount() - before, vibrations) << sound->UTF8String();
        // Closed with button 0 before the next round, so that shownAlert() finds the alert of that
        // round.
        shownAlert()->dismissWithClickedButtonIndex_animated(0, false);
    }
}

TEST_F(DueSoonNotifierTest, SystemPresentedNotificationOpensTheForecastOnItsTaskOrOnToday) {
    openNotifier();
    // Without the foreground mark a notification is taken as one the system presented: the handler
    // opens the forecast at once and shows no alert.
    Ref<UILocalNotification> withLink = make<UILocalNotification>();
    withLink->setUserInfo(NSDictionary::dictionaryWithObject_forKey(NS("vornix:///task/abc"), DueSoonTaskNotificationKey));
    notifier->handleLocalNotification(withLink);
    // With no task link the forecast is still opened; the delegate's record shows this as
    // "(none)".
    notifier->handleLocalNotification(make<UILocalNotification>());
    EXPECT_EQ(delegate.openedURLs, (std::vector<std::string>{"vornix:///task/abc", "(none)"}));
    EXPECT_EQ(shownAlert(), nullptr);
}

}  // namespace
}  // namespace forecast_test
