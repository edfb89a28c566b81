#pragma once
// Watches the actions whose clock-driven flag (waiting for a future start, due soon, overdue) has
// not flipped yet although its date falls within the next two hours, keeps one timer on the main
// run loop for the earliest such date, and when it fires has the model recompute the affected
// projects and inbox items, then posts the actions that flipped. The store's caches own three of
// them. Made on the thread that owns the editing context; timers fire on the main thread.
#include <atomic>

#include "foundation/Base/TQObject.h"
#include "platform/Foundation/NSDate.h"

class NSNotification;
class NSTimer;
class TQMEditingContext;
class TQMLiveFetch;
class TQMLiveKeyValueSet;
class TQMSettingWrapper;

inline constexpr NSString* TQMTaskElapsedDateControllerProcessedTasksNotification =
    NS("TQMTaskElapsedDateControllerProcessedTasksNotification");

class TQMTaskElapsedDateController : public TQObject {
    VORN_DECLARE_CLASS(TQMTaskElapsedDateController)
public:
    // Watches "effectiveDateToStart" for "blockedByFutureStartDate" to turn false.
    static Ref<TQMTaskElapsedDateController> createStartDateElapsedControllerWithEditingContext(TQMEditingContext* context);
    // Watches "effectiveDateDue" less the setting "DueSoonInterval" for "isDueSoon" to turn true.
    static Ref<TQMTaskElapsedDateController> createDueSoonDateElapsedControllerWithEditingContext(TQMEditingContext* context);
    // Watches "effectiveDateDue" for "isOverdue" to turn true.
    static Ref<TQMTaskElapsedDateController> createOverdueDateElapsedControllerWithEditingContext(TQMEditingContext* context);

    ~TQMTaskElapsedDateController() override;
    void initWithEditingContext_dateKey_limitDateSettingName_flagKey_unelapsedFlagValue(TQMEditingContext* context,
                                                                                        NSString* dateKey,
                                                                                        NSString* limitDateSettingName,
                                                                                        NSString* flagKey,
                                                                                        bool unelapsedFlagValue);

    // Processes now when the earliest watched date has come.
    void start();
    // Processes now when the earliest watched date has passed.
    void processTasksImmediately();
    void resetTimer();
    // Ends every observation, the live fetch and the timer; the controller does nothing after.
    void invalidate();

    NSSet* taskDates() const { return _taskDates; }
    void setTaskDates(NSSet* dates);
    NSDate* minimumDate() const { return _minimumDate; }
    void setMinimumDate(NSDate* date);
    NSDate* limitDate() const { return _limitDate; }
    double limitDateOffset() const { return _limitDateOffset; }
    NSTimer* timer() const { return _timer; }
    NSString* flagKey() const { return _flagKey; }

    // Set by a worker while it processes the database; firings are skipped meanwhile, and
    // controllers used on other threads than the main one leave their timers as they are: whoever
    // disabled the timers resets them (resetTimer) on the main thread after enabling them again.
    static void setTimersDisabled(bool disabled);
    static bool timersDisabled();
    // The model reports each action whose watched flag has just flipped; kept only while a
    // controller processes.
    static void addTaskToNextNotification_controller(NSObject* task, TQMTaskElapsedDateController* controller);

    Ref<NSString> shortDescription() override;
    void observeValueForKeyPath_ofObject_change_context(NSString* keyPath, NSObject* object, NSDictionary* change,
                                                        void* context) override;

private:
    void _resetPredicate();
    void _resetTimer();
    void _clearTimer();
    void _setTimerIfNeeded();
    void _timeElapsed();
    void _processTasksAndUpdateTimer();
    void _processTasks(NSSet* tasks);
    void _limitDateOffsetChanged(NSObject* value);
    void _applicationClockChanged(NSNotification* notification);

    Ref<TQMEditingContext> _editingContext;
    Ref<TQMSettingWrapper> _settingWrapper;
    Ref<TQMLiveFetch> _taskFetch;
    Ref<TQMLiveKeyValueSet> _datesLiveSet;
    Ref<NSSet> _taskDates;
    Ref<NSString> _flagKey;
    bool _unelapsedFlagValue = false;
    Ref<NSString> _dateKey;
    Ref<NSString> _limitDateSettingName;
    double _limitDateOffset = 0;
    Ref<NSDate> _minimumDate;
    Ref<NSDate> _limitDate;
    Ref<NSTimer> _timer;
    bool _observingApplication = false;
};
