#include "model/TQMContext.h"

#include "model/TQMErrors.h"
#include "model/TQMModelKeys.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSSet.h"

VORN_DEFINE_CLASS(TQMContext, TQMActiveObject)

Ref<NSString> TQMContext::displayStringForEmptyName() { return TQMLocalizedString(NS("untitled context")); }
VYV_CLASS_OPERATIONS(TQMContext, TQMContextClassOperations)

NSArray* TQMContextClassOperations::allowedStatuses() {
    static NSArray* const statuses =
        NSArray::arrayWithObjects({TQMStatusActive, TQMStatusInactive, TQMStatusDropped}).leakRef();
    return statuses;
}

void TQMContextClassOperations::addDerivedPropertyNames_withEntity(NSMutableSet* names, VYVEntity* entity) {
    TQMActiveObjectClassOperations::addDerivedPropertyNames_withEntity(names, entity);
    for (NSString* name : {TQMRemainingTaskCountKey, TQMAvailableTaskCountKey, TQMLocalNumberOfDueSoonTasksKey,
                           TQMLocalNumberOfOverdueTasksKey, TQMTotalNumberOfDueSoonTasksKey,
                           TQMTotalNumberOfOverdueTasksKey})
        names->addObject(name);
}

void TQMContextClassOperations::computeNonDateModifyingPropertyNameSet_withEntity(NSMutableSet* names,
                                                                                 VYVEntity* entity) {
    TQMActiveObjectClassOperations::computeNonDateModifyingPropertyNameSet_withEntity(names, entity);
    names->addObject(TQMTasksKey);
}
