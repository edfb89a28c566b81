/*
 * Keeps a date-dependent flag of tasks up to date as time passes, by waking when the next task's
 * date is reached and having its project or inbox item recompute. A live fetch holds the tasks
 * whose flag has not flipped yet and whose date lies before a moving limit; a live set of their
 * dates yields the earliest, and that sets a single timer. When it fires, the fetched tasks are
 * processed, flipped ones drop out of the fetch, and the timer is set for the next date. With no
 * date in the window, the timer waits for its end and the window moves on. Timers live on the main
 * run loop, whichever thread asks for them.
 */
#include "model/TQMTaskElapsedDateController.h"

#include <future>
#include <optional>
#include <vector>

#include "foundation/Base/NSError+KZExtensions.h"
#include "foundation/Bindings/TQBindingPoint.h"
#include "model/TQMEditingContext.h"
#include "model/TQMLiveFetch.h"
#include "model/TQMLiveKeyValueSet.h"
#include "model/TQMModelKeys.h"
#include "model/TQMSettingWrapper.h"
#include "model/TQMProjectInfo.h"
#include "model/TQMTask.h"
#include "object-database/VYVDatabase.h"
#include "object-database/VYVEntity.h"
#include "object-database/VYVFetchRequest.h"
#include "object-database/VYVModel.h"
#include "object-database/VYVPredicateBuilding.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSKeyValueObserving.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSNull.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/Foundation/NSSet.h"
#include "platform/Foundation/NSThread.h"
#include "platform/Foundation/NSTimer.h"
#include "platform/Foundation/NSUserDefaults.h"
#include "platform/UIKit/UIApplicationNotificationNames.h"

VORN_DEFINE_CLASS(TQMTaskElapsedDateController, TQObject)

namespace {

// Written by the worker that processes the database, read by the main thread's timers.
std::atomic<bool> timersAreDisabled{false};

// Only the addresses of these two matter: they tell observeValueForKeyPath which registration a
// change belongs to.
char kLimitDateOffsetObservation;
char kTaskDatesObservation;

// How far ahead of now the watched window reaches.
constexpr double kWindowLength = 7200;
// A window closer to its end than this (beyond the offset) is moved instead of waited for.
constexpr double kWindowMargin = 300;

// The default is read once and kept, so changing it takes effect at the next launch.
bool debugLogging() {
    static const bool debug = NSUserDefaults::standardUserDefaults()->boolForKey(NS("TQMTaskElapsedDateControllerDebug"));
    return debug;
}

// The actions reported while controllers process, per controller in the order first reported.
// Only the thread that owns the editing context processes, one controller at a time.
struct PendingNotifications {
    // A vector rather than a map keeps the order of first report, which is the order of posting.
    std::vector<std::pair<TQMTaskElapsedDateController*, Ref<NSMutableArray>>> lists;
    int depth = 0;
};
// Empty means nothing is processing, and reports made then are dropped.
std::optional<PendingNotifications>& pendingNotifications() {
    static std::optional<PendingNotifications> pending;
    return pending;
}

// The setting may be stored as text or as a number. Null or any other kind of value counts as an
// offset of 0 seconds.
double offsetFrom(NSObject* value) {
    auto* number = cast<NSNumber>(value);
    if (auto* text = cast<NSString>(value))
        return text->floatValue();
    return number ? number->floatValue() : 0;
}

// Runs the work on the main thread, waiting for it when called from another thread.
void onMainThread(const std::function<void()>& work) {
    if (NSThread::isMainThread()) {
        work();
        return;
    }
    std::promise<void> done;
    // Capturing by reference works because the caller waits below until the block has run. For the
    // same reason the main thread must not itself be waiting for the calling thread.
    NSRunLoop::mainRunLoop()->performBlock([&] {
        work();
        done.set_value();
    });
    done.get_future().wait();
}

}  // namespace

Ref<TQMTaskElapsedDateController> TQMTaskElapsedDateController::createStartDateElapsedControllerWithEditingContext(
    TQMEditingContext* context) {
    Ref<TQMTaskElapsedDateController> controller = make<TQMTaskElapsedDateController>();
    // The flag is true as long as the start date lies ahead, so the tasks to watch are those with
    // true. The two due date controllers work the other way round and watch for false.
    controller->initWithEditingContext_dateKey_limitDateSettingName_flagKey_unelapsedFlagValue(
        context, TQMEffectiveDateToStartKey, nullptr, TQMBlockedByFutureStartDateKey, true);
    return controller;
}

Ref<TQMTaskElapsedDateController> TQMTaskElapsedDateController::createDueSoonDateElapsedControllerWithEditingContext(
    TQMEditingContext* context) {
    Ref<TQMTaskElapsedDateController> controller = make<TQMTaskElapsedDateController>();
    // This is the one controller with a setting name: its flag flips ahead of the due date, by the
    // number of seconds in the setting.
    controller->initWithEditingContext_dateKey_limitDateSettingName_flagKey_unelapsedFlagValue(
        context, TQMEffectiveDateDueKey, NS("DueSoonInterval"), TQMIsDueSoonKey, false);
    return controller;
}

Ref<TQMTaskElapsedDateController> TQMTaskElapsedDateController::createOverdueDateElapsedControllerWithEditingContext(
    TQMEditingContext* context) {
    Ref<TQMTaskElapsedDateController> controller = make<TQMTaskElapsedDateController>();
    controller->initWithEditingContext_dateKey_limitDateSettingName_flagKey_unelapsedFlagValue(
        context, TQMEffectiveDateDueKey, nullptr, TQMIsOverdueKey, false);
    return controller;
}

TQMTaskElapsedDateController::~TQMTaskElapsedDateController() {
    // The fetch marks a controller as set up and not yet invalidated, so one already invalidated
    // is not taken down twice.
    if (_taskFetch)
        invalidate();
}

void TQMTaskElapsedDateController::initWithEditingContext_dateKey_limitDateSettingName_flagKey_unelapsedFlagValue(
    TQMEditingContext* context, NSString* dateKey, NSString* limitDateSettingName, NSString* flagKey,
    bool unelapsedFlagValue) {
    _editingContext = context;
    _dateKey = dateKey;
    _flagKey = flagKey;
    _unelapsedFlagValue = unelapsedFlagValue;
    _limitDateSettingName = limitDateSettingName;
    if (limitDateSettingName) {
        _settingWrapper = context->settingWrapper();
        if (_settingWrapper) {
            id offset = _settingWrapper->objectForKey(limitDateSettingName);
            _limitDateOffset = offsetFrom(offset);
            _settingWrapper->addObserver_forKeyPath_options_context(this, limitDateSettingName, NSKeyValueObservingOptionNew,
                                                                    &kLimitDateOffsetObservation);
        }
    }
    // Both keys go into the identifier because the due soon and overdue controllers share a date
    // key and differ only in the flag.
    Ref<NSString> identifier = NSString::stringWithFormat(NS("com.tarvelworks.vornix.live_fetch.tasks_by_elapsed_date.%@.%@"),
                                                          dateKey, flagKey);
    _taskFetch = make<TQMLiveFetch>()->initWithEditingContext_entityName_predicate_persistentIdentifier(
        context, TQMTaskEntityName, nullptr, identifier);
    // The predicate is set before the live set is attached, so the dates read below come from the
    // window and not from all tasks.
    _resetPredicate();
    _datesLiveSet = make<TQMLiveKeyValueSet>()->initWithSourceBindingPoint_keyPath(
        make<TQBindingPoint>(_taskFetch, NS("objects")), dateKey);
    _datesLiveSet->addObserver_forKeyPath_options_context(this, NS("values"), NSKeyValueObservingOptions{}, &kTaskDatesObservation);
    // The observer was added without the initial option and hears only of later changes, so the
    // first set of dates is fetched by hand.
    Ref<NSSet> dates = _datesLiveSet->values();
    setTaskDates(dates);
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    for (NSString* name : {UIApplicationSignificantTimeChangeNotification, UIApplicationDidBecomeActiveNotification})
        center->addObserver_selector_name_object(
            this, [this](NSNotification* notification) { _applicationClockChanged(notification); }, name, nullptr);
    _observingApplication = true;
}

// Each member is emptied before its observer is removed or its object invalidated, so a callback
// arriving meanwhile finds null and does nothing. The setting name is still needed to remove the
// observer and is cleared only afterwards. The timer goes last: with the fetch gone, _resetTimer
// can no longer set a new one. A second call finds nothing left to do.
void TQMTaskElapsedDateController::invalidate() {
    if (Ref<TQMSettingWrapper> wrapper = std::exchange(_settingWrapper, nullptr))
        wrapper->removeObserver_forKeyPath(this, _limitDateSettingName);
    _limitDateSettingName = nullptr;
    if (Ref<TQMLiveKeyValueSet> set = std::exchange(_datesLiveSet, nullptr)) {
        set->removeObserver_forKeyPath(this, NS("values"));
        set->invalidate();
    }
    _taskDates = nullptr;
    if (Ref<TQMLiveFetch> fetch = std::exchange(_taskFetch, nullptr))
        fetch->invalidate();
    _minimumDate = nullptr;
    _limitDate = nullptr;
    _editingContext = nullptr;
    if (std::exchange(_observingApplication, false))
        NSNotificationCenter::defaultCenter()->removeObserver(this);
    _clearTimer();
}

// Catches up at once on dates that passed before the controller was started. The test uses the
// date itself, without the offset; a task that is merely within the offset is left to the timer.
void TQMTaskElapsedDateController::start() {
    if (_minimumDate && _minimumDate->timeIntervalSinceNow() <= 0)
        _processTasksAndUpdateTimer();
}

void TQMTaskElapsedDateController::processTasksImmediately() {
    if (_minimumDate && _minimumDate->timeIntervalSinceNow() < 0)
        _processTasksAndUpdateTimer();
}

void TQMTaskElapsedDateController::resetTimer() { _resetTimer(); }

// Takes its own copy of the set, derives the earliest date from it and passes that on, which is
// how a change in the fetch ends up moving the timer. An equal set stops here and leaves the timer
// alone.
void TQMTaskElapsedDateController::setTaskDates(NSSet* dates) {
    if (VYVValuesAreEqual(_taskDates, dates))
        return;
    willChangeValueForKey(NS("taskDates"));
    _taskDates = dates ? NSSet::setWithSet(dates) : nullptr;
    didChangeValueForKey(NS("taskDates"));
    NSDate* earliest = nullptr;
    if (_taskDates)
        for (NSObject* value : *_taskDates) {
            auto* date = cast<NSDate>(value);
            // Values that are not dates are skipped, so an empty set or one without dates gives a
            // null minimum, which means waiting for the end of the window.
            if (date && (!earliest || date->compare(earliest) == NSOrderedAscending))
                earliest = date;
        }
    setMinimumDate(earliest);
}

// An unchanged minimum keeps the running timer, even when other dates in the set changed.
void TQMTaskElapsedDateController::setMinimumDate(NSDate* date) {
    if (VYVValuesAreEqual(_minimumDate, date))
        return;
    willChangeValueForKey(NS("minimumDate"));
    _minimumDate = date;
    didChangeValueForKey(NS("minimumDate"));
    _resetTimer();
}

// The flag is shared by all controllers. It stops timers from firing work and stops other threads
// from setting them, while start and processTasksImmediately still process.
void TQMTaskElapsedDateController::setTimersDisabled(bool disabled) {
    timersAreDisabled.store(disabled, std::memory_order_relaxed);
}

bool TQMTaskElapsedDateController::timersDisabled() { return timersAreDisabled.load(std::memory_order_relaxed); }

void TQMTaskElapsedDateController::addTaskToNextNotification_controller(NSObject* task,
                                                                        TQMTaskElapsedDateController* controller) {
    std::optional<PendingNotifications>& pending = pendingNotifications();
    // Reports count only while _processTasks is running; a flag that flips for another reason is
    // not announced through this notification.
    if (!controller || !task || !pending)
        return;
    for (auto& [owner, list] : pending->lists)
        if (owner == controller) {
            // The list is an array, so a task reported twice appears twice.
            list->addObject(task);
            return;
        }
    Ref<NSMutableArray> list = NSMutableArray::array();
    list->addObject(task);
    pending->lists.emplace_back(controller, list);
}

Ref<NSString> TQMTaskElapsedDateController::shortDescription() {
    return NSString::stringWithFormat(NS("<%@:%p - %@/%@/%f>"), objectClass()->nameString(), this, _flagKey.get(),
                                      _dateKey.get(), _limitDateOffset);
}

void TQMTaskElapsedDateController::_resetPredicate() {
    _clearTimer();
    if (!_taskFetch)
        return;
    // The window ends 7200 seconds beyond the offset. With an offset of 86400 it reaches 93600
    // seconds ahead, so a task is fetched up to two hours before its flag is due to flip.
    _limitDate = NSDate::dateWithTimeIntervalSinceNow(_limitDateOffset + kWindowLength);
    _taskFetch->setPredicate(VYVAndPredicates(
        VYVKeyPathEqualToValue(_flagKey, NSNumber::numberWithBool(_unelapsedFlagValue)),
        VYVKeyPathCompareToValue(_dateKey, NSLessThanPredicateOperatorType, _limitDate)));
    // Changing the predicate may already have brought a new minimum date and with it a timer; only
    // if not is one set here.
    _setTimerIfNeeded();
}

void TQMTaskElapsedDateController::_resetTimer() {
    // A worker processing the database disables the timers, and the application resets every
    // controller's timer on the main thread once the worker is done: a timer set from the worker
    // meanwhile would be set again then, and setting it would hold the worker (opening a store
    // makes the controllers there) until the main thread took its turn, at every change.
    if (timersDisabled() && !NSThread::isMainThread())
        return;
    onMainThread([this] {
        _clearTimer();
        if (!_taskFetch)
            return;
        Ref<NSDate> fireDate;
        if (_minimumDate) {
            // The flag flips one offset before the date: with an offset of 86400 and a date 90000
            // seconds ahead, the timer fires in 3600 seconds.
            fireDate = _minimumDate->dateByAddingTimeInterval(-_limitDateOffset);
        } else {
            // Less than 300 seconds of the window are left, so it is moved. _resetPredicate comes
            // back here through _setTimerIfNeeded, but the new limit is then 7200 seconds beyond
            // the offset, so this branch is not taken again.
            if (!_limitDate || _limitDate->timeIntervalSinceNow() < _limitDateOffset + kWindowMargin) {
                _resetPredicate();
                return;
            }
            fireDate = _limitDate->dateByAddingTimeInterval(-_limitDateOffset);
        }
        double interval = fireDate->timeIntervalSinceNow();
        // A date already past gives a negative interval. If processing does not move the minimum
        // on, the one second floor keeps the timer from firing over and over without pause; debug
        // logging lifts it.
        if (!debugLogging())
            interval = std::max(interval, 1.0);
        // The timer fires once and is set afresh after each round. Its block holds a bare pointer
        // to the controller, so the timer has to be cleared before the controller goes away.
        _timer = NSTimer::timerWithTimeInterval_repeats_block(interval, false, [this](NSTimer*) { _timeElapsed(); });
        NSRunLoop::mainRunLoop()->addTimer_forMode(_timer, NSRunLoopCommonModes);
    });
}

void TQMTaskElapsedDateController::_clearTimer() {
    if (!_timer)
        return;
    // A timer has to be invalidated on the thread whose run loop holds it. The member is taken
    // again inside the block, since it may have been cleared while the call waited for its turn.
    onMainThread([this] {
        if (Ref<NSTimer> timer = std::exchange(_timer, nullptr))
            timer->invalidate();
    });
}

void TQMTaskElapsedDateController::_setTimerIfNeeded() {
    if (!_timer)
        _resetTimer();
}

void TQMTaskElapsedDateController::_timeElapsed() {
    if (timersDisabled()) {
        if (debugLogging())
            NSLog(NS("%@ skipped: timers disabled"), shortDescription());
        // No new timer is set here; the resetTimer call that follows the worker's end does that.
        return;
    }
    _processTasksAndUpdateTimer();
}

void TQMTaskElapsedDateController::_processTasksAndUpdateTimer() {
    if (!_taskFetch)
        return;
    // Processing may end in this controller's invalidation by an observer; it stays alive till done.
    Ref<TQMTaskElapsedDateController> keep = this;
    _clearTimer();
    // Processing flips flags and so changes what the fetch holds, which would disturb a loop over
    // its live objects. The copy keeps the round to the tasks found at its start.
    Ref<NSSet> tasks = NSSet::setWithSet(_taskFetch->objects());
    _processTasks(tasks);
    // An observer may have invalidated the controller meanwhile. Otherwise a timer is set only if
    // a changed minimum date has not already done so.
    if (_taskFetch)
        _setTimerIfNeeded();
}

// Does not touch the flags itself. It collects the projects and inbox items that contain the
// tasks, each once however many of its tasks are due, and lets them recompute. Reports gather
// during that work and are posted at the end.
void TQMTaskElapsedDateController::_processTasks(NSSet* tasks) {
    std::optional<PendingNotifications>& pending = pendingNotifications();
    if (!pending)
        pending.emplace();
    // A call made while another is running adds to the same lists; only the outermost one posts
    // them.
    ++pending->depth;

    Ref<NSMutableSet> projects = NSMutableSet::set();
    Ref<NSMutableSet> inboxItems = NSMutableSet::set();
    for (NSObject* object : *tasks) {
        id project = object->valueForKey(TQMContainingProjectInfoKey);
        if (cast<NSObject>(project.get()) && !cast<NSNull>(project.get()))
            projects->addObject(project);
        if (auto* task = cast<TQMTask>(object))
            if (TQMTask* item = task->containingInboxItem())
                inboxItems->addObject(item);
    }
    // What the projects and inbox items recompute reports the flags that flip.
    Ref<NSMutableSet> contexts = NSMutableSet::set();
    for (NSObject* project : *projects) {
        if (auto* info = cast<TQMProjectInfo>(project))
            info->assignNextTask();
        if (auto* managed = cast<VYVObject>(project))
            if (VYVEditingContext* context = managed->editingContext())
                contexts->addObject(context);
    }
    for (NSObject* item : *inboxItems)
        static_cast<TQMTask*>(item)->updateInbox();
    // Pending changes are processed while reports are still being gathered, so flags that flip in
    // this step are included in the notifications.
    for (NSObject* context : *contexts)
        static_cast<VYVEditingContext*>(context)->processPendingChanges();

    if (--pending->depth > 0)
        return;
    // The lists are moved out and the pending state is cleared before posting, so an observer that
    // starts another round gets fresh lists instead of changing the ones being walked.
    std::vector<std::pair<TQMTaskElapsedDateController*, Ref<NSMutableArray>>> lists = std::move(pending->lists);
    pending.reset();
    for (auto& [controller, list] : lists) {
        Ref<NSDictionary> userInfo = NSDictionary::dictionaryWithObject_forKey(list, NS("tasks"));
        NSNotificationCenter::defaultCenter()->postNotificationName_object_userInfo(
            TQMTaskElapsedDateControllerProcessedTasksNotification, controller, userInfo);
    }
}

// A longer interval needs only the new window: tasks now within it are still unflagged, so the
// fetch finds them and the timer handles them. A shorter one needs the extra fetch below.
void TQMTaskElapsedDateController::_limitDateOffsetChanged(NSObject* value) {
    if (!value || cast<NSNull>(value))
        return;
    double offset = offsetFrom(value);
    if (offset == _limitDateOffset)
        return;
    bool shrank = offset < _limitDateOffset;
    _limitDateOffset = offset;
    _resetPredicate();
    if (!shrank)
        return;
    // Actions flagged under the longer interval may no longer deserve the flag.
    Ref<VYVFetchRequest> request = make<VYVFetchRequest>();
    request->setEntity(_editingContext->database()->model()->entityNamed(TQMTaskEntityName));
    // The live fetch cannot supply these tasks, as it holds only unflipped ones. For example, when
    // the offset drops from 172800 to 86400, a task due in 129600 seconds carries the flag and has
    // to lose it.
    request->setPredicate(VYVKeyPathEqualToValue(_flagKey, NSNumber::numberWithBool(!_unelapsedFlagValue)));
    Ref<NSError> error;
    Ref<NSMutableArray> flipped = _editingContext->executeFetchRequest_error(request, &error);
    if (flipped)
        _processTasks(NSSet::setWithArray(flipped));
    else
        NSLog(NS("Error fetching %@ -- %@"), request.get(), toPropertyList(error));
    _setTimerIfNeeded();
}

void TQMTaskElapsedDateController::_applicationClockChanged(NSNotification*) {
    // The interval was worked out from the clock as it stood when the timer was set, so it is
    // computed again from the current time. Without a timer there is nothing to correct.
    if (_timer)
        _resetTimer();
}

void TQMTaskElapsedDateController::observeValueForKeyPath_ofObject_change_context(NSString* keyPath, NSObject* object,
                                                                                  NSDictionary* change, void* context) {
    if (context == &kTaskDatesObservation) {
        // The set is already null when a change arrives during invalidation, and the dates are
        // then left alone.
        if (_datesLiveSet) {
            Ref<NSSet> dates = _datesLiveSet->values();
            setTaskDates(dates);
        }
        return;
    }
    if (context == &kLimitDateOffsetObservation) {
        _limitDateOffsetChanged(change->objectForKey(NSKeyValueChangeNewKey));
        return;
    }
    TQObject::observeValueForKeyPath_ofObject_change_context(keyPath, object, change, context);
}
