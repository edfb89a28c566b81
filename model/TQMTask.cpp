#include "model/TQMTask.h"

#include "model/TQMModelKeys.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSSet.h"

VORN_DEFINE_CLASS(TQMTask, TQMTreeObject)
VYV_CLASS_OPERATIONS(TQMTask, TQMTaskClassOperations)

void TQMTaskClassOperations::addDerivedPropertyNames_withEntity(NSMutableSet* names, VYVEntity* entity) {
    TQMTreeObjectClassOperations::addDerivedPropertyNames_withEntity(names, entity);
    for (NSString* name :
         {TQMContainingProjectInfoKey, TQMNextTaskOfProjectInfoKey, TQMChildrenCountAvailableKey,
          TQMChildrenCountCompletedKey, TQMHasCompletedDescendantKey, TQMHasFlaggedTaskInTreeKey,
          TQMMinimumEstimateInTreeKey, TQMMaximumEstimateInTreeKey, TQMHasUnestimatedLeafTaskInTreeKey, TQMBlockedKey,
          TQMBlockedByFutureStartDateKey, TQMIsDueSoonKey, TQMIsOverdueKey, TQMContainsNextTaskKey,
          TQMContainingProjectContainsSingletonsKey, TQMEffectiveDateToStartKey, TQMEffectiveDateDueKey,
          TQMEffectiveFlaggedKey, TQMEffectiveInInboxKey, TQMEffectiveContainingProjectInfoActiveKey,
          TQMEffectiveContainingProjectInfoRemainingKey})
        names->addObject(name);
}
