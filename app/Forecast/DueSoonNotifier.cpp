/*
 * Keeps the system's local notifications in step with the tasks that fall due soon. A live fetch
 * selects the tasks, a set binding carries its objects into the notifier's own set, and the
 * notifier observes the due date of each member. Changes to the set or to a date lead to a full
 * pass that sorts the tasks, groups them and replaces the whole list of scheduled notifications. A
 * set that is not null is the sign that observing is on: without it, changes to the set are
 * ignored and nothing new is scheduled. Notifications that fire come back through the handler,
 * which shows an alert or opens the forecast.
 */
#include "app/Forecast/DueSoonNotifier.h"

#include <chrono>

#include "app/Forecast/DueSoonTaskPredicate.h"
#include "app/Forecast/ForecastAppDelegate.h"
#include "app/Forecast/ForecastLocalizedString.h"
#include "app/Forecast/TQMDueSoonICSExporter.h"
#include "app/Settings/PlaySystemSoundAtURL.h"
#include "foundation/Bindings/TQBinding.h"
#include "foundation/Preferences/TQPreference.h"
#include "model/TQMEditingContext.h"
#include "model/TQMLiveFetch.h"
#include "model/TQMModelKeys.h"
#include "model/TQMTask.h"
#include "object-database/VYVDatabase.h"
#include "object-database/VYVEntity.h"
#include "platform/Foundation/KeyValueCoding.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/UIKit/UIApplicationNotificationNames.h"
#include "platform/UIKit/UILocalNotification.h"

VORN_DEFINE_CLASS(DueSoonNotifier, NSObject)

VORN_PROPERTIES(DueSoonNotifier, VORN_READONLY_PROPERTY(enabled, &DueSoonNotifier::isEnabled),
                VORN_PROPERTY(dueSoonTasks, &DueSoonNotifier::dueSoonTasks, &DueSoonNotifier::setDueSoonTasks))

VORN_LOAD_TIME_REGISTRATION_BEGIN
// The set binding changes "dueSoonTasks" through these, so that each member's due date is
// observed and every change schedules again.
[[maybe_unused]] const bool dueSoonTaskAccessorsRegistered = [] {
    // The names follow the key-value coding pattern for sets, "add" or "remove" plus the
    // capitalised key. They have to change together with DueSoonTasksKey.
    registerMethod<&DueSoonNotifier::addDueSoonTasks>(DueSoonNotifier::classObject(), "addDueSoonTasks:");
    registerMethod<&DueSoonNotifier::removeDueSoonTasks>(DueSoonNotifier::classObject(), "removeDueSoonTasks:");
    return true;
}();
VORN_LOAD_TIME_REGISTRATION_END

namespace {

constexpr NSUInteger DueSoonWindowDays = 14;
NSString* const DueSoonTasksKey = NS("dueSoonTasks");
// Tells the notifier's own observations of "effectiveDateDue" from those of its base class.
int dueDateObservationContext;

// The preference is read at the first call and then kept, so a change takes effect in the next
// process. The same holds for timingLogging.
bool notifierDebugLogging() {
    static const bool enabled = TQPreference::preferenceForKey(NS("DueSoonNotifierDebug"))->boolValue();
    return enabled;
}

bool timingLogging() {
    static const bool enabled = TQPreference::preferenceForKey(NS("EnableDueSoonNotifierLogging"))->boolValue();
    return enabled;
}

Ref<NSDate> dueDateOfTask(NSObject* task) { return cast<NSDate>(task->valueForKey(TQMEffectiveDateDueKey)); }

// The sound of this pass's notifications: none, the application's due alert, or a sound file of
// the application's resources by name.
Ref<NSString> notificationSoundName() {
    Ref<NSString> preference = TQPreference::preferenceForKey(NS("DueAlertSound"))->stringValue();
    if (!preference || preference->length() == 0)
        return nullptr;
    if (preference->isEqual(NS("Default")))
        return NS("DueAlert.caf");
    return preference;
}

// Uses the steady clock, so an adjustment of the system time during a pass does not distort the
// measured duration.
double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

DueSoonNotifier::DueSoonNotifier() { TQMDueSoonICSExporter::dueSoonSortDescriptors(); }

// The tasks and the notification center both hold this object as an observer, the latter with a
// closure over the bare pointer. Both registrations have to end before the memory goes.
DueSoonNotifier::~DueSoonNotifier() {
    stopObservingDueSoonTasks();
    if (_observingTimeChanges)
        NSNotificationCenter::defaultCenter()->removeObserver(this);
}

// Switching off ends the observing but leaves scheduled notifications in place. Switching on
// before the store is open starts nothing, as there is no editing context yet; dataStoreDidOpen
// then makes the start.
void DueSoonNotifier::setEnabled(bool enabled) {
    if (enabled == _enabled)
        return;
    _enabled = enabled;
    if (notifierDebugLogging())
        NSLog(NS("DueSoonNotifier.enabled toggled to %@"), enabled ? NS("YES") : NS("NO"));
    if (enabled)
        startObservingDueSoonTasks();
    else
        stopObservingDueSoonTasks();
}

void DueSoonNotifier::dataStoreDidOpen() {
    // The store may open more than once, but the observer is registered once and stays until the
    // destructor. While the store is closed, significantTimeChange finds no fetch and returns.
    if (!_observingTimeChanges) {
        _observingTimeChanges = true;
        NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
            this, [this](NSNotification* notification) { significantTimeChange(notification); },
            UIApplicationSignificantTimeChangeNotification, nullptr);
    }
    if (_enabled)
        startObservingDueSoonTasks();
}

void DueSoonNotifier::dataStoreWillClose() { stopObservingDueSoonTasks(); }

// Unlike dataStoreWillClose, which leaves scheduled notifications to fire, this withdraws them
// too.
void DueSoonNotifier::dataStoreWasRemoved() {
    cancelAllScheduledDueTaskNotifications();
    stopObservingDueSoonTasks();
}

// Just the active state counts as foreground. An inactive application gets the full system list,
// like one in the background.
void DueSoonNotifier::scheduleDueTaskNotificationsForApplicationState(UIApplicationState state) {
    scheduleDueTaskNotifications(state == UIApplicationStateActive);
}

void DueSoonNotifier::scheduleDueTaskNotificationsForCurrentApplicationState() {
    UIApplication* application = UIApplication::existingApplication();
    if (application)
        scheduleDueTaskNotificationsForApplicationState(application->applicationState());
}

void DueSoonNotifier::cancelAllScheduledDueTaskNotifications() {
    UIApplication* application = UIApplication::existingApplication();
    if (!application)
        return;
    // This clears all local notifications of the application, whoever scheduled them.
    application->cancelAllLocalNotifications();
    if (notifierDebugLogging())
        NSLog(NS("cancelled all local notifications"));
}

// Applies a whole new set as a difference, so tasks in both sets keep their observation. With {A,
// B} held and {B, C} given, C is added and A removed. Both differences are collected before either
// is applied, because applying them changes the set being walked. If both are non-empty, two
// passes run, and the second replaces the result of the first. A null argument counts as an empty
// set.
void DueSoonNotifier::setDueSoonTasks(NSSet* tasks) {
    Ref<NSMutableSet> added = NSMutableSet::set();
    Ref<NSMutableSet> departed = NSMutableSet::set();
    if (tasks)
        for (const id& task : *tasks)
            if (!_dueSoonTasks || !_dueSoonTasks->containsObject(task))
                added->addObject(task);
    if (_dueSoonTasks)
        for (const id& task : *_dueSoonTasks)
            if (!tasks || !tasks->containsObject(task))
                departed->addObject(task);
    if (added->count())
        addDueSoonTasks(added);
    if (departed->count())
        removeDueSoonTasks(departed);
}

void DueSoonNotifier::addDueSoonTasks(NSSet* tasks) {
    if (!_dueSoonTasks || !tasks)
        return;
    willChangeValueForKey_withSetMutation_usingObjects(DueSoonTasksKey, NSKeyValueUnionSetMutation, tasks);
    for (const id& task : *tasks) {
        // Skipping a task that is already held keeps it to one observation per task, which the
        // single removal in removeDueSoonTasks and stopObservingDueSoonTasks depends on.
        if (_dueSoonTasks->containsObject(task))
            continue;
        _dueSoonTasks->addObject(task);
        task->addObserver_forKeyPath_options_context(this, TQMEffectiveDateDueKey, NSKeyValueObservingOptions(0),
                                                    &dueDateObservationContext);
    }
    didChangeValueForKey_withSetMutation_usingObjects(DueSoonTasksKey, NSKeyValueUnionSetMutation, tasks);
    scheduleDueTaskNotificationsForCurrentApplicationState();
}

void DueSoonNotifier::removeDueSoonTasks(NSSet* tasks) {
    if (!_dueSoonTasks || !tasks)
        return;
    willChangeValueForKey_withSetMutation_usingObjects(DueSoonTasksKey, NSKeyValueMinusSetMutation, tasks);
    for (const id& task : *tasks) {
        // Removing an observer that was never registered is an error in key-value observing, so
        // tasks outside the set are passed over.
        if (!_dueSoonTasks->containsObject(task))
            continue;
        task->removeObserver_forKeyPath_context(this, TQMEffectiveDateDueKey, &dueDateObservationContext);
        _dueSoonTasks->removeObject(task);
    }
    didChangeValueForKey_withSetMutation_usingObjects(DueSoonTasksKey, NSKeyValueMinusSetMutation, tasks);
    scheduleDueTaskNotificationsForCurrentApplicationState();
}

void DueSoonNotifier::observeValueForKeyPath_ofObject_change_context(NSString* keyPath, NSObject* object,
                                                                     NSDictionary* change, void* context) {
    if (context != &dueDateObservationContext) {
        NSObject::observeValueForKeyPath_ofObject_change_context(keyPath, object, change, context);
        return;
    }
    // The membership is untouched here, but a new date can change the order, the groups and the
    // fire dates, so the whole list is built again.
    scheduleDueTaskNotificationsForCurrentApplicationState();
}

// Can be called repeatedly: it returns if a set is already held, or if the application has no
// editing context to fetch from. The members are assigned after the fetch has been created, so a
// failed fetch leaves the notifier stopped and a later call can try again.
void DueSoonNotifier::startObservingDueSoonTasks() {
    ForecastAppDelegate* delegate = ForecastAppDelegate::current();
    TQMEditingContext* editingContext = delegate ? delegate->editingContext() : nullptr;
    if (_dueSoonTasks || !editingContext)
        return;
    Ref<NSPredicate> predicate = DueSoonTaskPredicate(DueSoonWindowDays);
    if (notifierDebugLogging())
        NSLog(NS("dueSoonPredicate = %@"), predicate);
    Ref<TQMLiveFetch> fetch = make<TQMLiveFetch>()->initWithEditingContext_entityName_predicate_persistentIdentifier(
        editingContext, TQMTaskEntityName, predicate, NS("com.tarvelworks.vornix.live_fetch.DueSoonNotifier"));
    if (!fetch)
        return;
    // The empty set has to exist before the binding propagates, since addDueSoonTasks ignores
    // calls while it is null.
    _dueSoonTasks = NSMutableSet::set();
    _dueSoonTaskFetch = fetch;
    _dueSoonTasksBinding = make<TQSetBinding>(fetch.get(), NS("objects"), this, DueSoonTasksKey);
    _dueSoonTasksBinding->propagateCurrentValue();
    // Tasks that arrived through the binding have already caused a pass. With an empty result
    // nothing was added, so a pass is made here to replace notifications left from earlier with an
    // empty list.
    if (_dueSoonTasks->count() == 0)
        scheduleDueTaskNotificationsForCurrentApplicationState();
}

// Takes things down against the direction of the data: first the binding, so that the fetch can no
// longer write into the set, then the fetch, then the observations of the members. Each part is
// checked for null, so a second call does nothing. No pass is made, and the scheduled
// notifications stay.
void DueSoonNotifier::stopObservingDueSoonTasks() {
    if (_dueSoonTasksBinding) {
        _dueSoonTasksBinding->invalidate();
        _dueSoonTasksBinding = nullptr;
    }
    if (_dueSoonTaskFetch) {
        _dueSoonTaskFetch->invalidate();
        _dueSoonTaskFetch = nullptr;
    }
    if (_dueSoonTasks) {
        for (const id& task : *_dueSoonTasks)
            task->removeObserver_forKeyPath_context(this, TQMEffectiveDateDueKey, &dueDateObservationContext);
        _dueSoonTasks = nullptr;
    }
}

void DueSoonNotifier::significantTimeChange(NSNotification*) {
    if (!_dueSoonTaskFetch)
        return;
    // The window is counted from the current day, so the predicate has to be built anew when the
    // day changes. If the refetched set is the same as before, there is no difference and no pass
    // follows.
    Ref<NSPredicate> predicate = DueSoonTaskPredicate(DueSoonWindowDays);
    if (notifierDebugLogging())
        NSLog(NS("Received UIApplicationSignificantTimeChangeNotification, dueSoonPredicate = %@"), predicate);
    // The fetch announces its reset with the refetched objects, which the binding applies as a
    // whole new set: setDueSoonTasks adds and removes the difference.
    _dueSoonTaskFetch->setPredicate(predicate);
}

void DueSoonNotifier::scheduleDueTaskNotifications(bool inForeground) {
    const auto start = std::chrono::steady_clock::now();
    UIApplication* application = UIApplication::existingApplication();
    if (!application)
        return;
    // Tested before the set, so that turned-off alerts are cancelled even while nothing is
    // observed. With alerts on and no set, the method returns below and leaves the scheduled list
    // as it is.
    if (!TQPreference::preferenceForKey(NS("EnableDueAlerts"))->boolValue()) {
        cancelAllScheduledDueTaskNotifications();
        if (timingLogging())
            NSLog(NS("Cancelling all current local notifications; elapsed time %.4f seconds."), secondsSince(start));
        return;
    }
    if (!_dueSoonTasks)
        return;
    if (notifierDebugLogging())
        NSLog(NS("initiating attempt to schedule alerts for %@ handling"), inForeground ? NS("in-app") : NS("iOS"));
    const double coalesceInterval = TQPreference::preferenceForKey(NS("DueAlertCoalesceInterval"))->doubleValue();
    Ref<NSString> soundName = notificationSoundName();
    // The grouping below goes through the tasks once and relies on them coming in ascending order
    // of due date.
    Ref<NSArray> tasks = _dueSoonTasks->allObjects()->sortedArrayUsingDescriptors(
        TQMDueSoonICSExporter::dueSoonSortDescriptors());
    // In the foreground one notification is enough, because handleLocalNotification schedules the
    // next after it has fired.
    const NSUInteger limit = inForeground ? 1 : SystemNotificationLimit;
    const NSTimeInterval now = NSDate::date()->timeIntervalSinceReferenceDate();

    Ref<NSMutableArray> notifications = NSMutableArray::array();
    Ref<NSDate> groupDate;
    TQMTask* groupTask = nullptr;
    NSUInteger groupExtraTasks = 0;
    for (const id& object : *tasks) {
        Ref<NSDate> dueDate = dueDateOfTask(object);
        // A task without a date, or due at or before this moment, neither gets a notification nor
        // opens a group.
        if (!dueDate || dueDate->timeIntervalSinceReferenceDate() <= now)
            continue;
        // The distance is measured from the group's first task, not from the one before. With an
        // interval of 900 seconds and tasks at 0, 600 and 1000, the second joins the first, but
        // the third opens a new group although it is just 400 after the second. A distance of
        // exactly 900 also opens a new group, and an interval of 0 gives each task its own.
        if (groupDate && coalesceInterval > 0 && dueDate->timeIntervalSinceDate(groupDate) < coalesceInterval) {
            ++groupExtraTasks;
            continue;
        }
        // A group is finished only when a task beyond its interval turns up, so its notification
        // is made here, with the final number of extra tasks. Clearing the date at the limit tells
        // the code after the loop that no group is pending.
        if (groupDate) {
            notifications->addObject(newDueTaskNotification(groupDate, soundName, groupTask, groupExtraTasks, inForeground));
            if (notifications->count() >= limit) {
                groupDate = nullptr;
                break;
            }
        }
        groupDate = dueDate;
        groupTask = cast<TQMTask>(object.get());
        groupExtraTasks = 0;
    }
    // The last group has no later task to finish it, so it is added here if there is room.
    if (groupDate && notifications->count() < limit)
        notifications->addObject(newDueTaskNotification(groupDate, soundName, groupTask, groupExtraTasks, inForeground));

    // Assigning the list replaces what was scheduled before, so earlier notifications need no
    // separate cancelling, and an empty list clears them.
    application->setScheduledLocalNotifications(notifications);
    if (timingLogging())
        NSLog(NS("Scheduled %u due notifications; elapsed time %.4f seconds."), notifications->count(),
              secondsSince(start));
}

Ref<UILocalNotification> DueSoonNotifier::newDueTaskNotification(NSDate* dueDate, NSString* soundName,
                                                                 TQMTask* primaryTask, NSUInteger extraTasks,
                                                                 bool inForeground) {
    Ref<UILocalNotification> notification = make<UILocalNotification>();
    notification->setFireDate(dueDate);
    notification->setSoundName(soundName);
    Ref<NSURL> link = primaryTask->urlInFile(nullptr);
    // The handler gets all it needs from this dictionary: the task's link, left out if there is
    // none, and the foreground mark, whose absence reads as false.
    Ref<NSMutableDictionary> userInfo = NSMutableDictionary::dictionary();
    if (link)
        userInfo->setObject_forKey(link->absoluteString(), DueSoonTaskNotificationKey);
    if (inForeground)
        userInfo->setObject_forKey(NSNumber::numberWithBool(true), DueSoonTaskNotificationScheduledInForegroundKey);
    notification->setUserInfo(userInfo);
    Ref<NSString> title = TQMDueSoonICSExporter::dueAlertTitleForTask(primaryTask);
    // The count leaves out the named task: a group of three has two extra tasks and reads as the
    // title followed by "(and 2 more)".
    if (extraTasks > 0)
        notification->setAlertBody(
            NSString::stringWithFormat(ForecastLocalizedString(NS("%@ (and %u more)")), title, extraTasks));
    else
        notification->setAlertBody(title);
    if (notifierDebugLogging())
        NSLog(NS("Created local notification: %@:"), notification);
    return notification;
}

// The mark set at scheduling decides the path, not the state of the application now. A marked
// notification becomes an alert with a sound; others open the forecast, with a null link if there
// is no user info.
void DueSoonNotifier::handleLocalNotification(UILocalNotification* notification) {
    NSDictionary* userInfo = notification ? notification->userInfo() : nullptr;
    NSNumber* inForeground =
        userInfo ? cast<NSNumber>(userInfo->objectForKey(DueSoonTaskNotificationScheduledInForegroundKey)) : nullptr;
    NSString* urlString = userInfo ? cast<NSString>(userInfo->objectForKey(DueSoonTaskNotificationKey)) : nullptr;
    if (inForeground && inForeground->boolValue()) {
        showInAppAlert(notification);
        playDueAlertSound();
        // The fired group's date has passed, so this pass skips it and schedules the next one.
        scheduleDueTaskNotificationsForCurrentApplicationState();
        return;
    }
    if (notifierDebugLogging())
        NSLog(NS("handling iOS presented local notification with redirect to forecast with url %@"), urlString);
    openForecastWithURLString(urlString);
}

// Expects a notification with user info, which the caller has established by finding the
// foreground mark in it. The link is stored under its alert, so several open alerts each keep
// their own.
void DueSoonNotifier::showInAppAlert(UILocalNotification* notification) {
    NSString* urlString = cast<NSString>(notification->userInfo()->objectForKey(DueSoonTaskNotificationKey));
    Ref<UIAlertView> alert = make<UIAlertView>(NS("Vornix"), notification->alertBody(), this,
                                               ForecastLocalizedString(NS("Close")), nullptr);
    if (urlString) {
        alert->addButtonWithTitle(ForecastLocalizedString(NS("View")));
        _alertURLStrings.emplace_back(alert.get(), cast<NSString>(urlString->copy()));
    }
    if (notifierDebugLogging())
        NSLog(NS("showing in-app UIAlertView for %@"), notification->alertBody());
    alert->show();
}

void DueSoonNotifier::alertView_didDismissWithButtonIndex(UIAlertView* alertView, NSInteger buttonIndex) {
    auto found = std::find_if(_alertURLStrings.begin(), _alertURLStrings.end(),
                              [alertView](const auto& entry) { return entry.first == alertView; });
    if (found == _alertURLStrings.end())
        return;
    // Takes its own reference first, because erasing the entry drops the one held there. The entry
    // goes whichever button was pressed.
    Ref<NSString> urlString = found->second;
    _alertURLStrings.erase(found);
    // Close is button 0, and View, added after it, is button 1.
    if (buttonIndex == 1)
        openForecastWithURLString(urlString);
}

void DueSoonNotifier::openForecastWithURLString(NSString* urlString) {
    ForecastAppDelegate* delegate = ForecastAppDelegate::current();
    if (!delegate)
        return;
    // A missing link still opens the forecast, with a null URL.
    Ref<NSURL> url = urlString ? NSURL::URLWithString(urlString) : nullptr;
    delegate->openForecastWithURL(url);
}

// The system plays no sound for a local notification while the application is in front, so it is
// played here. The preference decides whether there is a sound; the file is DueAlert.caf for any
// name.
void DueSoonNotifier::playDueAlertSound() {
    Ref<NSString> preference = TQPreference::preferenceForKey(NS("DueAlertSound"))->stringValue();
    if (!preference || preference->length() == 0)
        return;
    Ref<NSString> path = NSBundle::mainBundle()->pathForResource_ofType(NS("DueAlert"), NS("caf"));
    if (path)
        PlaySystemSoundAtURL(NSURL::fileURLWithPath(path));
}
