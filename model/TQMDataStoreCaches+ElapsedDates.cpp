// The store's three elapsed-date controllers and the inbox-processing settings.
#include "model/TQMDataStoreCaches.h"
#include "model/TQMModelKeys.h"
#include "model/TQMSettingWrapper.h"
#include "model/TQMTaskElapsedDateController.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSNumber.h"

namespace {

using Factory = Ref<TQMTaskElapsedDateController> (*)(TQMEditingContext*);
// The position is also the slot in _elapsedDateControllers: 0 for start dates, 1 for due soon, 2
// for overdue. The three accessors below rely on this order.
constexpr Factory kFactories[3] = {
    &TQMTaskElapsedDateController::createStartDateElapsedControllerWithEditingContext,
    &TQMTaskElapsedDateController::createDueSoonDateElapsedControllerWithEditingContext,
    &TQMTaskElapsedDateController::createOverdueDateElapsedControllerWithEditingContext,
};

// The names of the assignment rules, by their numbers.
NSString* const kRequiredRelationshipNames[] = {NS("project"), NS("context"), NS("project_and_context"),
                                                NS("either_project_or_context")};
// The rule is stored under this key by name and not by number. Renaming an entry of the list above
// would make settings already stored read as rule 0.
NSString* const kRequiredRelationshipSetting = NS("TQMRequiredRelationshipToProcessInboxItem");
NSString* const kProcessCompletedInboxItemsSetting = NS("TQMProcessCompletedInboxItems");

}  // namespace

// Made on first use and kept in its slot. Once invalidate() has emptied the slots and dropped the
// context, this gives null, so callers check the result; the next two accessors work in the same
// way.
TQMTaskElapsedDateController* TQMDataStoreCaches::taskElapsedStartDateController() {
    if (!_elapsedDateControllers[0] && _editingContext)
        _elapsedDateControllers[0] = kFactories[0](_editingContext);
    return _elapsedDateControllers[0];
}

TQMTaskElapsedDateController* TQMDataStoreCaches::taskElapsedDueSoonDateController() {
    if (!_elapsedDateControllers[1] && _editingContext)
        _elapsedDateControllers[1] = kFactories[1](_editingContext);
    return _elapsedDateControllers[1];
}

TQMTaskElapsedDateController* TQMDataStoreCaches::taskElapsedOverdueDateController() {
    if (!_elapsedDateControllers[2] && _editingContext)
        _elapsedDateControllers[2] = kFactories[2](_editingContext);
    return _elapsedDateControllers[2];
}

// Calling the accessors makes the controllers that do not exist yet. The braced list is complete
// before the loop begins, so all three are made before the first one starts.
void TQMDataStoreCaches::startTaskElapsedDateControllers() {
    for (TQMTaskElapsedDateController* controller :
         {taskElapsedStartDateController(), taskElapsedDueSoonDateController(), taskElapsedOverdueDateController()})
        if (controller)
            controller->start();
}

// Goes over the slots directly, unlike startTaskElapsedDateControllers, so a controller that
// nobody has asked for is not made just to have its timer reset.
void TQMDataStoreCaches::resetTaskElapsedDateTimers() {
    for (Ref<TQMTaskElapsedDateController>& controller : _elapsedDateControllers)
        if (controller)
            controller->resetTimer();
}

// Handles the controllers that exist at once, without waiting for their timers, and makes no new
// ones.
void TQMDataStoreCaches::processElapsedDateTimers() {
    for (Ref<TQMTaskElapsedDateController>& controller : _elapsedDateControllers)
        if (controller)
            controller->processTasksImmediately();
}

// Makes missing controllers, since an observer can be tied only to an object that exists. Passing
// the controller as the sender keeps out the same notification from another store's controllers.
void TQMDataStoreCaches::addTaskElapsedDateObserver_selector(NSObject* observer,
                                                             const std::function<void(NSNotification*)>& selector) {
    for (TQMTaskElapsedDateController* controller :
         {taskElapsedStartDateController(), taskElapsedDueSoonDateController(), taskElapsedOverdueDateController()})
        if (controller)
            NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
                observer, selector, TQMTaskElapsedDateControllerProcessedTasksNotification, controller);
}

// A controller that was never made has no observer from here, so empty slots are skipped. After
// invalidate() the slots are all empty and this does nothing, so observers should be removed
// before that.
void TQMDataStoreCaches::removeTaskElapsedDateObserver(NSObject* observer) {
    for (Ref<TQMTaskElapsedDateController>& controller : _elapsedDateControllers)
        if (controller)
            NSNotificationCenter::defaultCenter()->removeObserver_name_object(
                observer, TQMTaskElapsedDateControllerProcessedTasksNotification, controller);
}

// False when the setting wrapper is gone, which is the case after invalidate().
bool TQMDataStoreCaches::processCompletedInboxItems() {
    return _settingWrapper && _settingWrapper->boolForKey(kProcessCompletedInboxItemsSetting);
}

void TQMDataStoreCaches::setProcessCompletedInboxItems(bool process) {
    if (_settingWrapper)
        _settingWrapper->setBool_forKey(process, kProcessCompletedInboxItemsSetting);
}

// Turns the stored name back into its number: "context" gives 1 and "either_project_or_context"
// gives 3. A missing setting, a value that is no string and an unknown name all give 0, the
// project rule.
NSInteger TQMDataStoreCaches::requiredRelationshipToProcessInboxItem() {
    id value = _settingWrapper ? _settingWrapper->objectForKey(kRequiredRelationshipSetting) : nullptr;
    if (auto* name = cast<NSString>(value.get()))
        for (NSInteger rule = 0; rule < 4; ++rule)
            if (name->isEqualToString(kRequiredRelationshipNames[rule]))
                return rule;
    return 0;
}

void TQMDataStoreCaches::setRequiredRelationshipToProcessInboxItem(NSInteger relationship) {
    // A number outside 0 to 3 is stored as rule 0: 2 writes "project_and_context", while 7 or -1
    // writes "project". The index therefore stays inside the list of names.
    if (_settingWrapper)
        _settingWrapper->setObject_forKey(kRequiredRelationshipNames[relationship >= 0 && relationship < 4 ? relationship : 0],
                                          kRequiredRelationshipSetting);
}
