// A project's status and the completion of its root task, and the copy made for a repeating
// project.
#include "model/NSDate+TQMExtensions.h"
#include "model/TQMFolder.h"
#include "model/TQMLoadedSlot.h"
#include "model/TQMModelKeys.h"
#include "model/TQMProjectInfo.h"
#include "model/TQMTask.h"
#include "object-database/VYVEntity+VYVEditingContext.h"
#include "platform/Foundation/NSCalendar.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSNumber.h"

void TQMProjectInfo::setDefaultAttributeValues() {
    TQMObject::setDefaultAttributeValues();
    // Stored as they are: defaults are not changes, and a project read again from a document must
    // not reopen or complete its root task on the way.
    VYVObjectSetPrimitiveValueIfChanged(this, TQMStatusKey, TQMStatusActive, nullptr);
    VYVObjectSetPrimitiveValueIfChanged(this, TQMFolderEffectiveActiveKey, NSNumber::numberWithBool(true), nullptr);
    Ref<NSCalendar> calendar = NSCalendar::currentCalendar();
    Ref<NSDate> today = NSDate::dateWithTimeIntervalSinceReferenceDate(
        TQMStartOfDayAbsoluteTimeInCalendar(make<NSDate>()->timeIntervalSinceReferenceDate(), calendar));
    VYVObjectSetPrimitiveValueIfChanged(this, TQMLastReviewDateKey, today, nullptr);
    id interval = valueForSetting(TQMProjectInfoReviewRepetitionStringSetting);
    setReviewRepetitionString_calendar(cast<NSString>(interval.get()), calendar);
}

TQMTask* TQMProjectInfo::task() {
    // The context keeps its registered objects, so the borrowed pointer stays valid.
    return cast<TQMTask>(TQMPrimitiveValue(this, TQMTaskKey));
}

TQMFolder* TQMProjectInfo::folder() {
    // The context keeps its registered objects, so the borrowed pointer stays valid.
    return cast<TQMFolder>(TQMPrimitiveValue(this, TQMFolderKey));
}

id TQMProjectInfo::containsSingletonActions() {
    return TQMPrimitiveValue(this, TQMContainsSingletonActionsKey);
}

id TQMProjectInfo::folderEffectiveActive() { return VYVObjectGetPrimitiveValueForKey(this, TQMFolderEffectiveActiveKey); }

NSString* TQMProjectInfo::status() {
    return cast<NSString>(TQMPrimitiveValue(this, TQMStatusKey));
}

void TQMProjectInfo::setStatus(NSString* newStatus) {
    id old;
    if (!VYVObjectSetPrimitiveValueIfChanged(this, TQMStatusKey, newStatus, &old))
        return;
    _updateRootTaskCompletionForProjectStatusChange(true);
    auto isActive = [](NSObject* word) { return word && word->isEqual(TQMStatusActive); };
    if (isActive(old) != isActive(newStatus))
        if (TQMTask* root = task())
            root->recursiveNeedsSummaryUpdate(NS("status changed between active and non-active"));
}

void TQMProjectInfo::_updateRootTaskCompletionForProjectStatusChange(bool fromStatusChange) {
    TQMTask* root = task();
    if (!root)
        return;
    NSString* current = status();
    if (current && current->isEqualToString(TQMStatusDone)) {
        if (!root->completed())
            root->setDateCompleted(make<NSDate>());
    } else if (root->completed()) {
        root->setDateCompleted_updateProjectState(nullptr, !fromStatusChange);
    }
}

Ref<TQMProjectInfo> TQMProjectInfo::cloneForRepetition() {
    Ref<TQMProjectInfo> copy = cast<TQMProjectInfo>(
        VYVEntity_VYVEditingContext::insertNewObjectForEntityForName_inEditingContext(TQMProjectInfoEntityName,
                                                                                      editingContext()));
    for (NSString* key : {TQMNextReviewDateKey, TQMLastReviewDateKey, TQMReviewRepetitionStringKey,
                          TQMContainsSingletonActionsKey}) {
        id value = VYVObjectGetPrimitiveValueForKey(this, key);
        VYVObjectSetPrimitiveValueIfChanged(copy, key, value, nullptr);
    }
    return copy;
}
