/*
 * Shows bundled pages and web links in an in-app browser and captures reminders into the
 * application's editing context. A return to the foreground checks for reminders at once, and a
 * change in the event store does so after a delay; both ways meet in checkForReminders, which
 * starts a fetch under a background task. The importer reports back to this object, which has the
 * new actions incorporated and ends the task. A fetch that cannot use the database is remembered
 * and made up for later. The event store and the pending flag are shared by the process, so
 * _commonDealloc must run to release them.
 */
#include "app/Classes/AppController_Common.h"

#include <filesystem>

#include "app/Classes/AppController.h"
#include "app/Classes/AppPlatformGlue.h"
#include "app/Forecast/TQMCalDavToInbox.h"
#include "app/Forecast/TQMEventKitToInbox.h"
#include "app/Forecast/TQMRemindersImporter.h"
#include "app/Classes/SnippetExpansionController.h"
#include "app/Classes/WebViewController.h"
#include "foundation/Base/KZProgrammerErrors.h"
#include "foundation/Preferences/TQPreference.h"
#include "platform/EventKit/EKEventStore.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSObject+NSDelayedPerforming.h"
#include "platform/Foundation/NSObject+NSThreadPerformAdditions.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/Foundation/NSSet.h"
#include "platform/Foundation/NSThread.h"
#include "platform/Foundation/NSURL.h"
#include "platform/UIKit/UIViewController.h"
#include "sync/XMLData/XMLDataStore.h"

VORN_DEFINE_CLASS(AppController_Common, UIResponder)

namespace {

// These are read from the main bundle's information dictionary. Without the folder there is no
// help at all; the name only titles the browser, and the anchors map an anchor's name to a page.
inline constexpr NSString* HelpBookFolderKey = NS("YJIHelpBookFolder");
inline constexpr NSString* HelpBookNameKey = NS("YJIHelpBookName");
inline constexpr NSString* HelpBookAnchorsKey = NS("YJIHelpBookAnchors");
inline constexpr NSUInteger BrowserShowsDocumentOptions = 1;

// Links to these hosts are left to the system: the platform's map and store services, an
// outside map service and an outside video service.
bool isSystemHandledHost(NSString* host) {
    static constexpr const char* hosts[] = {
        "maps.platform.example", "maps.atlas.example",  "www.video.example",
        "video.example",         "store.platform.example", "apps.platform.example",
    };
    // The whole host is compared in lower case, so "Video.Example" matches but a subdomain that is
    // not in the list does not. A URL without a host becomes an empty name, which matches nothing.
    const std::string name = host ? host->lowercaseString()->UTF8String() : "";
    for (const char* candidate : hosts)
        if (name == candidate)
            return true;
    return false;
}

bool fileExists(NSString* path) {
    std::error_code ignored;
    // The overload with an error code keeps a missing or unreadable path from throwing; it just
    // counts as no file, as does a folder.
    return path && std::filesystem::is_regular_file(path->UTF8String(), ignored);
}

// The file of the bundle's resources, or null when there is none.
Ref<NSString> resourceFile(NSString* folder, NSString* name) {
    Ref<NSString> path = NSBundle::mainBundle()->bundlePath();
    if (folder)
        path = stringByAppendingPathComponent(path.get(), folder);
    path = stringByAppendingPathComponent(path.get(), name);
    return fileExists(path.get()) ? path : nullptr;
}

// The key doubles as the fallback value, so a missing translation shows the key's own text.
Ref<NSString> localized(NSString* key) { return NSBundle::mainBundle()->localizedStringForKey_value_table(key, key, nullptr); }

// Returned by reference so that eventStore can fill the pointer and _commonDealloc can clear it.
// It is a raw pointer, kept alive by one retain made by hand.
EKEventStore*& sharedEventStore() {
    static EKEventStore* store = nullptr;
    return store;
}

// Scheduling and cancelling both use this one selector; a cancel finds the pending check only when
// target, selector and argument agree.
const Selector& delayedReminderCheck() {
    static const Selector selector("checkForReminders", [](NSObject* target, NSObject*) {
        static_cast<AppController_Common*>(target)->checkForReminders();
    });
    return selector;
}

// Whether a delayed check is pending, per delegate (there is one).
bool& reminderCheckPending() {
    static bool pending = false;
    return pending;
}

}  // namespace

AppController_Common::AppController_Common() = default;
AppController_Common::~AppController_Common() = default;

// Null before there is an application and also when its delegate is of another class, so callers
// have to check.
AppController* AppController_Common::appController() {
    UIApplication* application = UIApplication::existingApplication();
    return application ? cast<AppController>(application->delegate()) : nullptr;
}

void AppController_Common::applicationWillEnterForeground(UIApplication*) {
    SnippetExpansionController::willEnterForeground();
    // Allows one more follow-up check for this stay in the foreground; the importer's callback
    // sets the flag again when it schedules one.
    _scheduledFollowupCalDAVCheck = false;
    checkForReminders();
}

void AppController_Common::applicationDidEnterBackground(UIApplication*) {
    // The cancelling is put off to the main run loop, so the block holds a reference that keeps
    // this object alive until then.
    Ref<AppController_Common> hold = this;
    NSRunLoop::mainRunLoop()->performBlock([hold] { hold->_invalidateRemindersCheck(); });
}

// The concrete delegate must override this: openURLInLocalWebBrowser_title_options ends here, and
// the base only raises.
void AppController_Common::presentModalViewController_animated(UIViewController*, bool) {
    KZRaiseAbstract(this, "presentModalViewController:animated:");
}

void AppController_Common::_incorporateReminders() { KZRaiseAbstract(this, "_incorporateReminders"); }

// The in-app browser.

bool AppController_Common::shouldOpenURLInLocalWebBrowser(NSURL* url) {
    // The preference and the delegate's own consent are both needed before the URL is looked at.
    // After that, files are accepted, web links are accepted unless the system handles their host,
    // and other schemes such as mailto are refused.
    if (!url || !TQPreference::preferenceForKey(NS("UseLocalWebBrowser"))->boolValue() || !canOpenLocalWebBrowser())
        return false;
    const std::string scheme = url->scheme() ? url->scheme()->lowercaseString()->UTF8String() : "";
    if (scheme == "file")
        return true;
    if (scheme != "http" && scheme != "https")
        return false;
    return !isSystemHandledHost(url->host());
}

void AppController_Common::openURLInLocalWebBrowser_title_options(NSURL* url, NSString* title, NSUInteger options) {
    // Announced before the browser exists, so the delegate can prepare for it; the title and URL
    // are set before presenting so that it does not appear empty.
    willOpenLocalWebBrowser();
    Ref<WebViewController> browser = make<WebViewController>(options);
    browser->setDocumentTitle(title);
    browser->setURL(url);
    presentModalViewController_animated(browser, true);
}

void AppController_Common::showReleaseNotes() {
    if (Ref<NSString> path = NSBundle::mainBundle()->pathForResource_ofType(NS("MessageOfTheDay"), NS("html")))
        openURLInLocalWebBrowser_title_options(NSURL::fileURLWithPath(path.get()).get(), localized(NS("Release Notes")).get(),
                                               BrowserShowsDocumentOptions);
}

// Tries three page names in the folder and then the same three under English.lproj, and the first
// file that exists wins. For a folder "Help" that is Help/index.html, Help/contents.html,
// Help/top.html, then English.lproj/Help/index.html and so on.
Ref<NSURL> AppController_Common::helpBookIndexURL() {
    auto* folder = cast<NSString>(NSBundle::mainBundle()->objectForInfoDictionaryKey(HelpBookFolderKey));
    if (!folder)
        return nullptr;
    for (NSString* page : {NS("index.html"), NS("contents.html"), NS("top.html")})
        if (Ref<NSString> path = resourceFile(folder, page))
            return NSURL::fileURLWithPath(path.get());
    Ref<NSString> english = stringByAppendingPathComponent(NS("English.lproj"), folder);
    for (NSString* page : {NS("index.html"), NS("contents.html"), NS("top.html")})
        if (Ref<NSString> path = resourceFile(english.get(), page))
            return NSURL::fileURLWithPath(path.get());
    return nullptr;
}

Ref<NSURL> AppController_Common::helpBookURLForAnchor(NSString* anchorName) {
    NSBundle* bundle = NSBundle::mainBundle();
    auto* anchors = cast<NSDictionary>(bundle->objectForInfoDictionaryKey(HelpBookAnchorsKey));
    auto* page = anchors && anchorName ? cast<NSString>(anchors->objectForKey(anchorName)) : nullptr;
    auto* folder = cast<NSString>(bundle->objectForInfoDictionaryKey(HelpBookFolderKey));
    if (!page || !folder)
        return nullptr;
    // The entry may be written with or without its extension: "sync" is looked for as "sync" and
    // then as "sync.html". An unknown anchor gives null and does not fall back to the index, so
    // showHelpBookAnchor opens nothing.
    Ref<NSString> path = resourceFile(folder, page);
    if (!path)
        path = resourceFile(folder, NSString::stringWithFormat(NS("%@.html"), page).get());
    return path ? NSURL::fileURLWithPath(path.get()) : nullptr;
}

void AppController_Common::showHelpBook() {
    if (Ref<NSURL> url = helpBookIndexURL())
        openURLInLocalWebBrowser_title_options(
            url.get(), cast<NSString>(NSBundle::mainBundle()->objectForInfoDictionaryKey(HelpBookNameKey)),
            BrowserShowsDocumentOptions);
}

void AppController_Common::showHelpBookAnchor(NSString* anchorName) {
    if (Ref<NSURL> url = helpBookURLForAnchor(anchorName))
        openURLInLocalWebBrowser_title_options(
            url.get(), cast<NSString>(NSBundle::mainBundle()->objectForInfoDictionaryKey(HelpBookNameKey)),
            BrowserShowsDocumentOptions);
}

bool AppController_Common::_isHelpBookURL(NSURL* url) {
    auto* folder = cast<NSString>(NSBundle::mainBundle()->objectForInfoDictionaryKey(HelpBookFolderKey));
    if (!url || !url->path() || !folder)
        return false;
    Ref<NSString> helpPath = stringByAppendingPathComponent(NSBundle::mainBundle()->bundlePath(), folder);
    return url->path()->hasPrefix(helpPath.get());
}

bool AppController_Common::_isReleaseNotesURL(NSURL* url) {
    Ref<NSString> path = NSBundle::mainBundle()->pathForResource_ofType(NS("MessageOfTheDay"), NS("html"));
    return url && path && url->isEqual(NSURL::fileURLWithPath(path.get()).get());
}

// Reminders capture.

EKEventStore* AppController_Common::eventStore() {
    if (!sharedEventStore()) {
        Ref<EKEventStore> store = make<EKEventStore>();
        // This retain belongs to the shared pointer and keeps the store alive when the local
        // reference ends; _commonDealloc releases it.
        store->retain();
        sharedEventStore() = store.get();
    }
    return sharedEventStore();
}

void AppController_Common::checkForReminders() {
    if (!_remindersImporter)
        _remindersImporter = TQMRemindersImporter::importerForCurrentDevice();
    // A check made now replaces the delayed one, which would otherwise follow and fetch again. It
    // also resets the pending flag when the delayed check itself is what called.
    _invalidateRemindersCheck();
    _checkForReminders();
}

void AppController_Common::_checkForReminders() {
    // Skips a check while a fetch is running, so two fetches never overlap from here. The importer
    // may be null, as there need not be one for the device.
    if (_remindersImporter && _remindersImporter->isCaptureEnabled() && _remindersImporter->canFetchReminders() &&
        !_remindersImporter->isFetchingReminders())
        _fetchReminders();
}

void AppController_Common::_fetchReminders() {
    if (!_remindersImporter || !_remindersImporter->canFetchReminders())
        return;
    // Captured actions go into the editing context: not while a worker writes it.
    if (!_mainThreadCanUseDatabase()) {
        // Remembers that a check is owed; _checkForRemindersHeldBack makes up for it once the main
        // thread may use the database.
        _remindersCheckHeldBack = true;
        return;
    }
    _remindersCheckHeldBack = false;
    // Ends a task left from an earlier fetch before its identifier is overwritten, since without
    // the identifier it could no longer be ended.
    _endFetchBackgroundTask();
    // The handler has its own reference to the importer, so it can still cancel the fetch after
    // _commonDealloc has dropped the member.
    Ref<TQMRemindersImporter> importer = _remindersImporter;
    _fetchRemindersTaskIdenfitier = UIApplication_BackgroundTasks::beginBackgroundTaskWithExpirationHandler(
        UIApplication::sharedApplication(), [importer] {
            importer->cancelFetchReminders();
            AppSharedExpirationHandler()();
        });
    AppController* application = appController();
    // The fetch reports to remindersImporter_didIncorporateTasks_withError, which ends the
    // background task begun above.
    _remindersImporter->fetchRemindersUsingEditingContext_delegate(application ? application->editingContext() : nullptr,
                                                                   this);
}

// For a worker that takes the database while a fetch is already running: the check is marked to be
// done again afterwards.
void AppController_Common::_holdRemindersCheckForWorker() {
    if (_remindersImporter && _remindersImporter->isFetchingReminders())
        _remindersCheckHeldBack = true;
}

void AppController_Common::_checkForRemindersHeldBack() {
    // The flag is not cleared here but in _fetchReminders, so a check that stops at one of its
    // conditions stays owed.
    if (_remindersCheckHeldBack && _mainThreadCanUseDatabase())
        _checkForReminders();
}

void AppController_Common::_endFetchBackgroundTask() {
    if (_fetchRemindersTaskIdenfitier == UIBackgroundTaskInvalid)
        return;
    UIApplication_BackgroundTasks::endBackgroundTask(UIApplication::sharedApplication(), _fetchRemindersTaskIdenfitier);
    // Resetting the identifier makes a second call harmless, which matters because both a new
    // fetch and the importer's callback call this.
    _fetchRemindersTaskIdenfitier = UIBackgroundTaskInvalid;
}

void AppController_Common::remindersImporter_didIncorporateTasks_withError(TQMRemindersImporter* importer, bool addedTasks,
                                                                         NSError* error) {
    if (addedTasks && !error) {
        // The flag is set first and stays set when automatic changes are not allowed just now, so
        // the new actions are not forgotten.
        _incorporateRemindersPending = true;
        if (shouldApplyAutomaticChanges())
            _incorporateReminders();
    }
    // Comes after incorporating, so that work is still covered by the background task, and runs on
    // failure too.
    _endFetchBackgroundTask();
    if (error)
        NSLog(NS("Error capturing Reminders: %@"), error);
    // Limits the follow-up to one for each return to the foreground. Without the flag each fetch
    // would schedule the next and the checks would never stop.
    if (importer && TQMCalDavToInbox::isEnabled() && !_scheduledFollowupCalDAVCheck) {
        _scheduleDelayedRemindersCheck();
        _scheduledFollowupCalDAVCheck = true;
    }
}

void AppController_Common::_scheduleDelayedRemindersCheck() {
    // A delayed perform belongs to the run loop of the thread that asks for it, so the request
    // moves to the main thread. It waits, so the check is scheduled when this returns.
    if (!NSThread::isMainThread()) {
        performSelectorOnMainThread_withObject_waitUntilDone(
            this, Selector("_scheduleDelayedRemindersCheck",
                           [](NSObject* target, NSObject*) {
                               static_cast<AppController_Common*>(target)->_scheduleDelayedRemindersCheck();
                           }),
            nullptr, true);
        return;
    }
    _invalidateRemindersCheck();
    if (!_remindersImporter)
        return;
    performSelector_withObject_afterDelay(this, delayedReminderCheck(), nullptr, _remindersImporter->preferredFetchDelay());
    reminderCheckPending() = true;
}

void AppController_Common::_invalidateRemindersCheck() {
    NSObject_NSDelayedPerforming::cancelPreviousPerformRequestsWithTarget_selector_object(this, delayedReminderCheck(),
                                                                                         nullptr);
    reminderCheckPending() = false;
}

// The flag also falls back to false once the delayed check runs, because checkForReminders begins
// by invalidating it.
bool AppController_Common::hasScheduledReminderCheck() const { return reminderCheckPending(); }

void AppController_Common::registerForEventStoreNotifications() {
    TQMRemindersImporter* importer = TQMRemindersImporter::importerForCurrentDevice();
    // The last condition keeps a repeated call from adding a second observer, which would handle
    // each change twice.
    if (!importer || !TQMEventKitToInbox::isEnabled() || _registeredForEventKitNotifications)
        return;
    NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
        this, [this](NSNotification* notification) { _handleEventStoreNotification(notification); },
        EKEventStoreChangedNotification, eventStore());
    _registeredForEventKitNotifications = true;
}

void AppController_Common::unregisterFromEventStoreNotifications() {
    if (!_registeredForEventKitNotifications)
        return;
    NSNotificationCenter::defaultCenter()->removeObserver_name_object(this, EKEventStoreChangedNotification, eventStore());
    _registeredForEventKitNotifications = false;
}

void AppController_Common::_handleEventStoreNotification(NSNotification* notification) {
    if (!NSThread::isMainThread()) {
        // The change may be announced on another thread. The block holds this object and the
        // notification until the main thread gets to them.
        Ref<AppController_Common> hold = this;
        Ref<NSNotification> held = notification;
        NSRunLoop::mainRunLoop()->performBlock([hold, held] { hold->_handleEventStoreNotification(held.get()); });
        return;
    }
    if (!_remindersImporter)
        _remindersImporter = TQMRemindersImporter::importerForCurrentDevice();
    if (!_remindersImporter || !TQMEventKitToInbox::isEnabled() || TQMCalDavToInbox::isEnabled())
        return;
    _invalidateRemindersCheck();
    if (EKEventStore::authorizationStatusForEntityType(EKEntityTypeReminder) != EKAuthorizationStatusAuthorized)
        return;
    // Each change cancels the check before it and starts the delay anew, so three changes in quick
    // succession lead to a single fetch after the last.
    performSelector_withObject_afterDelay(this, delayedReminderCheck(), nullptr, _remindersImporter->preferredFetchDelay());
    reminderCheckPending() = true;
}

void AppController_Common::_commonDealloc() {
    // Must come before the store is cleared: removing the observer asks eventStore for the store,
    // which would create a new one if the shared pointer were already null.
    unregisterFromEventStoreNotifications();
    _invalidateRemindersCheck();
    if (EKEventStore* store = sharedEventStore()) {
        sharedEventStore() = nullptr;
        store->release();
    }
    _remindersImporter = nullptr;
}
