/*
 * Captures to-dos from a CalDAV list into inbox tasks and deletes them from the server once the
 * tasks are saved. A fetch first logs in and picks the list, then starts itself again to read it;
 * the callbacks turn to-dos into tasks in the caller's editing context. Names and tags of saved
 * to-dos go to the user defaults before their deletion is sent, so a later fetch finishes an
 * interrupted deletion instead of capturing twice. Another default marks a fetch in progress;
 * finding it set when none is running means that one broke off, and the user is asked whether to
 * go on.
 */
#include "app/Forecast/TQMCalDavToInbox.h"

#include "app/Forecast/ForecastLocalizedString.h"
#include "app/Forecast/TQMEventKitToInbox.h"
#include "calendar/JKWCalObject.h"
#include "calendar/JKWDavCalendar.h"
#include "calendar/JKWDavPrincipal.h"
#include "foundation/Preferences/TQPreference.h"
#include "foundation/RegularExpressions/TQRegularExpression.h"
#include "foundation/RegularExpressions/TQRegularExpressionMatch.h"
#include "model/TQMContext.h"
#include "model/TQMEditingContext.h"
#include "model/TQMModelKeys.h"
#include "model/TQMOutsideText.h"
#include "model/TQMRepetitionRule.h"
#include "model/TQMTask.h"
#include "platform/Foundation/NSCalendar.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSUserDefaults.h"
#include "platform/UIKit/UIApplication+BackgroundTasks.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UIApplicationNotificationNames.h"
#include "platform/URLLoading/NSURLAuthenticationChallenge.h"
#include "sync/Credentials/SyncCredentials.h"

VORN_DEFINE_CLASS(TQMCalDavToInbox, TQMRemindersImporter)

namespace {

TQPreference* calDavEnabledPreference() {
    static TQPreference* const preference = TQPreference::preferenceForKey(NS("CalDavEnabled"));
    return preference;
}

TQPreference* calDavUsernamePreference() {
    static TQPreference* const preference = TQPreference::preferenceForKey(NS("CalDavUsername"));
    return preference;
}

// Allocated once and never freed, so no destructor runs at exit while something may still read it.
Ref<NSURL>& serverURLOverride() {
    static Ref<NSURL>* url = new Ref<NSURL>;
    return *url;
}

void debugLog(NSString* line) {
    if (TQMRemindersImporter::debugLogging())
        NSLogString(line);
}

NSUserDefaults* defaults() { return NSUserDefaults::standardUserDefaults(); }

// The to-dos captured earlier whose DELETE has not succeeded: resource name to entity tag.
Ref<NSMutableDictionary> pendingDeletions() {
    // Anything stored that is not a dictionary reads as no deletions. The caller gets its own
    // mutable copy, so a change counts only once storePendingDeletions() has written it.
    Ref<NSDictionary> stored = cast<NSDictionary>(defaults()->objectForKey(TQMCalDavPendingDeletionsDefault));
    return stored ? NSMutableDictionary::dictionaryWithDictionary(stored) : NSMutableDictionary::dictionary();
}

// An empty dictionary removes the key instead of being stored. Synchronizing at once matters
// because the entries must survive the app being ended right after.
void storePendingDeletions(NSDictionary* deletions) {
    if (deletions->count())
        defaults()->setObject_forKey(deletions, TQMCalDavPendingDeletionsDefault);
    else
        defaults()->removeObjectForKey(TQMCalDavPendingDeletionsDefault);
    defaults()->synchronize();
}

// Matches a quoted pair with a fraction in both numbers: "geo:37.33,-122.03" gives 37.33 as
// subexpression 0 and -122.03 as subexpression 1, while "geo:37,-122" does not match. If compiling
// fails the result stays null, and the caller then finds no place.
TQRegularExpression* structuredLocationExpression() {
    static TQRegularExpression* const expression = [] {
        Ref<TQRegularExpression> compiled =
            TQRegularExpression::initWithString(NS("\"\\s*geo\\s*:\\s*(-?\\d+\\.\\d+)\\s*,\\s*(-?\\d+\\.\\d+)\\s*\""));
        if (!compiled)
            NSLog(NS("regex failed to compile: %@"), NS("geo"));
        return compiled.leakRef();
    }();
    return expression;
}

// Both parts are compared exactly, and a line lacking a key or a value matches nothing.
bool isLine(JKWCalObject* object, NSString* key, NSString* value) {
    NSString* lineKey = object->key();
    NSString* lineValue = object->value();
    return lineKey && lineKey->isEqual(key) && lineValue && lineValue->isEqual(value);
}

// Null when the date is missing or the duration cannot be read, so the caller ends up with no date
// rather than a wrong one. Adding through the calendar lets a day keep its clock time over a
// daylight saving change, where adding 24 hours would shift it.
Ref<NSDate> dateByAddingDuration(NSDate* date, NSString* duration) {
    Ref<NSDateComponents> components = JKWCalObject::icalDurationAsDateComponents(duration);
    if (!date || !components)
        return nullptr;
    return NSCalendar::currentCalendar()->dateByAddingComponents_toDate_options(components, date, 0);
}

// Exact text only: "ARRIVE" gives 1, "DEPART" 2, and null or anything else 0.
NSInteger proximityOfText(NSString* text) {
    if (text && text->isEqual(NS("ARRIVE")))
        return 1;
    if (text && text->isEqual(NS("DEPART")))
        return 2;
    return 0;
}

}  // namespace

TQMCalDavToInbox::TQMCalDavToInbox() = default;

// Both registrations are undone and the connection is cut, so that neither a notification nor a
// late server answer reaches a destroyed importer.
TQMCalDavToInbox::~TQMCalDavToInbox() {
    stopObservingNotification(this);
    NSNotificationCenter::defaultCenter()->removeObserver(this);
    resetConnection();
}

TQMCalDavToInbox* TQMCalDavToInbox::sharedInstance() {
    static TQMCalDavToInbox* const shared = [] {
        Ref<TQMCalDavToInbox> importer = make<TQMCalDavToInbox>();
        startObservingNotification(importer);
        TQMCalDavToInbox* raw = importer.get();
        // The block captures a bare pointer, which stays valid because the shared importer is
        // leaked just below and so lives as long as the process.
        NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
            raw, [raw](NSNotification* notification) { raw->applicationDidEnterBackground(notification); },
            UIApplicationDidEnterBackgroundNotification, nullptr);
        return importer.leakRef();
    }();
    return shared;
}

NSString* TQMCalDavToInbox::iCloudCaldavHost() { return NS("caldav.vornix.invalid"); }

Ref<NSString> TQMCalDavToInbox::caldavURLString() {
    return NSString::stringWithFormat(NS("https://%@:443/"), iCloudCaldavHost());
}

// The override wins while it is set; setting it to null brings the standard address back. It is
// read when a principal is made, so a change takes effect with the next login.
Ref<NSURL> TQMCalDavToInbox::serverURL() {
    if (serverURLOverride())
        return serverURLOverride();
    return NSURL::URLWithString(caldavURLString());
}

void TQMCalDavToInbox::setServerURL(NSURL* url) { serverURLOverride() = url; }

// The key under which the password is kept. It is built from the fixed host even while the server
// URL is overridden, so reading, writing and deleting meet the same entry.
Ref<NSURLProtectionSpace> TQMCalDavToInbox::iCloudProtectionSpace() {
    return make<NSURLProtectionSpace>(iCloudCaldavHost(), 443, NS("https"), NS("caldav"), NSURLAuthenticationMethodDefault);
}

Ref<NSString> TQMCalDavToInbox::caldavUser() {
    Ref<NSString> user = calDavUsernamePreference()->stringValue();
    return user ? user : Ref<NSString>(NS(""));
}

// An existing connection was logged in under the old name; dropping it makes the next fetch log in
// again.
void TQMCalDavToInbox::setCalDavUser(NSString* user) {
    calDavUsernamePreference()->setObjectValue(user);
    sharedInstance()->resetConnection();
}

Ref<NSString> TQMCalDavToInbox::caldavPassword() {
    Ref<NSURLProtectionSpace> space = iCloudProtectionSpace();
    Ref<NSURLCredential> credential = ReadCredentialsForProtectionSpace(space, nullptr);
    Ref<NSString> user = caldavUser();
    // The stored credential must belong to the user name now in the preferences. After a change of
    // name alone the result is therefore empty, and one account's password is not sent with
    // another's name.
    if (!credential || !credential->user() || !credential->user()->isEqual(user) || !credential->password())
        return NS("");
    return credential->password();
}

// The password is filed under the current user name, so the name has to be set first. An empty
// name or password deletes the stored credential.
void TQMCalDavToInbox::setCalDavPassword(NSString* password) {
    Ref<NSURLProtectionSpace> space = iCloudProtectionSpace();
    Ref<NSString> user = caldavUser();
    if (user->length() == 0 || !password || password->length() == 0)
        (void)DeleteCredentialsForProtectionSpace(space, nullptr);
    else
        (void)WriteCredentialsForProtectionSpace(user, password, space, nullptr);
    sharedInstance()->resetConnection();
}

bool TQMCalDavToInbox::isAuthorizationError(NSError* error) {
    // 401 is the HTTP status for failed authentication; the domain is checked too, because the
    // same number in another domain means something else.
    return error && error->domain()->isEqual(NS("JKWDavConnection")) && error->code() == 401;
}

bool TQMCalDavToInbox::isEnabled() { return calDavEnabledPreference()->boolValue(); }

void TQMCalDavToInbox::setIsEnabled(bool enabled) { calDavEnabledPreference()->setBoolValue(enabled); }

// Drops the connection before the base class acts, so a fetch that follows logs in and looks for
// the list again.
void TQMCalDavToInbox::contextTriggerWasSet() {
    resetConnection();
    TQMRemindersImporter::contextTriggerWasSet();
}

// An unanswered Disable or Retry question blocks a fetch just as a running one does.
bool TQMCalDavToInbox::canFetchReminders() {
    return isEnabled() && !isFetchingReminders() && !_isWaitingForDisableRetryAlertResponse;
}

void TQMCalDavToInbox::setFetchingReminders(bool fetching) {
    // With no change of state the default is left alone, so calling this with false while idle
    // does not clear a mark left by a broken-off fetch. The places that need it cleared do so
    // themselves.
    if (fetching == isFetchingReminders())
        return;
    TQMRemindersImporter::setFetchingReminders(fetching);
    if (fetching)
        defaults()->setBool_forKey(true, TQMCalDavCaptureInProgressDefault);
    else
        defaults()->removeObjectForKey(TQMCalDavCaptureInProgressDefault);
    // Written out at once: the mark is only of use if it outlasts a process that ends in the
    // middle of a fetch.
    defaults()->synchronize();
}

// The unsaved tasks are deleted while the context is still held, and only then is it let go. While
// the alert is open the context is kept, because Retry hands it to the next fetch.
void TQMCalDavToInbox::cancelFetchReminders() {
    if (_calendar)
        _calendar->cancel();
    deleteCreatedTasks();
    resetConnection();
    if (!_isWaitingForDisableRetryAlertResponse)
        setEditingContext(nullptr);
    setFetchingReminders(false);
}

void TQMCalDavToInbox::resetConnection() {
    if (_principal)
        _principal->setDelegate(nullptr);
    if (_calendar) {
        // The delegate is cleared before cancelling, so the cancellation cannot call back into an
        // importer that is taking itself apart.
        _calendar->setDelegate(nullptr);
        _calendar->cancel();
    }
    _principal = nullptr;
    _calendar = nullptr;
}

// Takes up to two passes. Without a connection it only logs in, and the login's answer calls it
// again with the same context and delegate; with one it reads the list. It does nothing while the
// alert awaits an answer.
void TQMCalDavToInbox::fetchRemindersUsingEditingContext_delegate(TQMEditingContext* editingContext,
                                                                  TQMRemindersImporterDelegate* delegate) {
    if (_isWaitingForDisableRetryAlertResponse)
        return;
    if (!isFetchingReminders() && defaults()->boolForKey(TQMCalDavCaptureInProgressDefault)) {
        UIApplication* application = UIApplication::existingApplication();
        // Nobody could answer an alert in an inactive app, so the delegate is told of a
        // cancellation. The mark stays set, and the question comes up at the next fetch made while
        // the app is active.
        if (!application || application->applicationState() != UIApplicationStateActive) {
            if (delegate)
                delegate->remindersImporter_didIncorporateTasks_withError(this, false, cancellationError());
            return;
        }
        _disableRetryAlert = make<UIAlertView>(
            ForecastLocalizedString(NS("iCloud Reminders")),
            ForecastLocalizedString(NS("Vornix encountered a problem while capturing iCloud Reminders. Would you like "
                                       "to disable iCloud Capture, or try again?")),
            this, ForecastLocalizedString(NS("Disable")), nullptr);
        _disableRetryAlert->addButtonWithTitle(ForecastLocalizedString(NS("Retry")));
        // Cleared before the alert shows, so quitting with the question still open does not raise
        // it again at the next fetch.
        defaults()->removeObjectForKey(TQMCalDavCaptureInProgressDefault);
        defaults()->synchronize();
        // The context and delegate are kept here because the fetch has not begun; Retry passes
        // them on, and any other ending reports to the same delegate.
        setEditingContext(editingContext);
        _delegate = delegate;
        _isWaitingForDisableRetryAlertResponse = true;
        _disableRetryAlert->show();
        return;
    }
    if (!beginFetchForEditingContext_delegate(editingContext, delegate))
        return;
    setEditingContext(editingContext);
    if (_principal && _calendar) {
        // These four collect what the callbacks of one fetch find, so they start empty each time.
        // The calendar is cleared of changes and objects as well, since it may have served an
        // earlier fetch.
        _foundNames = NSMutableArray::array();
        _createdTasks = NSMutableArray::array();
        _capturedETags = NSMutableDictionary::dictionary();
        _owedDeletions = NSMutableArray::array();
        _calendar->resetChanges();
        _calendar->setObjects(NSArray::array());
        _calendar->fetchExternalChanges();
        return;
    }
    _principal = JKWDavPrincipal::initWithDelegate_username_andPassword_forServer(this, caldavUser(), caldavPassword(),
                                                                                  serverURL());
    _principal->login();
}

void TQMCalDavToInbox::calDavPrincipal_loggedInWithError(JKWDavPrincipal* principal, NSError* error) {
    // An answer from a principal that has since been dropped or replaced is ignored; otherwise a
    // cancelled login would start reading.
    if (principal != _principal)
        return;
    if (error) {
        debugLog(NS("DEBUG SIRI: Unable to authenticate with iCloud account credentials"));
        resetConnection();
        finishWithError(error);
        return;
    }
    JKWDavConnection* list = nullptr;
    // The order is the preference: with both lists present "Vornix" is taken. A "Vornix" calendar
    // that holds only events is passed over, and "Reminders" gets its turn.
    for (NSString* name : {NS("Vornix"), NS("Reminders")}) {
        JKWDavConnection* candidate = principal->caseInsensitiveCalendarNamed(name);
        if (candidate && candidate->canContainTodos()) {
            list = candidate;
            break;
        }
        if (candidate)
            debugLog(NSString::stringWithFormat(NS("DEBUG SIRI: Found calendar named %@ for events, rather than todos. Skipping."), name));
    }
    if (!list) {
        debugLog(NS("DEBUG SIRI: Couldn't locate Reminders or Vornix list for todos"));
        if (debugLogging()) {
            NSArray* calendars = principal->calendars();
            if (!calendars || calendars->count() == 0) {
                NSLog(NS("DEBUG SIRI: Didn't find any lists associated with iCloud account"));
            } else {
                Ref<NSMutableArray> names = NSMutableArray::array();
                for (const id& object : *calendars) {
                    auto* calendar = cast<JKWDavConnection>(object.get());
                    names->addObject(NSString::stringWithFormat(
                        NS("%@ (%@)"), calendar->name(),
                        calendar->canContainTodos() ? NS("contains todos") : NS("doesn't contain todos")));
                }
                NSLog(NS("DEBUG SIRI: Found lists named %@"), names->componentsJoinedByString(NS(", ")));
            }
        }
        // Dropping the login as well makes the next fetch ask for the lists anew, so a list
        // renamed in the meantime is found.
        resetConnection();
        finishWithError(NSError::errorWithDomain_code_userInfo(
            TQMCalDavToInboxErrorDomain, TQMCalDavToInboxErrorNoList,
            NSDictionary::dictionaryWithObject_forKey(
                ForecastLocalizedString(NS("Name your Reminders list \"Vornix\" or \"Reminders\" to capture.")),
                NSLocalizedDescriptionKey)));
        return;
    }
    _calendar = JKWDavCalendar::initWithDavConnection(list);
    _calendar->setGetToDos(true);
    _calendar->setDelegate(this);
    debugLog(NSString::stringWithFormat(NS("DEBUG SIRI: Found list named %@"), _calendar->calendarName()));
    TQMEditingContext* editingContext = _nonretainedEditingContext;
    TQMRemindersImporterDelegate* delegate = _delegate;
    // Ends the login pass and clears the in-progress default with it. The second pass would
    // otherwise look like a fetch already running, or like one that broke off.
    setFetchingReminders(false);
    fetchRemindersUsingEditingContext_delegate(editingContext, delegate);
}

Ref<NSString> TQMCalDavToInbox::synchingCalendar_uniqueNameForObject(JKWSynchingCalendar*, NSObject* object) {
    // The calendar's objects are the resource names themselves, as the callback below returns
    // them, so an object is its own unique name.
    return cast<NSString>(object);
}

// The name is returned whether or not a task was made. A to-do that gave no task is not entered in
// _foundNames, so it is not deleted and stays on the server.
Ref<NSObject> TQMCalDavToInbox::synchingCalendar_newObjectNamed_versionString_data(JKWSynchingCalendar*, NSString* name,
                                                                                   NSString* versionString,
                                                                                   JKWCalObject* data) {
    Ref<NSMutableDictionary> owed = pendingDeletions();
    NSObject* owedTag = owed->objectForKey(name);
    // An equal tag means the to-do is unchanged since its capture. With "a" owed under tag "1",
    // finding "1" again only repeats the deletion; finding "2" means it was edited since, so it is
    // captured anew and the owed tag becomes "2" after the save.
    if (owedTag && owedTag->isEqual(versionString)) {
        // Captured before; only its DELETE is still owed.
        _owedDeletions->addObject(name);
        return name;
    }
    if (Ref<TQMTask> task = createTaskFromCalObject_inContext(data, liveEditingContext())) {
        _foundNames->addObject(name);
        _createdTasks->addObject(task);
        _capturedETags->setObject_forKey(versionString ? versionString : NS(""), name);
    }
    return name;
}

void TQMCalDavToInbox::synchingCalendarCompletedFetchExternalChanges_withError(JKWSynchingCalendar*, NSError* error) {
    // The context can become unusable while the server answers, for instance when the database is
    // closed; that ends the fetch like an error.
    if (error || !liveEditingContext()) {
        deleteCreatedTasks();
        resetConnection();
        finishWithError(error ? error : cancellationError().get());
        return;
    }
    ForecastAppDelegate* appDelegate = ForecastAppDelegate::current();
    Ref<NSError> saveError;
    // A save is needed only when tasks were made. If it fails the tasks are removed and nothing is
    // deleted on the server, so the next fetch finds the same to-dos again.
    if (_createdTasks->count() && (!appDelegate || !appDelegate->saveTransactionIfNeeded(&saveError))) {
        deleteCreatedTasks();
        finishWithError(saveError ? saveError.get() : cancellationError().get());
        return;
    }
    // Saved: from here on the to-dos are owed a DELETE, across launches if need be.
    _createdTasks = NSMutableArray::array();
    Ref<NSMutableDictionary> owed = pendingDeletions();
    for (const auto& entry : *_capturedETags)
        owed->setObject_forKey(entry.value, entry.key);
    // Stored before any deletion is queued: should the app end in between, the next fetch
    // recognizes these to-dos by name and tag and makes no second task. Older entries are kept
    // alongside the new ones.
    storePendingDeletions(owed);
    for (const id& name : *_foundNames)
        _calendar->deleteObject(name);
    for (const id& name : *_owedDeletions)
        _calendar->deleteObject(name);
    // With nothing to delete there is no save to wait for, so its completion is called directly to
    // report and end the fetch.
    if (_foundNames->count() + _owedDeletions->count() == 0) {
        synchingCalendarCompletedSave(_calendar);
        return;
    }
    _calendar->saveChanges();
}

void TQMCalDavToInbox::synchingCalendar_didDelete(JKWSynchingCalendar*, NSObject* object) {
    auto* name = cast<NSString>(object);
    if (!name)
        return;
    // Settled one name at a time as the server confirms, so a deletion that fails in the middle
    // leaves just the remaining names owed.
    Ref<NSMutableDictionary> owed = pendingDeletions();
    owed->removeObjectForKey(name);
    storePendingDeletions(owed);
}

// Ends a successful fetch. The background task covers the report to the delegate, so the app is
// given time to finish it if it goes to the background just then.
void TQMCalDavToInbox::synchingCalendarCompletedSave(JKWSynchingCalendar*) {
    UIApplication* application = UIApplication::existingApplication();
    UIBackgroundTaskIdentifier task = UIBackgroundTaskInvalid;
    if (application)
        task = UIApplication_BackgroundTasks::beginBackgroundTaskWithExpirationHandler(
            application, [] { NSLog(NS("Local background task expired in %s"), "synchingCalendarCompletedSave"); });
    // Worked out before the names are dropped. A fetch that only repeated owed deletions reports
    // false, since it added no tasks.
    const bool captured = _foundNames && _foundNames->count() > 0;
    _foundNames = nullptr;
    setEditingContext(nullptr);
    reportToDelegate(captured, nullptr);
    // Comes after the report, so canFetchReminders() is still false while the delegate is being
    // told.
    setFetchingReminders(false);
    if (application)
        UIApplication_BackgroundTasks::endBackgroundTask(application, task);
}

// The hold keeps the context alive as long as the bare pointer is in use, so the two are set and
// cleared together.
void TQMCalDavToInbox::setEditingContext(TQMEditingContext* editingContext) {
    _nonretainedEditingContext = editingContext;
    _editingContextHold = editingContext;
}

TQMEditingContext* TQMCalDavToInbox::liveEditingContext() const {
    // Being held does not make a context usable; this gives null when it may no longer be used,
    // and callers treat that as a cancelled fetch.
    return mayUseEditingContext(_editingContextHold.get()) ? _editingContextHold.get() : nullptr;
}

// Ends a failed fetch but leaves the connection as it is; callers that want a new login reset it
// first.
void TQMCalDavToInbox::finishWithError(NSError* error) {
    _foundNames = nullptr;
    setEditingContext(nullptr);
    reportToDelegate(false, error);
    setFetchingReminders(false);
}

void TQMCalDavToInbox::deleteCreatedTasks() {
    // The tasks were made in the held context, so they are deleted there even when the database
    // has been closed since.
    if (!_createdTasks || !_editingContextHold)
        return;
    for (const id& task : *_createdTasks)
        (void)_editingContextHold->deleteObject_error(cast<VYVObject>(task.get()), nullptr);
    _editingContextHold->processPendingChanges();
    // Emptied so that a second call finds nothing to delete. The list is also emptied right after
    // a successful save, which keeps a later cancellation from deleting tasks already saved.
    _createdTasks = NSMutableArray::array();
}

void TQMCalDavToInbox::alertView_clickedButtonAtIndex(UIAlertView* alertView, NSInteger buttonIndex) {
    if (alertView != _disableRetryAlert)
        return;
    defaults()->removeObjectForKey(TQMCalDavCaptureInProgressDefault);
    defaults()->synchronize();
    // Has to be cleared before the fetch below, which returns at once while an answer is awaited.
    _isWaitingForDisableRetryAlertResponse = false;
    // Disable is the cancel button at index 0 and Retry was added after it, so 1 means Retry. Any
    // other index turns capture off.
    if (buttonIndex == 1) {
        TQMEditingContext* editingContext = _nonretainedEditingContext;
        TQMRemindersImporterDelegate* delegate = _delegate;
        // Both are cleared before the new fetch, which sets its own delegate and may put up
        // another alert.
        _delegate = nullptr;
        _disableRetryAlert = nullptr;
        fetchRemindersUsingEditingContext_delegate(editingContext, delegate);
        return;
    }
    setIsEnabled(false);
    forgetDisableRetryAlert();
}

void TQMCalDavToInbox::applicationDidEnterBackground(NSNotification*) {
    if (!_isWaitingForDisableRetryAlertResponse || !_disableRetryAlert)
        return;
    Ref<UIAlertView> alert = _disableRetryAlert;
    // The dismissal uses the cancel button, which is Disable. With the delegate still set it could
    // be taken for the user's answer and turn capture off; this way capture stays on and the fetch
    // counts as cancelled.
    alert->setDelegate(nullptr);
    alert->dismissWithClickedButtonIndex_animated(alert->cancelButtonIndex(), false);
    _isWaitingForDisableRetryAlertResponse = false;
    forgetDisableRetryAlert();
}

// No fetch had begun while the question was open, so there is no fetching state to end: only the
// context is let go and the waiting delegate told.
void TQMCalDavToInbox::forgetDisableRetryAlert() {
    _disableRetryAlert = nullptr;
    setEditingContext(nullptr);
    reportToDelegate(false, cancellationError());
}

// First gathers the lines of the to-do, then decides whether it can be a task. Null means it was
// skipped, and it then stays on the server. The checks come before the task is created, so a
// skipped to-do leaves nothing behind in the context.
Ref<TQMTask> TQMCalDavToInbox::createTaskFromCalObject_inContext(JKWCalObject* object, TQMEditingContext* editingContext) {
    if (!object || !object->icsData()) {
        debugLog(NS("DEBUG SIRI: Skipping Reminder that unexpectedly doesn't have data. You may need to quit Vornix or "
                    "update/add another Reminder before Vornix tries to capture again."));
        return nullptr;
    }
    if (!editingContext)
        return nullptr;
    object->reset();
    // Passes over what precedes the to-do. A time zone block there may carry DTSTART and RRULE
    // lines of its own, which must not be read as the to-do's.
    while (object->nextLine() && !isLine(object, NS("BEGIN"), NS("VTODO"))) {
    }
    Ref<NSDate> start, due, completed, alarmDate;
    Ref<NSString> name, rule, note, proximity;
    std::optional<CLLocationCoordinate2D> location;
    bool inAlarm = false, hasAlarm = false;
    while (object->nextLine() && !isLine(object, NS("END"), NS("VTODO"))) {
        NSString* key = object->key();
        NSString* value = object->value();
        if (!key)
            continue;
        if ((key->isEqual(NS("BEGIN")) || key->isEqual(NS("END"))) && value && value->isEqual(NS("VALARM"))) {
            // While inside an alarm the to-do's own keys are not looked at, so an alarm's
            // DESCRIPTION does not replace the note.
            inAlarm = key->isEqual(NS("BEGIN"));
            hasAlarm = true;
        } else if (inAlarm) {
            // A trigger counts only with an explicit VALUE. A DURATION is added to the due date
            // read so far: with 10:00 due, thirty minutes give 10:30, and with no due date read
            // yet the alarm has no date.
            if (key->isEqual(NS("TRIGGER"))) {
                NSString* type = object->valueForModifier(NS("VALUE"));
                if (type && type->isEqual(NS("DATE-TIME")))
                    alarmDate = JKWCalObject::zuluStringAsDate(value);
                else if (type && type->isEqual(NS("DURATION")))
                    alarmDate = dateByAddingDuration(due, value);
            } else if (key->isEqual(NS("X-APPLE-PROXIMITY"))) {
                proximity = value;
            } else if (key->isEqual(NS("X-APPLE-STRUCTURED-LOCATION"))) {
                // An alarm tied to a place drops the trigger date read before it, so the to-do is
                // matched by its place and not by a time.
                alarmDate = nullptr;
                TQRegularExpression* expression = structuredLocationExpression();
                Ref<TQRegularExpressionMatch> match = expression && value ? expression->matchInString(value) : nullptr;
                Ref<NSString> latitude = match ? match->subexpressionAtIndex(0) : nullptr;
                Ref<NSString> longitude = match ? match->subexpressionAtIndex(1) : nullptr;
                if (latitude && longitude)
                    location = CLLocationCoordinate2DMake(latitude->doubleValue(), longitude->doubleValue());
            }
        } else if (key->isEqual(NS("DTSTART"))) {
            start = object->valueAsDateIsFullDay(nullptr);
        } else if (key->isEqual(NS("DUE"))) {
            due = object->valueAsDateIsFullDay(nullptr);
        } else if (key->isEqual(NS("DURATION"))) {
            // A duration counts from the start; without one it gives no date.
            due = dateByAddingDuration(start, value);
        } else if (key->isEqual(NS("SUMMARY"))) {
            name = value;
        } else if (key->isEqual(NS("RRULE"))) {
            rule = value;
        } else if (key->isEqual(NS("DESCRIPTION"))) {
            note = value;
        } else if (key->isEqual(NS("COMPLETED"))) {
            completed = object->valueAsDateIsFullDay(nullptr);
        }
    }
    // The alarm goes before the due date: a to-do due at 17:00 with an alarm at 16:00 becomes a
    // task due at 16:00.
    Ref<NSDate> taskDue = alarmDate ? alarmDate : due;
    TQMContext* context = nullptr;
    // Coordinates out of range, such as a latitude of 91.0, count as no place at all.
    const bool hasPlace = location && CLLocationCoordinate2DIsValid(*location);
    // A to-do with an alarm date skips the matching of places and gets no context, even if it
    // names a place too.
    if (!alarmDate && hasPlace) {
        if (!TQPreference::preferenceForKey(NS("EnableNearbyAlerts"))->boolValue()) {
            debugLog(NSString::stringWithFormat(
                NS("DEBUG SIRI: Skipping Reminder named %@ because Location Reminders are disabled in Vornix."), name));
            return nullptr;
        }
        Ref<NSArray> contexts = TQMAssignableContexts(editingContext);
        context = TQMContextMatchingReminderPlace(contexts, *location, proximityOfText(proximity), name);
        // Without a matching context the task could not alert at the place, so the to-do is left
        // where it is.
        if (!context) {
            debugLog(NSString::stringWithFormat(NS("DEBUG SIRI: Skipping Reminder named %@ because there are no correctly "
                                                   "matched location-enabled Contexts that trigger a notification for %@"),
                                                name, proximity));
            return nullptr;
        }
    }
    // There was an alarm, but it gave neither a date nor a valid place. The to-do is skipped even
    // if it has a due date, whereas one without an alarm is captured with its due date or with
    // none.
    if (!alarmDate && !hasPlace && hasAlarm)
        return nullptr;
    // Tested before the task exists, so a rule that cannot be kept leaves the to-do on the server
    // instead of turning it into a task that does not repeat.
    if (rule && !TQMRepetitionRuleIsSupported(rule)) {
        NSLog(NS("DEBUG SIRI: Skipping Reminder named %@ because it has an unknown repetition type %@"), name, rule);
        return nullptr;
    }
    Ref<TQMTask> task = TQMTask::createInboxInEditingContext(editingContext);
    Ref<NSString> title = TQMNameFromOutsideText(name);
    task->setValue_forKey(title ? title.get() : NS(""), TQMNameKey);
    task->setValue_forKey(taskDue, TQMDateDueKey);
    task->setValue_forKey(completed, TQMDateCompletedKey);
    if (rule) {
        task->setValue_forKey(rule, TQMRepetitionRuleStringKey);
        task->setRepetitionMethod(1);
    }
    task->setValue_forKey(context, TQMContextKey);
    if (note)
        task->setPlainTextNote(TQMNoteFromOutsideText(note));
    debugLog(NSString::stringWithFormat(NS("DEBUG SIRI: Successfully captured Reminder named %@"), name));
    return task;
}
