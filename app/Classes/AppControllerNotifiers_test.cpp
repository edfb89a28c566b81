// The delegate as the forecast's, capture's and region monitoring's application delegate, on a
// real package opened by the headless host: an action falling due raises the in-app alert whose
// View opens the forecast on the action's day, reminders written into the reminders store land in
// the inbox at the next foreground, and the notifier and the region coordinator follow the store.
#include <gtest/gtest.h>

#include "app/Classes/AppController.h"
#include "app/Classes/HomeController.h"
#include "app/Classes/SidebarContainerViewController.h"
#include "app/Classes/VornContentViewController.h"
#include "app/Forecast/DueSoonNotifier.h"
#include "app/Forecast/ForecastAppDelegate.h"
#include "app/Forecast/ForecastController.h"
#include "app/Forecast/TQMRemindersImporter.h"
#include "app/Nearby/NearbyAppDelegate.h"
#include "app/Nearby/NearbyMapController.h"
#include "app/Nearby/NearbyRegionMonitoringCoordinator.h"
#include "app/TestSupport/AppControllerFixture.h"
#include "foundation/Preferences/TQPreference.h"
#include "foundation/TestSupport/ChangedPreferences.h"
#include "model/TQMEditingContext.h"
#include "model/TQMContext.h"
#include "model/TQMModelKeys.h"
#include "model/TQMTask.h"
#include "model/TestSupport/TQMTestObjects.h"
#include "platform/EventKit/EventStoreKeys.h"
#include "platform/EventKit/StoreFolder.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSPropertyListSerialization.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UILocalNotification.h"
#include "platform/UIKit/UILocalNotificationScheduler.h"
#include "sync/TestSupport/XMLTestContexts.h"
#include "sync/XMLData/XMLDataStore.h"

namespace {

using vorn_test::AppControllerFixture;
using namespace vorn_eventkit;

// Runs an application controller through launch, opening, host events and closing, and checks what
// the user would then see: the top screen, the selected home row, the alert, the inbox. Due alerts
// travel from a saved action through the notifier to the shared notification scheduler, and come
// back as an in-app alert or a direct delegate call. The capture suites build on the same fixture
// and add a reminders store on disk, which the importer reads and empties. Work happens on the
// host's loop and on workers, so a test has to turn the loop, finish the workers or poll before it
// checks a result. The scheduler and the preferences outlive a single test, so set-up and
// tear-down put both back.
constexpr NSTimeInterval Minute = 60, Day = 86400;

// Base for the suites here. It owns the due-alert preferences and the scheduler's state around a
// test, and offers helpers that go through the controller the way the application would, by
// saving, sending host events and reading the screen on top.
class AppControllerNotifiersTest : public AppControllerFixture {
protected:
    // The scheduler is shared by the process, so notifications left by an earlier test would upset
    // the count of scheduled ones. The due-alert preferences are set before launch, so that the
    // delegate starts with alerts enabled whatever was stored before.
    void SetUp() override {
        UILocalNotificationScheduler::shared().cancelAll();
        setPreference(NS("EnableDueAlerts"), NSNumber::numberWithBool(true));
        setPreference(NS("DueAlertSound"), NS(""));
    }
    // The order matters: workers end before the store is closed, the navigation state goes after
    // the close that writes it, and the preferences come back last, once nothing here needs the
    // test's values.
    void TearDown() override {
        // The navigation state that closing saves would open the forecast in the tests that follow.
        finishWorkers();
        // A test may have closed the store itself or never opened one, hence the check.
        if (controller->dataStore())
            controller->_closeDataStore();
        // Has to follow the close: removed earlier, the state would be written again by it.
        controller->_removeSavedNavigationState();
        UILocalNotificationScheduler::shared().cancelAll();
        preferences.restore();
    }

    // Tests change preferences through this helper, since restore() in TearDown can put back only
    // what was set through the recording object.
    void setPreference(NSString* key, NSObject* value) { preferences.set(key, value); }

    // Launches on a new package and waits for it to open.
    void openNewDatabase() {
        // Returns void because the fatal ASSERT macros expand to a plain return. Creating the
        // store starts work that ends on a worker, so finishWorkers has to come before the check
        // that the main thread may use the database.
        launch();
        sendHostEvent(HostEventType::BecomeActive);
        controller->createLocalDataStore();
        finishWorkers();
        ASSERT_TRUE(controller->_mainThreadCanUseDatabase());
    }

    // Advancing by zero lets the loop handle what the event caused without moving the time, so due
    // dates computed from now keep their distance.
    void sendHostEvent(HostEventType type) {
        HostEvent event;
        event.type = type;
        host.send(event);
        host.advance(0);
    }

    // The due date is relative to the present: Minute gives an action due in 60 seconds. The save
    // is part of the helper because the action must be in a finished transaction before tests look
    // for its effects. EXPECT is used since ASSERT cannot leave a function that returns a value.
    Ref<TQMTask> inboxAction(const char* name, NSTimeInterval dueFromNow) {
        Ref<TQMTask> task = TQMTask::createInboxInEditingContext(controller->editingContext());
        task->setValue_forKey(NSString::stringWithUTF8String(name), TQMNameKey);
        task->setValue_forKey(NSDate::dateWithTimeIntervalSinceNow(dueFromNow), TQMDateDueKey);
        EXPECT_TRUE(controller->saveTransactionIfNeeded());
        return task;
    }

    // Gives null when another screen is on top, which tests use to show that the forecast did not
    // open.
    ForecastController* forecastOnTop() {
        return cast<ForecastController>(controller->contentViewController()->topViewController());
    }

    // The identifier of the home list's selected row, or "" when none is selected.
    std::string selectedHomeRow() {
        // The chain is followed with a null check at each step, as there may be no sidebar
        // container, no home list or no selection. The selected row is an index into the ordered
        // identifiers, so the result is a name such as "forecast" or "map" and does not depend on
        // the row's position.
        SidebarContainerViewController* container = controller->_sidebarContainerViewController();
        auto* home = container ? cast<HomeController>(container->homeController()) : nullptr;
        NSIndexPath* selected = home ? home->archivedSelectedIndexPath() : nullptr;
        if (!selected)
            return "";
        return cast<NSString>(home->orderedSidebarIdentifiers()->objectAtIndex(NSUInteger(row(selected))))->UTF8String();
    }

    // Remembers the values that setPreference replaces until TearDown restores them.
    vorn_test::ChangedPreferences preferences;
};

// Follows one alert from end to end: save, schedule, fire, press View, land on the forecast. The
// host must be active throughout, since that is what turns the notification into an in-app alert.
TEST_F(AppControllerNotifiersTest, AnActionFallingDueShowsTheInAppAlertWhoseViewOpensTheForecastOnToday) {
    openNewDatabase();
    inboxAction("Pay the rent", Minute);
    host.advance(0);
    Ref<NSArray> scheduled = UILocalNotificationScheduler::shared().scheduled();
    ASSERT_EQ(scheduled->count(), 1u) << "in the foreground only the next notification is scheduled";

    // The action is due 60 seconds after its creation, so 61 seconds takes the clock past that
    // moment.
    host.advance(Minute + 1);
    UIAlertView* alert = topAlert();
    ASSERT_NE(alert, nullptr) << "the notification fired while active becomes the in-app alert";
    EXPECT_EQ(std::string(alert->message()->UTF8String()), "Due: Pay the rent");
    // The order of the buttons counts as well as their titles, because the dismissal below picks
    // View by its index, 1.
    ASSERT_EQ(alert->numberOfButtons(), 2);
    EXPECT_EQ(std::string(alert->buttonTitleAtIndex(0)->UTF8String()), "Close");
    EXPECT_EQ(std::string(alert->buttonTitleAtIndex(1)->UTF8String()), "View");

    // Dismissing without animation stands for the press; the second that follows lets the forecast
    // come up before the top screen is read.
    alert->dismissWithClickedButtonIndex_animated(1, false);
    host.advance(1);
    ForecastController* forecast = forecastOnTop();
    ASSERT_NE(forecast, nullptr);
    EXPECT_EQ(forecast->selectedSegmentIndex(), ForecastController::TodaySegmentIndex);
    EXPECT_EQ(selectedHomeRow(), "forecast");
}

// Checks that a request to show the forecast survives the wait for a database. The notification is
// handed over after launch but before the store is created, so the delegate has to hold it and act
// on it when the open completes.
TEST_F(AppControllerNotifiersTest, ANotificationTheSystemShowedBeforeTheOpenOpensTheForecastOnTodayOnceOpen) {
    launch();
    sendHostEvent(HostEventType::BecomeActive);
    // Presented by the system: no task link, not scheduled for the foreground.
    Ref<UILocalNotification> shown = make<UILocalNotification>();
    // Without user info there is no action to look up, so the forecast is expected on today.
    shown->setAlertBody(NS("Due: Pay the rent"));
    controller->application_didReceiveLocalNotification(UIApplication::sharedApplication(), shown);
    EXPECT_EQ(forecastOnTop(), nullptr) << "no database yet";

    // Nothing is sent again after this point: the open alone has to bring the forecast up.
    controller->createLocalDataStore();
    finishWorkers();
    ForecastController* forecast = forecastOnTop();
    ASSERT_NE(forecast, nullptr) << "kept until the database opened";
    EXPECT_EQ(forecast->selectedSegmentIndex(), ForecastController::TodaySegmentIndex);
    EXPECT_EQ(selectedHomeRow(), "forecast");
}

// A table of links, each opened twice. The last three cases share one rule: when no due day can be
// found, today is chosen.
TEST_F(AppControllerNotifiersTest, ForecastLinksOpenOnTheActionsDueDayAndAnythingElseOnToday) {
    openNewDatabase();
    // The alerts' window is the process's: an earlier test in the same process may have left one.
    UIAlertView* alertBefore = topAlert();
    // Three times 86400 seconds puts the due date three days on, so the expected segment is
    // today's index plus 3.
    Ref<TQMTask> inThreeDays = inboxAction("Dentist", 3 * Day);
    Ref<NSURL> link = inThreeDays->urlInFile(nullptr);
    // Built by hand because inboxAction gives its actions a due date.
    Ref<TQMTask> undated = TQMTask::createInboxInEditingContext(controller->editingContext());
    undated->setValue_forKey(NS("Someday"), TQMNameKey);
    ASSERT_TRUE(controller->saveTransactionIfNeeded());
    struct Case {
        const char* name;
        Ref<NSURL> url;
        NSUInteger segment;
    } cases[] = {
        {"a link to an action due in three days", link, ForecastController::TodaySegmentIndex + 3},
        {"no link", nullptr, ForecastController::TodaySegmentIndex},
        {"a link to an action without a due date", undated->urlInFile(nullptr), ForecastController::TodaySegmentIndex},
        {"a link to an action that is gone", NSURL::URLWithString(NS("vornix:///task/no-such-action")),
         ForecastController::TodaySegmentIndex},
    };
    // The loop makes eight openings, four links with two passes each. Pass 0 starts from the
    // screen that focusOnContainer leaves, pass 1 from the forecast itself, where the day must be
    // chosen again without a new screen being needed.
    for (const Case& c : cases) {
        // Each opens over another screen, and again over the forecast it opened.
        controller->focusOnContainer(nullptr);
        for (int pass = 0; pass < 2; ++pass) {
            controller->openForecastWithURL(c.url.get());
            host.advance(1);
            ForecastController* forecast = forecastOnTop();
            ASSERT_NE(forecast, nullptr) << c.name;
            EXPECT_EQ(forecast->selectedSegmentIndex(), c.segment) << c.name << ", pass " << pass;
            EXPECT_EQ(selectedHomeRow(), "forecast") << c.name;
        }
    }
    // Compared by pointer with the alert seen at the start, so an alert left by an earlier test
    // passes and a new one fails, with its title in the message.
    UIAlertView* alert = topAlert();
    EXPECT_EQ(alert, alertBefore) << "a missing action is no error, yet this alert shows: "
                                  << (alert && alert->title() ? alert->title()->UTF8String() : "");
}

// A notification naming a context is a location alert, not a due alert: the map opens with the
// context selected; one naming a context that is gone opens nothing, not even the forecast.
TEST_F(AppControllerNotifiersTest, ALocationAlertTheSystemShowedOpensTheMapOnItsContext) {
    openNewDatabase();
    auto* office = cast<TQMContext>(
        tqm_test::insertNamedTestObject(controller->editingContext(), TQMContextEntityName, "Office"));
    ASSERT_TRUE(controller->saveTransactionIfNeeded());
    controller->focusOnContainer(nullptr);
    // Both notifications are alike except for the context identifier in the user info, so the
    // difference in outcome comes from whether that context exists.
    auto alertFor = [](NSString* identifier) {
        Ref<UILocalNotification> shown = make<UILocalNotification>();
        shown->setAlertBody(NS("Arriving at Office"));
        shown->setUserInfo(NSDictionary::dictionaryWithObject_forKey(identifier, NearbyRegionTransitionedForContextIdentifier));
        return shown;
    };
    // The screen is remembered as an object: an unknown context must leave this very controller on
    // top, not a new one of the same kind.
    UIViewController* before = controller->contentViewController()->topViewController();
    controller->application_didReceiveLocalNotification(UIApplication::sharedApplication(), alertFor(NS("no-such-context")));
    host.advance(1);
    EXPECT_EQ(controller->contentViewController()->topViewController(), before);

    controller->application_didReceiveLocalNotification(UIApplication::sharedApplication(),
                                                        alertFor(office->persistentIdentifier()));
    host.advance(1);
    auto* map = cast<NearbyMapController>(controller->contentViewController()->topViewController());
    ASSERT_NE(map, nullptr);
    // The map has to hold the same context object as the test, which shows that the identifier was
    // resolved in the controller's own editing context.
    EXPECT_EQ(map->selectedContext(), office);
    EXPECT_EQ(selectedHomeRow(), "map");
    EXPECT_EQ(forecastOnTop(), nullptr);
}

// Walks the store through closed, open, paused, resumed and closed again. A null list of due-soon
// tasks means the notifier is observing nothing, while an empty list would still count as
// observing.
TEST_F(AppControllerNotifiersTest, TheNotifierAndTheRegionCoordinatorFollowTheStore) {
    launch();
    EXPECT_EQ(ForecastAppDelegate::current()->editingContext(), nullptr);
    controller->createLocalDataStore();
    finishWorkers();
    ASSERT_NE(controller->editingContext(), nullptr);
    EXPECT_EQ(ForecastAppDelegate::current()->editingContext(), controller->editingContext());
    EXPECT_EQ(NearbyAppDelegate::current()->editingContext(), controller->editingContext());
    EXPECT_NE(controller->dueSoonNotifier()->dueSoonTasks(), nullptr) << "observing the open store";
    NearbyRegionMonitoringCoordinator* coordinator = controller->regionMonitorCoordinator();
    // There may be no coordinator, so its checks are made only when one exists; the notifier is
    // checked in any case.
    if (coordinator)
        EXPECT_NE(coordinator->availableTaskContexts(), nullptr);

    // Pausing leaves the store open, so the null list here comes from the switch and not from a
    // missing editing context.
    controller->_setNotifiersEnabled(false);
    EXPECT_EQ(controller->dueSoonNotifier()->dueSoonTasks(), nullptr) << "paused while pulled transactions fold in";
    controller->_setNotifiersEnabled(true);
    EXPECT_NE(controller->dueSoonNotifier()->dueSoonTasks(), nullptr);

    // Closing must release both observers and the context handed to the forecast. The pointer to
    // the coordinator taken earlier is used again below to see that it has let go.
    controller->_closeDataStore();
    EXPECT_EQ(controller->dueSoonNotifier()->dueSoonTasks(), nullptr);
    if (coordinator)
        EXPECT_EQ(coordinator->availableTaskContexts(), nullptr);
    EXPECT_EQ(ForecastAppDelegate::current()->editingContext(), nullptr);
}

// The nearby counts, pins and list ask for a context's available actions and get the application's
// context-list answer: with the urgent order, the flagged action comes first whatever its rank.
TEST_F(AppControllerNotifiersTest, NearbyScreensGetTheContextListsAvailableActions) {
    openNewDatabase();
    // Recorded to be put back, then changed as the settings screen changes it.
    setPreference(AppControllerActionsInContextSortOrderKey,
                  AppController::actionsInContextSortOrderPreference()->objectValue());
    // Comes after the present value was recorded above; the other way round, TearDown would
    // restore the urgent order into later tests.
    controller->setActionsInContextSortOrder(AppActionsInContextSortOrderUrgent);
    TQMEditingContext* context = controller->editingContext();
    auto* office = cast<TQMContext>(tqm_test::insertNamedTestObject(context, TQMContextEntityName, "office"));
    TQMTask* root = tqm_test::insertTestTask(context, "errands");
    // Ties project information to the root task, with an active status and an active folder, so
    // that the actions placed under the root belong to an active project.
    tqm_test::insertTestObject(context, TQMProjectInfoEntityName, "errands",
                               {{TQMStatusKey, TQMStatusActive},
                                {TQMFolderEffectiveActiveKey, NSNumber::numberWithBool(true)},
                                {TQMTaskKey, root}});
    // "ranked first" is inserted before "flagged", so plain insertion order would give the
    // opposite of the expected list.
    for (const char* name : {"ranked first", "flagged"}) {
        TQMTask* action = tqm_test::insertTestTask(context, name, {{TQMContextKey, office}});
        ASSERT_TRUE(action->setParent_error(root, nullptr));
        // Both the action's own flag and its effective flag are written, so the test does not lean
        // on one being derived from the other.
        if (std::string(name) == "flagged")
            for (NSString* key : {TQMFlaggedKey, TQMEffectiveFlaggedKey})
                action->setValue_forKey(NSNumber::numberWithBool(true), key);
    }
    ASSERT_TRUE(controller->saveTransactionIfNeeded());
    // Keeps the order of the tasks, which is the very thing the comparison below checks.
    auto names = [](NSArray* tasks) {
        std::vector<std::string> found;
        for (const id& task : *tasks)
            found.push_back(cast<NSString>(task->valueForKey(TQMNameKey))->UTF8String());
        return found;
    };
    EXPECT_EQ(names(NearbyAppDelegate::current()->availableTasksInContext(office)),
              (std::vector<std::string>{"flagged", "ranked first"}));
}

// Capture through the reminders store: the store's folder in the test's container, with access
// granted and one list that is the default for new reminders.
class AppControllerRemindersCaptureTest : public AppControllerNotifiersTest {
protected:
    // The base set-up runs first, then the folder is created, because the files are written
    // straight into it. All of it is in place before a test launches, so the check made at open
    // finds an empty list.
    void SetUp() override {
        AppControllerNotifiersTest::SetUp();
        setPreference(NS("DebugEnableSiriOverride"), NSNumber::numberWithBool(true));
        setPreference(NS("EventKitImportEnabled"), NSNumber::numberWithBool(true));
        setPreference(NS("SourceCalendar"), NSDictionary::dictionary());
        std::filesystem::create_directories(StoreFolder::defaultPath());
        // The default list is named by the identifier that writeReminders puts in the calendar
        // file; the two must stay the same for the list to be found.
        writeStoreFile("Settings.plist", NSDictionary::dictionaryWithPairs(
                                             {{ReminderAuthorizationKey, NSNumber::numberWithInt(3)},
                                              {DefaultReminderCalendarKey, NS("inbox-list")}}));
        writeReminders({});
    }

    // The atomic option replaces the file as a whole, so a reader gets either the old contents or
    // the new, not a half-written property list.
    void writeStoreFile(const std::string& name, NSDictionary* contents) {
        Ref<NSData> data = NSPropertyListSerialization::dataWithPropertyList_format_options_error(
            contents, NSPropertyListXMLFormat_v1_0, 0, nullptr);
        Ref<NSString> path = NSString::stringWithUTF8String(StoreFolder::defaultPath() + "/" + name);
        ASSERT_TRUE(data && data->writeToFile_options_error(path.get(), NSDataWritingAtomic, nullptr));
    }

    // Replaces the list rather than adding to it, so an empty call leaves a list without items.
    // The title serves as the item's identifier too, so titles within one call must differ.
    void writeReminders(std::initializer_list<const char*> titles) {
        Ref<NSMutableArray> items = NSMutableArray::array();
        for (const char* title : titles)
            items->addObject(NSDictionary::dictionaryWithPairs({{ItemIdentifierKey, NSString::stringWithUTF8String(title)},
                                                                {ItemTitleKey, NSString::stringWithUTF8String(title)}}));
        writeStoreFile("inbox-list.calendar",
                       NSDictionary::dictionaryWithPairs({{CalendarIdentifierKey, NS("inbox-list")},
                                                          {CalendarTitleKey, NS("Reminders")},
                                                          {CalendarEntityTypeKey, NSNumber::numberWithInt(EKEntityTypeReminder)},
                                                          {CalendarItemsKey, items}}));
    }

    // Fetches the inbox afresh at each call, so it can serve as a waitUntil condition while
    // captured actions are still arriving.
    bool inboxHolds(const std::string& name) {
        Ref<NSArray> inbox = controller->inboxTasks();
        for (const id& task : *inbox)
            if (name == cast<NSString>(task->valueForKey(TQMNameKey))->UTF8String())
                return true;
        return false;
    }

};

// The reminders are written between going to the background and coming back, so the check made on
// return is the one meant to find them.
TEST_F(AppControllerRemindersCaptureTest, RemindersPutIntoTheListLandInTheInboxAtTheNextForeground) {
    openNewDatabase();
    TQMRemindersImporter* importer = TQMRemindersImporter::importerForCurrentDevice();
    ASSERT_NE(importer, nullptr);
    // A check still running from the open could pick up the reminders written below and blur which
    // check captured them.
    ASSERT_TRUE(waitUntil([&] { return !importer->isFetchingReminders(); })) << "the check at open ends";
    sendHostEvent(HostEventType::ResignActive);
    sendHostEvent(HostEventType::EnterBackground);
    writeReminders({"Buy milk", "Call Anna"});

    sendHostEvent(HostEventType::EnterForeground);
    sendHostEvent(HostEventType::BecomeActive);
    // Polls for both names together, since the fetch and the import need turns of the loop.
    ASSERT_TRUE(waitUntil([&] { return inboxHolds("Buy milk") && inboxHolds("Call Anna"); }));
    // The file is read back from disk rather than through the importer: of the two items written,
    // none may remain.
    Ref<NSData> list = NSData::dataWithContentsOfFile(
        NSString::stringWithUTF8String(StoreFolder::defaultPath() + "/inbox-list.calendar").get());
    Ref<NSDictionary> contents = cast<NSDictionary>(
        NSPropertyListSerialization::propertyListWithData_options_format_error(list.get(), 0, nullptr, nullptr));
    ASSERT_NE(contents, nullptr);
    EXPECT_EQ(cast<NSArray>(contents->objectForKey(CalendarItemsKey))->count(), 0u) << "captured reminders leave the store";
}

// A check asked while the worker folds pulled transactions in waits for the database to be handed
// back: captured actions would otherwise go into the context the worker writes.
// A suite of its own, so that it runs in a process of its own: after a capture test of the same
// process, the store's notice of this test's write has reached a delegate that was already gone.
class AppControllerRemindersCaptureFoldTest : public AppControllerRemindersCaptureTest {};

// Places a reminder check exactly inside the fold by way of a block in the nested loop, then
// checks both halves of the rule: no fetch starts there, and the request is not lost.
TEST_F(AppControllerRemindersCaptureFoldTest, ACheckDuringTheFoldingInOfPulledChangesWaitsForTheDatabase) {
    openNewDatabase();
    // A first-run screen may be up after launch; it is put away before the test requires that
    // automatic changes can be applied.
    if (UIViewController* firstRun = controller->splitViewController()->modalViewController())
        firstRun->dismissModalViewControllerAnimated(false);
    ASSERT_TRUE(controller->shouldApplyAutomaticChanges());
    TQMRemindersImporter* importer = TQMRemindersImporter::importerForCurrentDevice();
    ASSERT_TRUE(waitUntil([&] { return !importer->isFetchingReminders(); })) << "the check at open ends";
    writeReminders({"Buy milk"});
    // The file name joins the store's present tail to a new identifier: with a tail of "abc" it is
    // "20260105000000=abc+pulled.zip". The pulled transaction thus follows directly on what the
    // store already holds.
    xml_test::writeTestTransaction(controller->dataStoreURL()->path()->UTF8String(),
                                   "20260105000000=" +
                                       std::string(controller->dataStore()->tailTransactionIdentifier()->UTF8String()) +
                                       "+pulled.zip",
                                   "<context id=\"pulled\"><name>Garden</name></context>");

    // The block writes these through references to the test's locals, so it may touch them only
    // while the test is running.
    bool checkedDuringTheFold = false, fetchedDuringTheFold = false;
    // The block stays queued when the fold ends before the main thread waits in its nested loop;
    // it must then do nothing once this test is over.
    auto testOver = std::make_shared<bool>(false);
    // Queued for the tracking mode, so an ordinary turn of the loop in the default mode leaves it
    // alone. The shared flag is captured by value and outlives the test, which lets a late block
    // read it before touching the captured references.
    NSRunLoop::currentRunLoop()->performInModes_block(NSArray::arrayWithObject(UITrackingRunLoopMode), [&, testOver] {
        if (*testOver)
            return;
        // A block that runs outside the fold proves nothing, so it leaves without asking for a
        // check and the test is skipped below.
        checkedDuringTheFold = controller->incorporationInProgress();
        if (!checkedDuringTheFold)
            return;
        // The importer is asked straight after the request, still inside the fold, so the second
        // flag tells whether the fetch began at once or was put off.
        controller->checkForReminders();
        fetchedDuringTheFold = importer->isFetchingReminders();
    });
    (void)controller->incorporatePulledTransactionsIfReady();
    // The flag is set before the skip, as GTEST_SKIP returns from the test and ends the life of
    // the captured locals.
    if (!checkedDuringTheFold) {
        *testOver = true;
        GTEST_SKIP() << "the fold ended before the main thread waited in its nested loop";
    }
    // Together with the wait for "Buy milk" below, this tells a delayed check from a dropped one.
    EXPECT_FALSE(fetchedDuringTheFold);
    finishWorkers();
    EXPECT_TRUE(waitUntil([&] { return inboxHolds("Buy milk"); })) << "the check runs once the database is back";
    // The check that the store's notice of the write schedules has run before the test ends.
    EXPECT_TRUE(waitUntil([&] { return !controller->hasScheduledReminderCheck() && !importer->isFetchingReminders(); }));
    *testOver = true;
}

// Starts from the preference that SetUp switched on, so the change to off has to come from the
// refusal met during the open.
TEST_F(AppControllerRemindersCaptureTest, OpeningWithCaptureOnButAccessRefusedSwitchesCaptureOff) {
    // Overwrites the settings file from SetUp as a whole: the granted authorization and the
    // default list are gone, and what remains is the answer "no" to a request for access.
    writeStoreFile("Settings.plist", NSDictionary::dictionaryWithPairs({{AccessRequestAnswerKey, NSNumber::numberWithBool(false)}}));
    openNewDatabase();
    // Polled, because the refusal may arrive after the database has opened.
    ASSERT_TRUE(waitUntil([] { return !TQPreference::preferenceForKey(NS("EventKitImportEnabled"))->boolValue(); }));
}

}  // namespace
