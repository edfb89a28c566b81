// The delegate's database: opening and creating the local package on a worker, the lock that
// keeps the main thread off it meanwhile, saving at the end of each undo group, the badge and the
// bezel's pending hide. A real store on a real package in the test's private container.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sys/fsuid.h>
#include <sys/stat.h>

#include "app/Classes/AppController.h"
#include "app/Classes/AppScreenAnswers.h"
#include "app/Classes/VornContentViewController.h"
#include "app/Classes/ConditionLock.h"
#include "app/Classes/HomeController.h"
#include "app/Classes/InteriorNavigationController.h"
#include "app/Classes/SidebarContainerViewController.h"
#include "app/Controllers/PerspectiveListController.h"
#include "app/TestSupport/AppFixture.h"
#include "app/TestSupport/PackageOracle.h"
#include "app/TestSupport/ShownAlert.h"
#include "foundation/Preferences/TQPreference.h"
#include "foundation/TestSupport/PythonOracle.h"
#include "model/TQMContext.h"
#include "model/TQMDataStoreCaches.h"
#include "model/TQMEditingContext.h"
#include "model/TQMFolder.h"
#include "model/TQMModelKeys.h"
#include "model/TQMPerspective.h"
#include "model/TQMProjectInfo.h"
#include "model/TQMTask.h"
#include "model/TestSupport/TQMTestDataStore.h"
#include "object-database/VYVEntity+VYVEditingContext.h"
#include "object-database/VYVDatabase.h"
#include "object-database/VYVFetchRequest.h"
#include "object-database/VYVModel.h"
#include "platform/Foundation/Clock.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/Foundation/NSTimer.h"
#include "platform/Foundation/NSUndoManager.h"
#include "platform/Foundation/NSUserDefaults.h"
#include "platform/Foundation/TestSupport/FrozenFolder.h"
#include "platform/Foundation/TestSupport/MountedFolder.h"
#include "platform/UIKit/AlertPresenter.h"
#include "platform/UIKit/UIAlertView.h"
#include "sync/TestSupport/XMLTestDocuments.h"
#include "sync/Manager/XMLSyncManager.h"
#include "sync/XMLData/XMLDataStore.h"

namespace fs = std::filesystem;
using xml_test::zipNames;

namespace {

// Null gives "(null)" instead of a crash, so a missing error or title can be streamed straight
// into a failure message. Other values go through description().
std::string stringOf(NSObject* value) { return value ? value->description()->UTF8String() : "(null)"; }

// Gives each test a fresh controller, installed as the application's delegate, over a package path
// emptied beforehand. Tests drive the controller directly and then run the main loop through
// waitForOpen, waitForWorkers or endEvent, because what workers hand to the main thread arrives
// only while that loop runs.
class AppControllerDataStoreTest : public vorn_test::AppFixture {
protected:
    void SetUp() override {
        // Workers save while the main thread waits for them, and each save takes a date of its
        // own: time must pass on its own, as the system clock's does.
        Clock::setSource(nullptr);
        TQMUseSourceTreeResources();
        // Must come before removePackage, which builds the paths it deletes from packagePath.
        packagePath = AppController::localDataStorePath()->UTF8String();
        // Runs before the controller exists, so that a package left by an earlier interrupted run
        // is not taken for this test's own.
        removePackage();
        controller = make<AppController>();
        application->setDelegate(controller);
        controller->setWindow(window);
        controller->_createViewsIfNeeded();
    }
    // The order matters: a worker may still be using the store, so workers are waited for first,
    // then the store is closed, and only then are its files deleted from under it.
    void TearDown() override {
        waitForWorkers();
        controller->_closeDataStore();
        application->setDelegate(nullptr);
        removePackage();
        // The standard defaults outlive the fixture. Removing the keys, rather than setting them
        // to false, gives the next test the defaults it would see had nobody chosen anything.
        for (const char* key : {"BadgeCountsOverdueActions", "BadgeCountsDueSoonActions", "BadgeCountsFlaggedActions"})
            NSUserDefaults::standardUserDefaults()->removeObjectForKey(NSString::stringWithUTF8String(key));
    }

    // Clears the package, its unfinished mark, the copies moved aside and the cache. Several of
    // these are usually absent, so errors go into an error_code that is not read.
    void removePackage() {
        std::error_code ignored;
        // Entries can be removed only from a folder that can be written to, so the owner's
        // permissions are added back first in case a test left the parent folder without them.
        fs::permissions(fs::path(packagePath).parent_path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(packagePath, ignored);
        fs::remove(packagePath + ".unfinished", ignored);
        // rfind with position 0 looks at the start of the name alone, which makes it a prefix
        // test: a name with the aside prefix and a suffix matches, the plain package name does
        // not.
        for (const auto& entry : fs::directory_iterator(fs::path(packagePath).parent_path(), ignored))
            if (entry.path().filename().string().rfind("Vornix.vornx-aside-", 0) == 0)
                fs::remove_all(entry.path(), ignored);
        removeCaches();
    }
    // The default store's cache lives in the container's caches folder.
    void removeCaches() {
        std::error_code ignored;
        // Two levels up from the package and down again: a package at /c/D/P gives
        // /c/Library/Caches.
        fs::path caches = fs::path(packagePath).parent_path().parent_path() / "Library" / "Caches";
        // Matches are gathered first and deleted after the walk, because removing a folder while
        // the recursive iterator is inside it would upset the iteration.
        std::vector<fs::path> found;
        for (const auto& entry : fs::recursive_directory_iterator(caches, ignored))
            if (entry.path().filename().string().rfind("VornixDatabase2", 0) == 0)
                found.push_back(entry.path());
        // A match may lie inside a folder deleted a moment earlier. remove_all does not treat a
        // path that is already gone as an error, so that is harmless.
        for (const fs::path& file : found)
            fs::remove_all(file, ignored);
    }
    // Returns bare file names, not paths, so callers join them to the package's parent folder.
    // That folder must exist: the iterator is given no error_code here and throws otherwise.
    std::vector<std::string> asidePackages() {
        std::vector<std::string> aside;
        for (const auto& entry : fs::directory_iterator(fs::path(packagePath).parent_path()))
            if (entry.path().filename().string().rfind("Vornix.vornx-aside-", 0) == 0)
                aside.push_back(entry.path().filename().string());
        return aside;
    }

    // Runs the main loop, waiting for what workers queue on it, until the condition holds. A
    // timer that never fires keeps the mode from running dry while the workers are busy.
    void runUntil(const std::function<bool()>& condition, const char* what) {
        // The interval of an hour is far beyond the 60 seconds waited below, so the timer cannot
        // fire during the wait.
        Ref<NSTimer> keepAlive = NSTimer::timerWithTimeInterval_repeats_block(3600, true, [](NSTimer*) {});
        NSRunLoop::currentRunLoop()->addTimer_forMode(keepAlive, NSDefaultRunLoopMode);
        // The 60 second limit turns a worker that hangs into a failed test instead of a run that
        // does not end.
        bool held = NSRunLoop::currentRunLoop()->runMode_untilCondition_beforeDate(
            NSDefaultRunLoopMode, condition, NSDate::dateWithTimeIntervalSinceNow(60));
        keepAlive->invalidate();
        // The condition is asked once more, for the case that it came true just as the time ran
        // out. A failed ASSERT returns from this helper only; the calling test carries on after
        // it.
        ASSERT_TRUE(held || condition()) << "timed out waiting for " << what;
    }
    // Whether the main thread may use the database is what marks the open as finished. An open
    // that fails leaves this false and runs into the time limit, so tests that expect failure do
    // not call it.
    void waitForOpen() {
        runUntil([&] { return controller->_mainThreadCanUseDatabase(); }, "the open");
    }
    void waitForWorkers() {
        // Condition 0 is the lock's idle state; a worker at work shows as another value, as the
        // test that plays a worker with condition 1 relies on.
        runUntil([&] { return controller->backgroundOperationLock()->condition() == 0; }, "the workers");
        // Let what they queued on the main thread run.
        NSRunLoop::currentRunLoop()->runMode_beforeDate(NSDefaultRunLoopMode, NSDate::distantPast());
    }
    // One pass of the main loop, as the end of an event: the editing context processes its
    // changes and the undo manager closes the event's group.
    void endEvent() { NSRunLoop::currentRunLoop()->runMode_beforeDate(NSDefaultRunLoopMode, NSDate::distantPast()); }

    // Asked of the controller at each use and not kept, so a test that closes and reopens the
    // store gets the context of the store now open.
    TQMEditingContext* context() { return controller->editingContext(); }

    // Fetches with no predicate, so it sees every object of the entity the context can fetch.
    // Duplicates are kept: a default document imported twice would show as Home, Home, Work, Work.
    std::vector<std::string> namesOf(NSString* entity) {
        Ref<VYVFetchRequest> request = make<VYVFetchRequest>();
        request->setEntity(controller->dataStore()->model()->entityNamed(entity));
        Ref<NSError> error;
        Ref<NSMutableArray> found = context()->executeFetchRequest_error(request, &error);
        // EXPECT rather than ASSERT, because gtest's fatal assertions need a function that returns
        // void.
        EXPECT_TRUE(found) << stringOf(error);
        std::vector<std::string> names;
        for (const id& object : *found)
            names.push_back(stringOf(object->valueForKey(TQMNameKey)));
        // Sorted so that comparisons do not depend on the order the fetch happens to return.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Has no trailing separator, so that appending ".unfinished" names a file beside the package
    // and not one inside it.
    std::string packagePath;
    Ref<AppController> controller;
};

// Creates the package, closes it and opens it again. The list of zip names taken after the
// creation is the reference for the reopening: the same names must be there, not merely the same
// number.
TEST_F(AppControllerDataStoreTest, NewPackageIsOneRootTransactionWithTheDefaultDocumentAndReopensWithoutANewOne) {
    EXPECT_FALSE(AppController::localDataStoreExists());
    controller->createLocalDataStore();
    waitForOpen();
    EXPECT_TRUE(AppController::localDataStoreExists());
    std::vector<std::string> zips = zipNames(packagePath);
    ASSERT_EQ(zips.size(), 2u) << "the empty root and the default document's import";
    // The root's name has fourteen zeros where other transactions in these tests have a date such
    // as 20200101000000, which puts it first in name order.
    EXPECT_EQ(zips[0].rfind("00000000000000=", 0), 0u) << zips[0];
    std::vector<std::string> folders = namesOf(TQMFolderEntityName);
    EXPECT_EQ(folders, (std::vector<std::string>{"Home", "Work"}));
    EXPECT_FALSE(namesOf(TQMContextEntityName).empty());
    // Edits have to register with the shared manager, since that is the one the controller's undo
    // works on; a context with a manager of its own would leave the undo command without effect.
    EXPECT_EQ(context()->undoManager(), AppController::sharedUndoManager());
    EXPECT_FALSE(AppController::sharedUndoManager()->canUndo()) << "the import is no undo step";

    // Installed beside the program, the default document is read by every user.
    fs::path defaultDocument = NSBundle::mainBundle()->pathForResource_ofType(NS("Default"), NS("vornx"))->UTF8String();
    EXPECT_EQ(fs::status(defaultDocument).permissions(), fs::perms(0755));
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(defaultDocument))
        EXPECT_EQ(entry.status().permissions(), entry.is_directory() ? fs::perms(0755) : fs::perms(0644))
            << entry.path();

    controller->_closeDataStore();
    EXPECT_FALSE(controller->_mainThreadCanUseDatabase());
    // The same call serves a path that already holds a package: it must attach what is there and
    // not create or import again.
    controller->_backgroundCreateDataStoreFromPath(AppController::localDataStorePath());
    waitForOpen();
    EXPECT_EQ(zipNames(packagePath), zips) << "attaching writes no transaction";
    EXPECT_EQ(namesOf(TQMFolderEntityName), folders);
}

// A new user reaches the built-in perspectives: the default document orders them, and a changed
// order is what shows the sidebar's Perspectives row.
TEST_F(AppControllerDataStoreTest, ANewPackageShowsThePerspectivesRowAndTheBuiltInPerspectives) {
    controller->createLocalDataStore();
    waitForOpen();
    // Also runs what the workers queued for the main thread, so the sidebar is read after those
    // updates.
    waitForWorkers();
    SidebarContainerViewController* sidebar = controller->_sidebarContainerViewController();
    ASSERT_NE(sidebar, nullptr);
    auto* home = cast<HomeController>(sidebar->homeController());
    ASSERT_NE(home, nullptr);
    // Called for its effect: asking for the view loads it, and the table read below belongs to it.
    home->view();
    NSArray* rows = home->orderedSidebarIdentifiers();
    ASSERT_NE(rows->indexOfObject(NS("perspectives")), NSNotFound) << stringOf(rows);
    // The table must have one row for each identifier; a difference would make rows and
    // identifiers disagree about what a tap selects.
    EXPECT_EQ(home->tableView()->numberOfRowsInSection(0), NSInteger(rows->count()));

    home->showPerspectives(nullptr);
    // Gives the navigation one pass of the loop before the top controller is read.
    endEvent();
    auto* list = cast<PerspectiveListController>(sidebar->interiorNavigationController()->topViewController());
    ASSERT_NE(list, nullptr);
    std::vector<std::string> names;
    // Read from the list itself and not through namesOf, which sorts. The order is part of what is
    // checked here.
    for (const id& perspective : *list->perspectives())
        names.push_back(stringOf(cast<TQMPerspective>(perspective.get())->name()));
    EXPECT_EQ(names, (std::vector<std::string>{"Due", "Flagged", "Available", "Completed"}));
}

// Counts zips to see when saves happen. With the two zips of a new package the count stays 2
// during the event, is 3 when the event ends and 4 after the undo.
TEST_F(AppControllerDataStoreTest, EachEventIsOneTransactionAndEachUndoAnother) {
    controller->createLocalDataStore();
    waitForOpen();
    size_t before = zipNames(packagePath).size();

    // Two changes and a nested group inside one event: one transaction when the event ends.
    NSUndoManager* undo = AppController::sharedUndoManager();
    Ref<TQMTask> action = TQMTask::createInboxInEditingContext(context());
    action->setName(NS("Buy stamps"));
    // A group nested in the event's own group. Closing it leaves the outer one open, so a save
    // hooked to the wrong level would show in the count taken before endEvent.
    undo->beginUndoGrouping();
    action->setFlagged(NSNumber::numberWithBool(true));
    undo->endUndoGrouping();
    EXPECT_EQ(zipNames(packagePath).size(), before) << "an inner group saves nothing";
    // The pass closes the outermost group, and that is the moment the pending changes are saved.
    endEvent();
    EXPECT_EQ(zipNames(packagePath).size(), before + 1);
    EXPECT_FALSE(context()->hasChanges());

    // Undoing changes objects too, so the end of this event has something to save, and the undone
    // state reaches the log as a further zip and not by removing the earlier one.
    controller->undo(nullptr);
    endEvent();
    EXPECT_EQ(zipNames(packagePath).size(), before + 2) << "the undo is a transaction of its own";
    EXPECT_FALSE(context()->hasChanges());
    EXPECT_TRUE(controller->canPerformAction_withSender("redo:", nullptr));
    EXPECT_TRUE(controller->canPerformAction_withSender("copy:", nullptr));
}

// Plays the worker without a thread, by leaving the lock's condition at 1 while the main thread
// edits. This keeps the moment of the deferred save under the test's control.
TEST_F(AppControllerDataStoreTest, ChangesWhileAWorkerOwnsTheDatabaseGoWithTheNextSave) {
    controller->createLocalDataStore();
    waitForOpen();
    size_t before = zipNames(packagePath).size();

    ConditionLock* lock = controller->backgroundOperationLock();
    // Waits for the idle state and then releases the lock as busy. The lock itself is free
    // afterwards; only its condition says that a worker owns the database, so the main thread can
    // look at it without blocking.
    lock->lockWhenCondition(0);
    lock->unlockWithCondition(1);
    TQMTask::createInboxInEditingContext(context())->setName(NS("Deferred"));
    endEvent();
    // The answer is true although no zip was written: the change stays in the context and is not
    // lost, so the caller has no error to show.
    EXPECT_TRUE(controller->saveTransactionIfNeeded(nullptr)) << "a deferred save is no failure";
    EXPECT_EQ(zipNames(packagePath).size(), before);
    EXPECT_EQ(controller->_badgeCount(), 0) << "no count while a worker owns the database";
    // A plain lock() takes the lock whatever its condition. lockWhenCondition(0) would wait for
    // ever here, as nothing else sets the condition back to 0.
    lock->lock();
    lock->unlockWithCondition(0);

    TQMTask::createInboxInEditingContext(context())->setName(NS("Next"));
    endEvent();
    // One zip more and not two: the change held back earlier and this one go out together, and
    // hasChanges confirms that neither is left behind.
    EXPECT_EQ(zipNames(packagePath).size(), before + 1);
    EXPECT_FALSE(context()->hasChanges());
}

TEST_F(AppControllerDataStoreTest, UnattachablePackageIsMovedAsideAndANewOneMade) {
    fs::create_directories(packagePath);
    // The name is that of a proper root transaction while the content is not a zip, so the package
    // is recognised as one and fails only when its content is read.
    std::ofstream(packagePath + "/00000000000000=ROOT+a1.zip") << "not a zip at all";
    controller->_backgroundCreateDataStoreFromPath(AppController::localDataStorePath());
    waitForOpen();

    std::vector<std::string> aside = asidePackages();
    ASSERT_EQ(aside.size(), 1u);
    // Fixes the length of the suffix, eleven characters after the prefix, and leaves its value
    // open.
    EXPECT_EQ(aside[0].size(), std::string("Vornix.vornx-aside-").size() + 11) << aside[0];
    // The unreadable file must have moved along with the folder: moving aside keeps the user's
    // data and does not discard it.
    EXPECT_TRUE(fs::exists(fs::path(packagePath).parent_path() / aside[0] / "00000000000000=ROOT+a1.zip"));
    EXPECT_EQ(namesOf(TQMFolderEntityName), (std::vector<std::string>{"Home", "Work"}));

    // The user is told where the package went.
    endEvent();
    UIAlertView* shown = vorn_test::shownAlert();
    ASSERT_TRUE(shown);
    EXPECT_EQ(stringOf(shown->title()), "Your database could not be read.");
    // The message has to hold the full path, as the user needs it to find the package again.
    EXPECT_NE(stringOf(shown->message()).find((fs::path(packagePath).parent_path() / aside[0]).string()),
              std::string::npos)
        << stringOf(shown->message());
    // Dismissed so that it is not still on screen when a later test asks for the shown alert.
    shown->dismissWithClickedButtonIndex_animated(0, false);
}

// Makes a package unreadable to this thread: its folder loses every permission and, for root,
// whom permissions do not stop, the thread's file system identity becomes an ordinary user's.
class UnreadablePackage {
public:
    // The permissions are taken away before the identity changes: an ordinary user who does not
    // own the folder could not change its mode. setfsuid affects the calling thread alone, so the
    // code under test must run on the thread that made this object, and the object must be
    // destroyed there too.
    explicit UnreadablePackage(fs::path folder) : _folder(std::move(folder)), _root(geteuid() == 0) {
        fs::permissions(_folder, fs::perms::none);
        if (_root)
            setfsuid(65534);
    }
    // Undoes the constructor in reverse. The identity comes back first, because without it the
    // thread may not be allowed to give the folder its permissions again.
    ~UnreadablePackage() {
        if (_root)
            setfsuid(0);
        // The folder ends with the owner's permissions and no others, whatever mode it had before.
        fs::permissions(_folder, fs::perms::owner_all);
    }

private:
    fs::path _folder;
    bool _root;
};

// A full disk, a permission or a read-only caches folder stops the open with an alert that names
// the cause; the package stays where it is, whole, and opens once the cause is gone.
TEST_F(AppControllerDataStoreTest, ConditionsOfTheMachineStopTheOpenAndLeaveThePackage) {
    fs::path caches = fs::path(packagePath).parent_path().parent_path() / "Library" / "Caches";
    // Each case names the obstacle, sets it up and gives a fragment that the alert's message must
    // contain.
    struct Case {
        const char* cause;
        // Returns an owner whose destruction lifts the condition. A shared_ptr<void> remembers how
        // to destroy what it was made from, so one type can hold a mounted folder or an unreadable
        // package alike.
        std::function<std::shared_ptr<void>()> impose;
        const char* words;
    } cases[] = {
        {"full disk while the cache is rebuilt",
         [&] { return std::make_shared<vorn_test::MountedFolder>(caches.string(), vorn_test::MountedFolder::Condition::full); },
         "The disk is full."},
        {"read-only caches folder",
         [&] {
             return std::make_shared<vorn_test::MountedFolder>(caches.string(),
                                                               vorn_test::MountedFolder::Condition::readOnly);
         },
         "can only be read"},
        {"unreadable package", [&] { return std::make_shared<UnreadablePackage>(packagePath); }, "is not allowed to use"},
    };
    controller->createLocalDataStore();
    waitForOpen();
    std::vector<std::string> zips = zipNames(packagePath);
    // Closed so that the cases below start with no store open and each has to attach the package
    // afresh.
    controller->_closeDataStore();
    for (const Case& test : cases) {
        SCOPED_TRACE(test.cause);
        // The cache goes, so that opening must rebuild it.
        removeCaches();
        {
            // The inner scope lifts the condition as soon as the open has returned. The checks
            // after it list the package's zips, which would fail while the package is still
            // unreadable.
            std::shared_ptr<void> condition;
            try {
                condition = test.impose();
            } catch (const vorn_test::MountNotPermitted& refused) {
                // Mounting needs rights that the machine may not give. The skip ends the whole
                // test, including the cases not yet run.
                GTEST_SKIP() << refused.what();
            }
            // Called directly on this thread instead of through a worker: the changed identity of
            // the unreadable case holds for this thread only, and the open is over when the call
            // returns.
            controller->_openOrCreateDataStoreAtPath(AppController::localDataStorePath());
        }
        endEvent();
        EXPECT_FALSE(controller->dataStore());
        // A failed open has to give the lock back as idle, or later opens and the wait in TearDown
        // would find a worker that does not exist.
        EXPECT_EQ(controller->backgroundOperationLock()->condition(), 0);
        EXPECT_EQ(zipNames(packagePath), zips) << "the package stays where it is, as it was";
        // Nothing is wrong with the package itself, so it must not be treated as an unattachable
        // one and replaced by a new one.
        EXPECT_EQ(asidePackages(), std::vector<std::string>{});
        UIAlertView* shown = vorn_test::shownAlert();
        ASSERT_TRUE(shown);
        EXPECT_EQ(stringOf(shown->title()), "Unable to open the database.");
        EXPECT_NE(stringOf(shown->message()).find(test.words), std::string::npos) << stringOf(shown->message());
        shown->dismissWithClickedButtonIndex_animated(0, false);
    }
    // With the conditions gone the same package opens, and its folders show that the failed
    // attempts cost no data.
    controller->_backgroundCreateDataStoreFromPath(AppController::localDataStorePath());
    waitForOpen();
    EXPECT_EQ(namesOf(TQMFolderEntityName), (std::vector<std::string>{"Home", "Work"}));
}

// A store that cannot be made (here for want of the model among the resources; the model is
// loaded once per process, so this is watched in a fresh child process running this test alone)
// leaves nothing open and tells the user why.
TEST_F(AppControllerDataStoreTest, AStoreThatCannotBeMadeIsReported) {
    // This style runs the test binary again for the child. The fast style would fork this process,
    // with whatever an earlier test had already loaded.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child exits with 0 only if the alert has the expected title and no store is open. The
    // last argument is matched against the child's standard error, so the reason must be written
    // there as well as shown.
    EXPECT_EXIT(
        {
            vorn_test::TemporaryFolder empty;
            NSBundle::setMainBundle(NSBundle::bundleWithPath(NSString::stringWithUTF8String(empty.root())));
            controller->_backgroundCreateDataStoreFromPath(AppController::localDataStorePath());
            UIAlertView* shown = nullptr;
            runUntil(
                [&] {
                    // There may be no alert window until something is shown, so a missing one
                    // counts as having no subviews and the wait goes on.
                    UIWindow* alerts = vorn_uikit::AlertPresenter::shared().window();
                    Ref<NSArray> views = alerts ? alerts->subviews() : NSArray::array();
                    for (const id& view : *views)
                        if (auto* alert = cast<UIAlertView>(view.get()))
                            shown = alert;
                    return shown != nullptr;
                },
                "the alert");
            const bool reported = shown && shown->title()->hasPrefix(NS("Unable to create the data store"));
            std::exit(reported && !controller->dataStore() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "Unable to create the data store");
}

// The package can neither be attached nor moved out of the way. The open must then give up, since
// making a new package at this path would destroy what is there.
TEST_F(AppControllerDataStoreTest, PackageThatCannotBeMovedAsideIsLeftInPlace) {
    fs::create_directories(packagePath);
    std::ofstream(packagePath + "/00000000000000=ROOT+a1.zip") << "not a zip at all";
    {
        // Renaming an entry needs write permission on the folder that holds it, so freezing the
        // parent stops the move. The scope thaws it again before the checks and before TearDown
        // deletes the package.
        vorn_test::FrozenFolder frozen(fs::path(packagePath).parent_path());
        controller->_openOrCreateDataStoreAtPath(AppController::localDataStorePath());
    }
    endEvent();
    EXPECT_FALSE(controller->dataStore());
    EXPECT_FALSE(controller->_mainThreadCanUseDatabase());
    EXPECT_EQ(controller->backgroundOperationLock()->condition(), 0);
    EXPECT_TRUE(fs::exists(packagePath + "/00000000000000=ROOT+a1.zip")) << "the user's only copy stays";

    // The attach error is shown.
    UIWindow* alerts = vorn_uikit::AlertPresenter::shared().window();
    ASSERT_TRUE(alerts);
    Ref<NSArray> views = alerts->subviews();
    UIAlertView* shown = nullptr;
    // Goes through the window's subviews and keeps the last alert it finds.
    for (const auto& view : *views)
        if (auto* alert = cast<UIAlertView>(view.get()))
            shown = alert;
    ASSERT_TRUE(shown);
    // The title is that of the attach failure, and not the "could not be read" one, which goes
    // with a package that was moved aside.
    EXPECT_EQ(shown->title()->UTF8String(), "Unable to open zip archive.");
    shown->dismissWithClickedButtonIndex_animated(0, false);
}

// A first creation cut short leaves its mark beside the package: the next launch finishes it,
// whatever step it stopped at, and fills it from the default document once.
TEST_F(AppControllerDataStoreTest, AnUnfinishedNewPackageIsFinishedAtTheNextLaunch) {
    std::string marker = packagePath + ".unfinished";
    // Each case builds on disk what an interrupted creation leaves at one step, and lists the
    // folders expected once the creation has been finished.
    struct Case {
        const char* stoppedAt;
        std::function<void()> leave;
        std::vector<std::string> folders;
    } cases[] = {
        {"before the root was in place", [&] { fs::create_directories(packagePath); }, {"Home", "Work"}},
        {"after the empty root",
         [&] {
             fs::create_directories(packagePath);
             // The empty content makes a root that holds no objects, so the import of the default
             // document is still to be done.
             xml_test::writeTestTransaction(packagePath, "00000000000000=ROOT+r1.zip", "");
         },
         {"Home", "Work"}},
        {"after the default document was saved",
         [&] {
             fs::create_directories(packagePath);
             xml_test::writeTestTransaction(packagePath, "00000000000000=ROOT+r1.zip", "");
             // After the equals sign stand the transaction this one follows and its own: r1 is the
             // root above, r2 is this one. It takes the place of the saved import, with a folder
             // name the default document does not have; Home or Work in the result would betray a
             // second import.
             xml_test::writeTestTransaction(packagePath, "20200101000000=r1+r2.zip",
                                            "<folder id=\"f1\"><name>Kept</name></folder>");
         },
         {"Kept"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.stoppedAt);
        removePackage();
        fs::create_directories(fs::path(packagePath).parent_path());
        // Creates an empty file, closed again at the end of the statement. That it exists is what
        // marks the creation as unfinished.
        std::ofstream(marker).flush();
        test.leave();
        // The first round finishes the package; the second opens it as an ordinary one with the
        // mark gone. Both must list the same folders, so an import repeated at the second launch
        // would show.
        for (int launch = 0; launch < 2; ++launch) {
            controller->_openOrCreateDataStoreAtPath(AppController::localDataStorePath());
            endEvent();
            ASSERT_TRUE(controller->dataStore());
            EXPECT_EQ(namesOf(TQMFolderEntityName), test.folders) << "launch " << launch;
            EXPECT_FALSE(fs::exists(marker));
            EXPECT_EQ(asidePackages(), std::vector<std::string>{});
            EXPECT_FALSE(vorn_test::shownAlert(true));
            // The store must be closed before the next round opens the path again and before the
            // next case deletes the files.
            controller->_closeDataStore();
        }
    }
}

// The first run on a full disk opens nothing and says why; the mark of the unfinished package
// and its folder go with it.
TEST_F(AppControllerDataStoreTest, FirstRunOnAFullDiskSaysSo) {
    fs::path documents = fs::path(packagePath).parent_path();
    // The folder is the mount point, so it has to exist before anything can be mounted on it.
    fs::create_directories(documents);
    {
        // Declared outside the try block so that the mount lasts until the end of the enclosing
        // scope.
        std::unique_ptr<vorn_test::MountedFolder> full;
        try {
            full = std::make_unique<vorn_test::MountedFolder>(documents.string(), vorn_test::MountedFolder::Condition::full);
        } catch (const vorn_test::MountNotPermitted& refused) {
            GTEST_SKIP() << refused.what();
        }
        controller->_openOrCreateDataStoreAtPath(AppController::localDataStorePath());
        endEvent();
        EXPECT_FALSE(controller->dataStore());
        // Checked while the full disk is still mounted. Once it is gone the same path leads to the
        // folder beneath, where nothing was written, and the check would prove nothing.
        EXPECT_FALSE(fs::exists(packagePath));
        EXPECT_FALSE(fs::exists(packagePath + ".unfinished"));
    }
    EXPECT_EQ(controller->backgroundOperationLock()->condition(), 0);
    UIAlertView* shown = vorn_test::shownAlert();
    ASSERT_TRUE(shown);
    EXPECT_EQ(stringOf(shown->title()), "Unable to create the database.");
    EXPECT_NE(stringOf(shown->message()).find("The disk is full."), std::string::npos) << stringOf(shown->message());
    shown->dismissWithClickedButtonIndex_animated(0, false);
}

// A save that the full disk of the cache stops says so in words, not in the database's, and
// leaves the lists as they were.
TEST_F(AppControllerDataStoreTest, ASaveStoppedByAFullDiskSaysSo) {
    fs::path caches = fs::path(packagePath).parent_path().parent_path() / "Library" / "Caches";
    fs::create_directories(caches);
    std::unique_ptr<vorn_test::MountedFolder> disk;
    try {
        // Mounted before the store is made, so that the cache is created on this disk. It starts
        // with room enough for the creation to succeed, and is filled only afterwards.
        disk = std::make_unique<vorn_test::MountedFolder>(caches.string(), vorn_test::MountedFolder::Condition::small);
    } catch (const vorn_test::MountNotPermitted& refused) {
        GTEST_SKIP() << refused.what();
    }
    controller->createLocalDataStore();
    waitForOpen();
    std::vector<std::string> tasks = namesOf(TQMTaskEntityName);
    disk->fill();
    TQMTask::createInboxInEditingContext(context())->setName(NS("No room"));
    EXPECT_FALSE(controller->saveTransactionIfNeeded());
    // The failed edit must be gone from the context as well: the fetch gives the same tasks as
    // before it.
    EXPECT_EQ(namesOf(TQMTaskEntityName), tasks);
    UIAlertView* shown = vorn_test::shownAlert();
    ASSERT_TRUE(shown);
    EXPECT_EQ(stringOf(shown->title()), "Unable to save your change.");
    EXPECT_NE(stringOf(shown->message()).find("The disk is full."), std::string::npos) << stringOf(shown->message());
    shown->dismissWithClickedButtonIndex_animated(0, false);
    // Closed here and not left to TearDown, because the disk that holds the open cache is
    // unmounted when this function ends, which is earlier.
    controller->_closeDataStore();
}

// A log with a file missing from its middle: the user is told, and nothing is saved after what
// can be read until the user chooses to go on without the rest.
TEST_F(AppControllerDataStoreTest, APartialLogIsToldAndNothingIsSavedUntilTheUserChooses) {
    fs::create_directories(packagePath);
    // The log starts with a1, and the next file follows a2. No file brings a2, so the chain from
    // the root ends after a1 and the second file cannot be applied.
    xml_test::writeTestTransaction(packagePath, "00000000000000=ROOT+a1.zip", "<folder id=\"f1\"><name>Before</name></folder>");
    xml_test::writeTestTransaction(packagePath, "20200101000002=a2+a3.zip", "<folder id=\"f3\"><name>After</name></folder>");
    controller->_openOrCreateDataStoreAtPath(AppController::localDataStorePath());
    endEvent();
    ASSERT_TRUE(controller->_mainThreadCanUseDatabase());
    // What lies before the gap is usable at once; After, which lies behind it, is not listed.
    EXPECT_EQ(namesOf(TQMFolderEntityName), std::vector<std::string>{"Before"});
    UIAlertView* shown = vorn_test::shownAlert();
    ASSERT_TRUE(shown);
    EXPECT_EQ(stringOf(shown->title()), "Some of your database cannot be read.");
    // The package holds two files: one is read, the other is the one counted here.
    EXPECT_NE(stringOf(shown->message()).find("(1 of the database's files cannot be read)"), std::string::npos)
        << stringOf(shown->message());

    std::vector<std::string> zips = zipNames(packagePath);
    TQMTask::createInboxInEditingContext(context())->setName(NS("Too early"));
    Ref<NSError> error;
    // Refused, unlike the save deferred for a worker, which answers true: here the user has to
    // decide before anything is added to the log.
    EXPECT_FALSE(controller->saveTransactionIfNeeded(&error));
    EXPECT_EQ(zipNames(packagePath), zips);

    // Answers the alert by calling its delegate directly, with button 1 as the choice to go on
    // without the rest. Saving is allowed from then on.
    shown->delegate()->alertView_clickedButtonAtIndex(shown, 1);
    shown->dismissWithClickedButtonIndex_animated(1, false);
    TQMTask::createInboxInEditingContext(context())->setName(NS("After choosing"));
    EXPECT_TRUE(controller->saveTransactionIfNeeded(&error)) << stringOf(error);
    // Exactly one zip is added by the save after the choice; the refused one added none.
    EXPECT_EQ(zipNames(packagePath).size(), zips.size() + 1);
}

TEST_F(AppControllerDataStoreTest, BadgeCountsEachActionOnceOverTheChosenFetches) {
    controller->createLocalDataStore();
    waitForOpen();
    Ref<TQMTask> overdueAndFlagged = TQMTask::createInboxInEditingContext(context());
    overdueAndFlagged->setName(NS("Overdue and flagged"));
    // Three days in the past, so this action is overdue. As it is flagged too, it belongs to two
    // of the counted sets.
    overdueAndFlagged->setDateDue(NSDate::dateWithTimeIntervalSinceNow(-86400 * 3));
    overdueAndFlagged->setFlagged(NSNumber::numberWithBool(true));
    Ref<TQMTask> flagged = TQMTask::createInboxInEditingContext(context());
    flagged->setName(NS("Flagged"));
    flagged->setFlagged(NSNumber::numberWithBool(true));
    endEvent();

    struct Case {
        bool overdue, dueSoon, flagged;
        NSInteger badge;
    };
    // Overdue alone finds the first action, flagged alone finds both. With everything on the badge
    // is 2 and not 1 + 2 = 3, because the first action is counted once.
    for (const Case& c : {Case{false, false, false, 0}, Case{true, false, false, 1}, Case{false, false, true, 2},
                          Case{true, true, true, 2}}) {
        NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
        defaults->setBool_forKey(c.overdue, NS("BadgeCountsOverdueActions"));
        defaults->setBool_forKey(c.dueSoon, NS("BadgeCountsDueSoonActions"));
        defaults->setBool_forKey(c.flagged, NS("BadgeCountsFlaggedActions"));
        controller->_updateAppBadgeCount();
        EXPECT_EQ(application->applicationIconBadgeNumber(), c.badge)
            << c.overdue << c.dueSoon << c.flagged;
    }
}

TEST_F(AppControllerDataStoreTest, CompactionKeepsTheDataAndPostsItsEnd) {
    controller->createLocalDataStore();
    waitForOpen();
    TQMTask::createInboxInEditingContext(context())->setName(NS("Kept"));
    endEvent();
    // Root, import and this edit. With fewer zips, the drop to a single one further down would say
    // less.
    ASSERT_GE(zipNames(packagePath).size(), 3u);

    int posted = 0;
    Ref<NSObject> observer = make<NSObject>();
    // Passing the controller as the object limits the observer to this controller's notifications.
    // The block refers to a local variable, so the observer is removed before the test ends.
    NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
        observer, [&](NSNotification*) { ++posted; }, AppControllerDidCompactNotification, controller);
    controller->compactDatabase();
    runUntil([&] { return posted == 1; }, "the compaction's end");
    NSNotificationCenter::defaultCenter()->removeObserver(observer);
    // The notification may come before the worker has given the lock back, so the store is
    // examined only after the lock is idle.
    waitForWorkers();
    EXPECT_EQ(zipNames(packagePath).size(), 1u);
    EXPECT_EQ(controller->dataStore()->transactionCountDuringAttach(), 1u) << "the open store took the new root";

    // Opening the package again shows that the single new root carries the data, and not merely
    // the context that was still in memory.
    controller->_closeDataStore();
    controller->_backgroundCreateDataStoreFromPath(AppController::localDataStorePath());
    waitForOpen();
    std::vector<std::string> inbox = namesOf(TQMTaskEntityName);
    EXPECT_NE(std::find(inbox.begin(), inbox.end(), "Kept"), inbox.end());
}

// The open compacts a log longer than the launch threshold before the store is the open one: the
// store must still take the new root, or its count stays high (compacting again at every
// resign-active) and its cache names zips that are gone.
TEST_F(AppControllerDataStoreTest, CompactingAtLaunchLeavesTheOpenStoreOnTheNewRoot) {
    controller->createLocalDataStore();
    waitForOpen();
    for (const char* name : {"First", "Second"}) {
        TQMTask::createInboxInEditingContext(context())->setName(NSString::stringWithUTF8String(name));
        endEvent();
    }
    ASSERT_GE(zipNames(packagePath).size(), 3u);
    controller->_closeDataStore();

    TQPreference* threshold = TQPreference::preferenceForKey(AppControllerAutocompactAtLaunchKey);
    // The log has at least three transactions, so a threshold of 1 is sure to make the next open
    // compact it.
    threshold->setIntegerValue(1);
    controller->_backgroundCreateDataStoreFromPath(AppController::localDataStorePath());
    waitForOpen();
    // Put back at once, so that the second open below does not compact as well and other tests
    // find the default.
    threshold->restoreDefaultValue();
    EXPECT_EQ(zipNames(packagePath).size(), 1u);
    EXPECT_EQ(controller->dataStore()->transactionCountDuringAttach(), 1u);

    // Written on top of the new root. If the open store still followed a transaction that
    // compaction had removed, this edit would not connect to the log and would be missing after
    // the reopening.
    TQMTask::createInboxInEditingContext(context())->setName(NS("Third"));
    endEvent();
    controller->_closeDataStore();
    controller->_backgroundCreateDataStoreFromPath(AppController::localDataStorePath());
    waitForOpen();
    std::vector<std::string> tasks = namesOf(TQMTaskEntityName);
    for (const char* name : {"First", "Second", "Third"})
        EXPECT_NE(std::find(tasks.begin(), tasks.end(), name), tasks.end()) << name;
}

// The threshold itself does not compact, one above it does. With a count of 2 the thresholds are
// 2, 1 and 1: no because 2 is not above 2, no because sync is on, and yes.
TEST_F(AppControllerDataStoreTest, ResigningActiveCompactsOnlyWithoutSyncAndAboveTheIdleThreshold) {
    controller->createLocalDataStore();
    waitForOpen();
    NSInteger count = static_cast<NSInteger>(controller->dataStore()->transactionCountDuringAttach());
    TQPreference* threshold = TQPreference::preferenceForKey(AppControllerAutocompactWhenIdleKey);
    fs::path syncFolder = fs::path(packagePath).parent_path() / "SyncFolder";
    fs::create_directories(syncFolder);
    struct Case {
        bool syncOn;
        NSInteger threshold;
        bool compacts;
    };
    // The compacting case comes last because it shortens the log, after which count would no
    // longer describe the store. It also leaves sync switched off.
    for (const Case& c : {Case{false, count, false}, Case{true, count - 1, false}, Case{false, count - 1, true}}) {
        // A null URL turns sync off; the folder's URL turns it on.
        ASSERT_TRUE(XMLSyncManager::setSyncURI_error(
            c.syncOn ? NSURL::fileURLWithPath_isDirectory(NSString::stringWithUTF8String(syncFolder.string()), true).get()
                     : nullptr,
            nullptr));
        threshold->setIntegerValue(c.threshold);
        controller->applicationWillResignActive(application);
        // Looked at right after the call, before the loop runs, so a compaction must have
        // registered its worker by the time the call returns.
        EXPECT_EQ(controller->hasRunningWorkers(), c.compacts) << c.syncOn << " " << c.threshold - count;
        waitForWorkers();
        // An idle lock does not yet mean that the worker is no longer counted as running. Both are
        // waited for, so that the next case starts with neither.
        runUntil([&] { return !controller->hasRunningWorkers(); }, "the compaction");
        waitForWorkers();
    }
    threshold->restoreDefaultValue();
}

// A content screen that counts the reloads it is asked for and answers the automatic-change rule.
class CountingScreen : public UIViewController, public OutlineUpdating, public AutomaticChangesAnswering {
public:
    // Counts the request and does no more, so the number shows how often the controller asked.
    void updateOutlineWithAnimation(bool) override { ++updates; }
    bool shouldApplyAutomaticChanges() override { return allowsAutomaticChanges; }
    int updates = 0;
    bool allowsAutomaticChanges = true;
};

TEST_F(AppControllerDataStoreTest, SavesOfOnePassGiveOneReloadAndTheAutomaticChangeRuleAsksEveryone) {
    controller->createLocalDataStore();
    waitForOpen();
    Ref<CountingScreen> screen = make<CountingScreen>();
    controller->contentViewController()->setViewControllers(NSArray::arrayWithObject(screen.get()));
    endEvent();
    // Installing the screen may itself cause reloads. The counter starts from zero only after that
    // pass.
    screen->updates = 0;

    TQMTask::createInboxInEditingContext(context())->setName(NS("First"));
    EXPECT_TRUE(controller->saveTransactionIfNeeded(nullptr));
    TQMTask::createInboxInEditingContext(context())->setName(NS("Second"));
    EXPECT_TRUE(controller->saveTransactionIfNeeded(nullptr));
    // Two saves have succeeded in this pass and neither has reloaded the screen: the request is
    // put off until the loop runs, where the two become one.
    EXPECT_EQ(screen->updates, 0) << "the reload never runs inside a save";
    endEvent();
    // The second pass would bring out a second reload, had the two saves queued one each.
    endEvent();
    EXPECT_EQ(screen->updates, 1);

    EXPECT_TRUE(controller->shouldApplyAutomaticChanges());
    // One screen that says no is enough to stop automatic changes, even though nothing else
    // objects.
    screen->allowsAutomaticChanges = false;
    EXPECT_FALSE(controller->shouldApplyAutomaticChanges());
    screen->allowsAutomaticChanges = true;
    // The screen agrees again here, so the refusal can come from the keyboard alone.
    controller->setKeyboardVisible(true);
    EXPECT_FALSE(controller->shouldApplyAutomaticChanges()) << "the keyboard alone vetoes";
    controller->setKeyboardVisible(false);
}

// The package and its cache as Python's zipfile and sqlite3 read them.
class AppControllerDataStore_Integration : public AppControllerDataStoreTest {};

TEST_F(AppControllerDataStore_Integration, ZipsAndCacheAgreeOnWhatTheDefaultDocumentAndAnEditLeave) {
    controller->createLocalDataStore();
    waitForOpen();
    TQMTask::createInboxInEditingContext(context())->setName(NS("Water the plants"));
    endEvent();

    // The path of the cache the open store is really using, taken from its database and not put
    // together by the test.
    std::string cache = controller->dataStore()->database()->connectedURL()->path()->UTF8String();
    vorn_test::PackageReading package = vorn_test::readPackage(packagePath, cache);
    const std::string& output = package.output;
    // Root, import of the default document and the one edit.
    EXPECT_TRUE(package.has("zips 3")) << output;
    EXPECT_TRUE(package.has("roots 1")) << output;
    for (const char* line : {"folder|Home", "folder|Work", "context|Errands", "task|Water the plants",
                             "task|Tidy the garage", "task|Sort the shelves"})
        EXPECT_TRUE(package.has(line)) << line << "\n" << output;

    std::vector<std::string> zipTasks = package.after("task|"), cacheTasks = package.after("cache-task ");
    // Only the tasks from the zips are sorted. Those from the cache are compared as they come, so
    // the reader has to deliver them in the same order.
    std::sort(zipTasks.begin(), zipTasks.end());
    EXPECT_EQ(zipTasks, cacheTasks);
}

// A save that fails, whether the package went or its folder can only be read, shows its error and
// leaves the log, the cache and the lists as they were before the edit; the next save writes its
// own edit only, and the log and the cache still agree.
TEST_F(AppControllerDataStore_Integration, FailedSaveLeavesLogCacheAndListsAsTheyWere) {
    struct Case {
        const char* cause;
        // Calling fail breaks the package and returns a function that repairs it, so each case
        // keeps its own way back.
        std::function<std::function<void()>(const std::string& package)> fail;  // answers the undoing
        const char* reason;
    } cases[] = {
        {"package gone",
         [](const std::string& package) {
             fs::rename(package, package + "-away");
             return std::function<void()>([package] { fs::rename(package + "-away", package); });
         },
         "doesn't exist on disk"},
        {"package read-only",
         [](const std::string& package) {
             // Held by a shared_ptr because std::function needs a callable that can be copied. The
             // lambda is mutable since reset changes the captured pointer, and that thaws the
             // folder.
             auto frozen = std::make_shared<vorn_test::FrozenFolder>(package);
             return std::function<void()>([frozen]() mutable { frozen.reset(); });
         },
         "Error writing to"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.cause);
        controller->createLocalDataStore();
        waitForOpen();
        std::vector<std::string> zipsBefore = zipNames(packagePath);
        std::vector<std::string> tasksBefore = namesOf(TQMTaskEntityName);

        std::function<void()> undoFailure = test.fail(packagePath);
        TQMTask::createInboxInEditingContext(context())->setName(NS("Lost"));
        Ref<NSError> error;
        EXPECT_FALSE(controller->saveTransactionIfNeeded(&error));
        // The package must be back before the checks, which list its zips and would otherwise fail
        // for the wrong reason.
        undoFailure();
        EXPECT_NE(stringOf(error).find(test.reason), std::string::npos) << stringOf(error);
        // The failed edit is dropped and not kept for later. Were it still pending, the next save
        // would write it together with the new one.
        EXPECT_FALSE(context()->hasChanges()) << "the context matches the database again";
        EXPECT_EQ(zipNames(packagePath), zipsBefore);
        EXPECT_EQ(namesOf(TQMTaskEntityName), tasksBefore) << "the failed edit is not listed";

        TQMTask::createInboxInEditingContext(context())->setName(NS("Kept"));
        EXPECT_TRUE(controller->saveTransactionIfNeeded(&error)) << stringOf(error);
        std::string cache = controller->dataStore()->database()->connectedURL()->path()->UTF8String();
        vorn_test::PackageReading package = vorn_test::readPackage(packagePath, cache);
        // Only the second save counts: a package with 2 zips before the failure has 3 now.
        EXPECT_EQ(package.after("zips "), std::vector<std::string>{std::to_string(zipsBefore.size() + 1)});
        std::vector<std::string> zipTasks = package.after("task|"), cacheTasks = package.after("cache-task ");
        std::sort(zipTasks.begin(), zipTasks.end());
        EXPECT_EQ(zipTasks, cacheTasks) << package.output;
        EXPECT_NE(std::find(zipTasks.begin(), zipTasks.end(), "Kept"), zipTasks.end()) << package.output;
        // The lost edit must be absent from the log itself, not just from the lists. The check for
        // an empty name below catches a task that was written without the name it was given.
        EXPECT_EQ(std::find(zipTasks.begin(), zipTasks.end(), "Lost"), zipTasks.end()) << package.output;
        EXPECT_EQ(std::find(zipTasks.begin(), zipTasks.end(), ""), zipTasks.end()) << "no unnamed task\n"
                                                                                    << package.output;
        // The next case creates its package anew, so the store is closed first and then its files
        // are removed.
        controller->_closeDataStore();
        removePackage();
    }
}

// Input: the cache's path. Output: for each choice of the three badge preferences (overdue, due
// soon, flagged as 0 or 1), "OVERDUE DUESOON FLAGGED COUNT": the remaining actions (not completed,
// in the inbox or in an active project, not the own task of a project of single actions) that
// are overdue; due soon, not overdue and not waiting for their start; flagged in effect and not
// waiting for their start; each action counted once.
const char* const badgeModel = R"PY(
import sqlite3, sys

cache = sys.stdin.readline().strip()
db = sqlite3.connect("file:%s?mode=ro" % cache, uri=True)
db.row_factory = sqlite3.Row
roots = {r["task"] for r in db.execute("SELECT task FROM ProjectInfo")}
remaining = [t for t in db.execute("SELECT * FROM Task")
             if t["dateCompleted"] is None
             and (t["inInbox"] or t["effectiveContainingProjectInfoActive"])
             and not (t["persistentIdentifier"] in roots and t["containingProjectContainsSingletons"])]
overdue = {t["persistentIdentifier"] for t in remaining if t["isOverdue"]}
due_soon = {t["persistentIdentifier"] for t in remaining
            if t["isDueSoon"] and not t["isOverdue"] and not t["blockedByFutureStartDate"]}
flagged = {t["persistentIdentifier"] for t in remaining
           if t["effectiveFlagged"] and not t["blockedByFutureStartDate"]}
for choice in range(8):
    o, s, f = choice >> 2 & 1, choice >> 1 & 1, choice & 1
    counted = (overdue if o else set()) | (due_soon if s else set()) | (flagged if f else set())
    print(o, s, f, len(counted))
)PY";

// Saves actions that fall on either side of each counting rule, then compares the badge with the
// Python model for all eight preference choices.
TEST_F(AppControllerDataStore_Integration, TheBadgeAgreesWithAPythonCountOverTheCacheRows) {
    controller->createLocalDataStore();
    waitForOpen();
    const NSTimeInterval day = 86400;
    auto inbox = [&](const char* name) {
        Ref<TQMTask> task = TQMTask::createInboxInEditingContext(context());
        task->setName(NSString::stringWithUTF8String(name));
        return task;
    };
    // The null folder puts the project outside any folder. The status and the single-actions flag
    // are the two properties the counting rules look at.
    auto project = [&](const char* name, NSString* status, bool singletons) {
        Ref<TQMProjectInfo> made = TQMProjectInfo::addProjectAtEndOfFolder_editingContext(nullptr, context());
        made->task()->setName(NSString::stringWithUTF8String(name));
        made->setStatus(status);
        made->setContainsSingletonActions(NSNumber::numberWithBool(singletons));
        return made;
    };
    auto step = [&](TQMProjectInfo* project, const char* name) {
        Ref<TQMTask> task = TQMTask::createActionInParent_editingContext(project, context());
        task->becomeLastChildOf(project->task());
        task->setName(NSString::stringWithUTF8String(name));
        return task;
    };
    Ref<NSNumber> yes = NSNumber::numberWithBool(true);
    inbox("overdue inbox")->setDateDue(NSDate::dateWithTimeIntervalSinceNow(-3 * day));
    inbox("soon inbox")->setDateDue(NSDate::dateWithTimeIntervalSinceNow(3600));
    inbox("flagged inbox")->setFlagged(yes);
    Ref<TQMTask> later = inbox("flagged, starting later");
    later->setFlagged(yes);
    // The start in the future keeps this action out of the flagged count although its flag is set.
    later->setDateToStart(NSDate::dateWithTimeIntervalSinceNow(3 * day));
    later->setDateDue(NSDate::dateWithTimeIntervalSinceNow(3 * day + 3600));
    Ref<TQMTask> done = inbox("done, once overdue");
    done->setDateDue(NSDate::dateWithTimeIntervalSinceNow(-3 * day));
    // Its due date has passed, but a completed action is no longer a remaining one and must not
    // count.
    done->setDateCompleted(NSDate::date());
    Ref<TQMProjectInfo> active = project("Active", TQMStatusActive, false);
    Ref<TQMTask> both = step(active, "overdue and flagged");
    both->setDateDue(NSDate::dateWithTimeIntervalSinceNow(-2 * day));
    both->setFlagged(yes);
    step(active, "soon step")->setDateDue(NSDate::dateWithTimeIntervalSinceNow(7200));
    // Overdue and flagged like the step above, but in a project that is not active, so it belongs
    // to none of the counts.
    Ref<TQMProjectInfo> held = project("Held", TQMStatusInactive, false);
    Ref<TQMTask> heldStep = step(held, "held, overdue and flagged");
    heldStep->setDateDue(NSDate::dateWithTimeIntervalSinceNow(-2 * day));
    heldStep->setFlagged(yes);
    Ref<TQMProjectInfo> singles = project("Singles", TQMStatusActive, true);
    // The project's own task is overdue as well. Since the project holds single actions that task
    // is left out, and only the action created in it below counts.
    singles->task()->setDateDue(NSDate::dateWithTimeIntervalSinceNow(-day));
    step(singles, "single overdue")->setDateDue(NSDate::dateWithTimeIntervalSinceNow(-day));
    // The model reads the cache file and not the context, so the rows have to be saved before it
    // runs.
    endEvent();

    int status = -1;
    std::vector<std::string> python = vorn_test::runPython(
        badgeModel, {controller->dataStore()->database()->connectedURL()->path()->UTF8String()}, &status);
    ASSERT_EQ(status, 0) << "the badge model failed";
    std::vector<std::string> ours;
    NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
    // The bits are taken apart as in the model, so both lists have the same order. Choice 5 is 101
    // in binary: overdue on, due soon off, flagged on, giving a line that starts "1 0 1".
    for (int choice = 0; choice < 8; ++choice) {
        const bool overdue = choice >> 2 & 1, dueSoon = choice >> 1 & 1, flagged = choice & 1;
        defaults->setBool_forKey(overdue, NS("BadgeCountsOverdueActions"));
        defaults->setBool_forKey(dueSoon, NS("BadgeCountsDueSoonActions"));
        defaults->setBool_forKey(flagged, NS("BadgeCountsFlaggedActions"));
        controller->_updateAppBadgeCount();
        ours.push_back(std::to_string(overdue) + " " + std::to_string(dueSoon) + " " + std::to_string(flagged) + " " +
                       std::to_string(application->applicationIconBadgeNumber()));
    }
    EXPECT_EQ(ours, python);
    // Entry 4 is the choice of overdue alone. A count of 0 there would let both sides agree merely
    // because the rows held no flags.
    EXPECT_NE(python[4], "1 0 0 0") << "the saved rows carry the overdue flags";
}

}  // namespace
