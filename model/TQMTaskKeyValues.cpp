// The task keys whose setters ask for summary updates: setting them by key, as editors do, must
// recompute what depends on them at the next save.
#include "model/TQMContext.h"
#include "model/TQMLoadedSlot.h"
#include "model/TQMModelKeys.h"
#include "model/TQMTask.h"
#include "platform/Foundation/KeyValueCoding.h"

VORN_PROPERTIES(TQMTask, VORN_PROPERTY(dateToStart, &TQMTask::dateToStart, &TQMTask::setDateToStart),
                VORN_PROPERTY(dateDue, &TQMTask::dateDue, &TQMTask::setDateDue),
                VORN_PROPERTY(estimatedMinutes, &TQMTask::estimatedMinutes, &TQMTask::setEstimatedMinutes),
                VORN_PROPERTY(sequential, &TQMTask::sequential, &TQMTask::setSequential),
                VORN_PROPERTY(context, &TQMTask::context, &TQMTask::setContext))

id TQMTask::dateToStart() { return VYVObjectGetPrimitiveValueForKey(this, TQMDateToStartKey); }

id TQMTask::dateDue() { return VYVObjectGetPrimitiveValueForKey(this, TQMDateDueKey); }

id TQMTask::estimatedMinutes() { return VYVObjectGetPrimitiveValueForKey(this, TQMEstimatedMinutesKey); }

id TQMTask::sequential() { return VYVObjectGetPrimitiveValueForKey(this, TQMSequentialKey); }

TQMContext* TQMTask::context() {
    // The context keeps its registered objects, so the borrowed pointer stays valid.
    return cast<TQMContext>(TQMPrimitiveValue(this, TQMContextKey));
}
