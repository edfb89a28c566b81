/*
 * Drives the application delegate through launches, quick entry, stored view preferences, error
 * alerts and the run loop, and checks the state it leaves behind. The controller and the
 * application come from AppControllerFixture; a package, stored defaults or a held database lock
 * must be in place before launch(), because the launch acts on them. After that, run() plays a
 * script of touches, typed text and clock advances, so animated changes are checked only once
 * enough time has been advanced. User defaults, shown alerts, parked entries and the application's
 * delegate can outlast the step that changed them, so tests put them back in their body or in a
 * fixture's destructor.
 */
#include "app/Classes/AppController.h"

#include "app/Sync/FirstRunController.h"
#include "app/TestSupport/FirstRunRows.h"
#include "app/TestSupport/ShownAlert.h"
#include "app/Classes/PlaceholderViewControllers.h"
#include "app/Classes/ProgressController.h"
#include "app/Classes/QuickEntryEditor.h"
#include "app/TestSupport/QuickEntryParking.h"
#include "app/Classes/VornContentViewController.h"
#include "app/Classes/VornSidebarViewController.h"
#include "app/Classes/VornSplitViewController.h"
#include "app/TestSupport/AppControllerFixture.h"
#include "foundation/Base/NSError+KZExtensions.h"
#include "foundation/Preferences/TQPreference.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/Foundation/NSURL.h"
#include "platform/Foundation/NSUndoManager.h"
#include "platform/Foundation/NSUserDefaults.h"
#include "platform/UIKit/AlertPresenter.h"
#include "platform/UIKit/UIAlertView.h"
#include "platform/UIKit/UIApplication+BackgroundTasks.h"
#include "app/Classes/Editors/ItemEditorNameEditField.h"
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UINavigationBar.h"
#include "platform/UIKit/UILocalNotification.h"
#include "platform/UIKit/UITextField.h"
#include "platform/UIKit/UIWindow.h"
#include "sync/Manager/XMLSyncManager.h"

namespace {

using vorn_test::AppControllerFixture;

// Adds nothing to the shared fixture; it only gives these tests a suite of their own. Nothing is
// launched until a test calls launch(), which leaves room to prepare the state first.
class AppControllerLaunchTest : public AppControllerFixture {};

TEST_F(AppControllerLaunchTest, WindowHoldsTheSplitViewWithPlaceholdersAndTheFirstRunScreenWithoutAPackage) {
    launch();

    // Fatal on failure, since the following lines call through the window pointer.
    ASSERT_NE(controller->window(), nullptr);
    EXPECT_TRUE(controller->window()->isKeyWindow());
    EXPECT_EQ(controller->window()->rootViewController(), controller->splitViewController());
    EXPECT_EQ(controller->splitViewController()->masterViewController(), controller->sidebarViewController());
    EXPECT_EQ(controller->splitViewController()->detailViewController(), controller->contentViewController());
    EXPECT_EQ(controller->mainContainerView(), controller->splitViewController()->view());
    // The cast yields null for an object of another class, so this checks which kind of screen is
    // on top and not merely that there is one.
    EXPECT_NE(cast<HomePlaceholderViewController>(controller->sidebarViewController()->topViewController()), nullptr);
    EXPECT_NE(cast<OutlinePlaceholderViewController>(controller->contentViewController()->topViewController()), nullptr);
    EXPECT_FALSE(controller->splitViewController()->presentsWithGesture());

    ASSERT_NE(FirstRunController::currentFirstRunController(), nullptr);
    EXPECT_EQ(controller->splitViewController()->modalViewController(),
              FirstRunController::currentFirstRunController()->navigationController());
    EXPECT_FALSE(controller->progressController()->isShowingProgress());
    EXPECT_TRUE(controller->progressController()->allowQuickEntry());
    // The launch's background task lasts until the first open ends.
    EXPECT_EQ(UIApplication_BackgroundTasks::backgroundTaskCount(application.get()), 1u);
}

TEST_F(AppControllerLaunchTest, AnExistingPackageShowsTheBezelAndNoFirstRunScreen) {
    // The package has to exist before the launch: its presence is what selects the progress bezel
    // over the first run screen seen in the test above.
    makeLocalPackage();
    launch();

    EXPECT_EQ(FirstRunController::currentFirstRunController(), nullptr);
    EXPECT_EQ(controller->splitViewController()->modalViewController(), nullptr);
    EXPECT_TRUE(controller->progressController()->isShowingProgress());
    EXPECT_EQ(controller->progressController()->view()->superview(), controller->splitViewController()->view());
}

TEST_F(AppControllerLaunchTest, StartWithoutSyncTakesTheFirstRunScreenAway) {
    launch();
    ASSERT_NE(FirstRunController::currentFirstRunController(), nullptr);
    // The tap starts the dismissal and the one second advance lets it finish. Both the current
    // first run controller and the split view's modal screen are checked afterwards, as either
    // could outlive the other.
    run(vorn_test::FirstRunRowTapScript(FirstRunController::StartWithoutSyncSection) + "\nadvance 1");

    EXPECT_EQ(FirstRunController::currentFirstRunController(), nullptr);
    EXPECT_EQ(controller->splitViewController()->modalViewController(), nullptr);
}

TEST_F(AppControllerLaunchTest, LaunchOptionsKeepTheURLOverTheNotificationAndALocationEventDelaysTheRemindersCheck) {
    Ref<NSURL> foreign = NSURL::URLWithString(NS("nowhere-scheme:///x"));
    Ref<UILocalNotification> notification = make<UILocalNotification>();
    // One row per set of launch options, followed by the expected return value and what the
    // delegate should keep. In the row with both a URL and a notification, the URL is kept, the
    // notification is dropped, and the launch returns false because the URL's scheme is refused.
    // The location row is the only one that expects no reminders check after the store is created.
    const struct {
        const char* name;
        Ref<NSDictionary> options;
        bool result, keepsURL, keepsNotification, checksReminders;
    } cases[] = {
        {"none", nullptr, true, false, false, true},
        {"url and notification",
         NSDictionary::dictionaryWithPairs({{UIApplicationLaunchOptionsURLKey, foreign},
                                            {UIApplicationLaunchOptionsLocalNotificationKey, notification}}),
         false, true, false, true},
        {"notification", NSDictionary::dictionaryWithObject_forKey(notification.get(), UIApplicationLaunchOptionsLocalNotificationKey),
         true, false, true, true},
        {"url nobody opens", NSDictionary::dictionaryWithObject_forKey(foreign.get(), UIApplicationLaunchOptionsURLKey), false,
         true, false, true},
        {"location", NSDictionary::dictionaryWithObject_forKey(NSNumber::numberWithBool(true).get(),
                                                              NS("UIApplicationLaunchOptionsLocationKey")),
         true, false, false, false},
    };
    for (const auto& c : cases) {
        // A new delegate for each row keeps one row's URL or notification from showing up in the
        // next. It is installed before the launch call because appController() answers with the
        // shared application's delegate.
        Ref<AppController> fresh = make<AppController>();
        application->setDelegate(fresh.get());
        const bool result = fresh->application_didFinishLaunchingWithOptions(application.get(), c.options.get());
        // The launch answers what openURL: answers: the delegate refuses a scheme it does not answer.
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(fresh->startupURL() != nullptr, c.keepsURL) << c.name;
        EXPECT_EQ(fresh->startupLocalNotification() != nullptr, c.keepsNotification) << c.name;
        EXPECT_EQ(fresh->checkForRemindersAfterCreatingDataStore(), c.checksReminders) << c.name;
        // No package was made, so a launch can present the first run screen. It is dismissed
        // without animation so that it is gone before the next row starts.
        if (UIViewController* firstRun = fresh->splitViewController()->modalViewController())
            firstRun->dismissModalViewControllerAnimated(false);
        // The refusal's alert.
        if (UIWindow* alerts = vorn_uikit::AlertPresenter::shared().window()) {
            // The reference keeps the array alive while the loop dismisses alerts found in it.
            Ref<NSArray> views = alerts->subviews();
            for (const id& view : *views)
                if (auto* alert = cast<UIAlertView>(view.get()))
                    alert->dismissWithClickedButtonIndex_animated(alert->cancelButtonIndex(), false);
        }
    }
    // The loop replaced the delegate on every row; the fixture's own controller goes back in.
    application->setDelegate(controller.get());
}

TEST_F(AppControllerLaunchTest, QuickEntryFloatsOverTheShieldAndParksWhatWasEnteredWhileNoDatabaseIsOpen) {
    // An entry left over from elsewhere would upset both the count of 1 and the lookup at index 0
    // below.
    vorn_test::clearQuickEntryParking();
    makeLocalPackage();
    // Holds the database as a worker would, so that the open waits until the entry is parked.
    controller->backgroundOperationLock()->lockWhenCondition(0);
    // The lock is free again but its condition is now 1, so whoever waits for condition 0 keeps
    // waiting. A plain lock() still succeeds, which the end of the test relies on.
    controller->backgroundOperationLock()->unlockWithCondition(1);
    launch();
    ASSERT_TRUE(controller->canShowQuickEntry());
    controller->showQuickEntry();
    ItemEditor* editor = ItemEditor::currentItemEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isEditorVisible());
    run("advance 0.5");
    EXPECT_TRUE(editor->nameEditField()->isFirstResponder()) << "the name field takes the keyboard after the zoom";
    EXPECT_FALSE(controller->splitViewController()->isShieldingViewHidden());

    run("text \"Buy milk\"\nadvance 0.5");
    UIView* saveButton = editor->navigationBar()->rightButtonView();
    // Converting to a null view gives window coordinates, which the touch script needs. A button
    // 50 wide and 30 high whose corner is at 260, 20 in the window gives a midpoint of 285, 35.
    const CGRect done = saveButton->convertRect_toView(saveButton->bounds(), nullptr);
    const std::string x = std::to_string(CGRectGetMidX(done)), y = std::to_string(CGRectGetMidY(done));
    // Beginning and ending at the same point makes a tap. The second that follows gives the editor
    // time to save and close.
    run("touch 1 began " + x + " " + y + "\ntouch 1 ended " + x + " " + y + "\nadvance 1");

    EXPECT_EQ(ItemEditor::currentItemEditor(), nullptr);
    // The lock's condition is still 1 here, so the shield is already hidden while the open is
    // still held back.
    EXPECT_TRUE(controller->splitViewController()->isShieldingViewHidden());
    EXPECT_EQ(vorn_test::parkedQuickEntryCount(), 1) << "Save counts the entry";
    NSDictionary* entry = vorn_test::parkedQuickEntry(0);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(std::string(cast<NSString>(entry->objectForKey(NS("name")))->UTF8String()), "Buy milk");
    vorn_test::clearQuickEntryParking();
    // Takes the lock whatever its condition, since waiting for 0 would never end while it stands
    // at 1. Releasing with 0 then lets the held open proceed.
    controller->backgroundOperationLock()->lock();
    controller->backgroundOperationLock()->unlockWithCondition(0);
}

// For tests that write view preferences, which live in the standard user defaults and so outlast
// the controller.
class AppControllerPreferencesTest : public AppControllerFixture {
protected:
    // Clearing in the destructor also covers a test that a fatal assertion ended early. Only these
    // four keys are removed; a test that writes others must remove them itself.
    ~AppControllerPreferencesTest() override {
        for (NSString* key : {AppControllerInboxViewStyleKey, AppControllerProjectViewStyleKey,
                              AppControllerContextViewStyleKey, AppControllerActionsInContextSortOrderKey})
            NSUserDefaults::standardUserDefaults()->removeObjectForKey(key);
    }
};

TEST_F(AppControllerPreferencesTest, SettersStoreTheValuesName) {
    // Pointers to members let one loop exercise four setter and getter pairs. The number goes in
    // and comes back unchanged while the defaults hold a name: 3 for the context style is stored
    // as "all". Names belong to their key, so 0 is "next" for the inbox but "urgent" for the sort
    // order.
    const struct {
        void (AppController::*set)(NSInteger);
        NSInteger (AppController::*get)() const;
        NSString* key;
        NSInteger value;
        const char* stored;
    } cases[] = {
        {&AppController::setContextViewStyle, &AppController::contextViewStyle, AppControllerContextViewStyleKey, 3, "all"},
        {&AppController::setInboxViewStyle, &AppController::inboxViewStyle, AppControllerInboxViewStyleKey, 0, "next"},
        {&AppController::setProjectViewStyle, &AppController::projectViewStyle, AppControllerProjectViewStyleKey, 1,
         "available"},
        {&AppController::setActionsInContextSortOrder, &AppController::actionsInContextSortOrder,
         AppControllerActionsInContextSortOrderKey, 0, "urgent"},
    };
    for (const auto& c : cases) {
        (controller.get()->*c.set)(c.value);
        EXPECT_EQ((controller.get()->*c.get)(), c.value) << c.stored;
        // The cast gives null if a number was stored instead of a name, and the assertion then
        // stops the test before the pointer is used.
        auto* stored = cast<NSString>(NSUserDefaults::standardUserDefaults()->objectForKey(c.key).get());
        ASSERT_NE(stored, nullptr) << c.stored;
        EXPECT_EQ(stored->UTF8String(), c.stored);
    }
}

TEST_F(AppControllerPreferencesTest, LaunchReadsStoredNamesAndTakesTheDefaultForValuesOfTheWrongType) {
    NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
    // Written before the launch, which reads them. The four cases are a known name, a number, a
    // dictionary, and a string that names no sort order.
    defaults->setObject_forKey(NS("next"), AppControllerInboxViewStyleKey);
    defaults->setObject_forKey(NSNumber::numberWithInt(7).get(), AppControllerProjectViewStyleKey);
    defaults->setObject_forKey(NSDictionary::dictionary().get(), AppControllerContextViewStyleKey);
    defaults->setObject_forKey(NS("sideways"), AppControllerActionsInContextSortOrderKey);
    launch();
    EXPECT_EQ(controller->inboxViewStyle(), AppViewStyleNext);
    EXPECT_EQ(controller->projectViewStyle(), AppViewStyleRemaining);
    EXPECT_EQ(controller->contextViewStyle(), AppViewStyleRemaining);
    // "sideways" has the right type but is not a known name, and it falls back to the default just
    // as the wrong types do.
    EXPECT_EQ(controller->actionsInContextSortOrder(), AppActionsInContextSortOrderLibrary);
}

TEST_F(AppControllerPreferencesTest, LaunchLimitsTheUndoStepsAndLaterNoticesANewSyncAddress) {
    NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
    defaults->setObject_forKey(NSNumber::numberWithInt(2).get(), AppControllerLevelsOfUndoKey);
    launch();
    EXPECT_EQ(controller->undoManager()->levelsOfUndo(), 2u);
    // The launch has already taken the limit over, so the key can go now. The fixture's destructor
    // does not remove it.
    defaults->removeObjectForKey(AppControllerLevelsOfUndoKey);

    // Checked before the address is written as well as after, so that the true below can only come
    // from the change and not from the launch.
    EXPECT_FALSE(controller->syncURIChangedSinceLastSync());
    TQPreference* address = TQPreference::preferenceForKey(XMLSyncManager::remoteDatabaseURIPreference());
    address->setStringValue(NS("https://sync.example.com/vornix/"));
    EXPECT_TRUE(controller->syncURIChangedSinceLastSync());
    defaults->removeObjectForKey(XMLSyncManager::remoteDatabaseURIPreference());
}

// For tests that put up alerts, which are found through the shared presenter and not through the
// controller.
class AppControllerErrorTest : public AppControllerFixture {
protected:
    // Dismisses alerts until none is shown, including the one the test leaves up at its end. The
    // loop ends only because an unanimated dismissal takes the alert away at once.
    ~AppControllerErrorTest() override {
        while (UIAlertView* alert = shownAlert())
            alert->dismissWithClickedButtonIndex_animated(0, false);
    }
    static UIAlertView* shownAlert() { return vorn_test::shownAlert(); }
};

TEST_F(AppControllerErrorTest, ErrorsShowTheirDescriptionAndSuggestionButNeverAUserCancel) {
    Ref<NSError> cancelled = NSError::errorWithDomain_code_userInfo(NSCocoaErrorDomain, NSUserCancelledError, nullptr);
    // Establishes the premise: if this error did not count as a cancel, the missing alert below
    // would prove nothing.
    ASSERT_TRUE(causedByUserCancelling(cancelled.get()));
    AppController::presentError(cancelled.get());
    EXPECT_EQ(shownAlert(), nullptr);

    // The description is expected as the alert's title and the recovery suggestion as its message.
    Ref<NSError> failure = NSError::errorWithDomain_code_userInfo(
        NS("VornixTest"), 3,
        NSDictionary::dictionaryWithPairs({{NSLocalizedDescriptionKey, NS("The file is gone.")},
                                           {NSLocalizedRecoverySuggestionErrorKey, NS("Try again later.")}})
            .get());
    AppController::presentError(failure.get());
    UIAlertView* alert = shownAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title()->UTF8String(), "The file is gone.");
    EXPECT_EQ(alert->message()->UTF8String(), "Try again later.");
    // Fatal, because the next line asks for the button at index 0.
    ASSERT_EQ(alert->numberOfButtons(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(0)->UTF8String(), "Cancel");
    // Takes the first alert down so that the next lookup finds the one from the second call.
    alert->dismissWithClickedButtonIndex_animated(0, false);

    AppController::presentError_cancelButtonTitle(failure.get(), NS("OK"));
    ASSERT_NE(shownAlert(), nullptr);
    EXPECT_EQ(shownAlert()->buttonTitleAtIndex(0)->UTF8String(), "OK");
}

TEST_F(AppControllerLaunchTest, RunningPendingEventsRunsWhatWasQueuedAndReturnsWhenNothingWas) {
    // Nothing has been queued by the test yet. If the call waited for an event, the test would
    // hang here.
    AppController::runPendingEventsInCurrentRunLoop();

    std::vector<std::string> trace;
    // Queued for the tracking mode alone, so the block runs only if pending events are also run in
    // that mode and not just in the default one.
    NSRunLoop::currentRunLoop()->performInModes_block(NSArray::arrayWithObject(UITrackingRunLoopMode).get(),
                                                      [&] { trace.push_back("queued"); });
    AppController::runPendingEventsInCurrentRunLoop();
    trace.push_back("returned");
    // The order shows that the block ran inside the call. A block left for later would give
    // "returned" alone.
    EXPECT_EQ(trace, (std::vector<std::string>{"queued", "returned"}));
}

}  // namespace
