/*
 * Supplies the shared behaviour of model objects: their life state, their requests for summary
 * updates and the default class operations. Each save records in willSave whether it deletes the
 * object, and the life check reads that flag together with the current state. Summary requests
 * pass through that check before they reach the editing context.
 */
#include "model/TQMObject.h"

#include "model/TQMEditingContext.h"
#include "model/TQMModelKeys.h"
#include "object-database/VYVEntity.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSArray.h"

VORN_DEFINE_CLASS(TQMObject, VYVObject)
VYV_CLASS_OPERATIONS(TQMObject, TQMObjectClassOperations)

NSArray* TQMObjectClassOperations::allowedStatuses() { return allStatuses(); }

NSArray* TQMObjectClassOperations::allStatuses() {
    // Built on the first call and kept for the life of the process, so callers get a shared array
    // that they do not own.
    static NSArray* const statuses =
        NSArray::arrayWithObjects({TQMStatusActive, TQMStatusInactive, TQMStatusDone, TQMStatusDropped}).leakRef();
    return statuses;
}

TQMObjectClassOperations* TQMObjectClassOperations::forClass(Class* cls) {
    // The dynamic cast gives null when the operations found are not those of a model class.
    return dynamic_cast<TQMObjectClassOperations*>(VYVObjectClassOperations::forClass(cls));
}

bool TQMObject::hasBeenDeletedOrInvalidated() {
    return isDeleted() || lastSaveWasDeletion() || isInvalid() || !editingContext();
}

// The inserted test lets an object that was deleted by a save and then inserted again count as
// live, although the flag is still set.
bool TQMObject::lastSaveWasDeletion() { return !isInserted() && _lastSaveWasDeletion; }

void TQMObject::needsSummaryUpdate(NSString*) {
    if (hasBeenDeletedOrInvalidated())
        return;
    // A context of another class has no summary queue, so the request ends here.
    if (auto* context = cast<TQMEditingContext>(editingContext()))
        context->objectNeedsSummaryUpdate(this);
}

id TQMObject::valueForSetting(NSString* name) {
    auto* context = cast<TQMEditingContext>(editingContext());
    return context ? context->settingValueForKey(name) : nullptr;
}

void TQMObject::updateSummaries() {}

void TQMObject::awakeFromUnarchive() {
    if (!isInserted())
        needsSummaryUpdate(NS("awoke from archive"));
}

bool TQMObject::hasManagedProperty(NSString* name) { return name && entity() && entity()->propertyNamed(name); }

void TQMObject::willSave() {
    // Recorded before the base class runs, so the answer already holds during the save. Every save
    // overwrites it, so a later one that does not delete resets it to false.
    _lastSaveWasDeletion = isDeleted();
    VYVObject::willSave();
}

bool TQMObject::validateValue_forKey_error(id*, NSString*, Ref<NSError>*) { return true; }
