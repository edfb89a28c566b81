// Completion as a check box: the population of a task, a project or a context, and setting it.
#include "model/TQMContext.h"
#include "model/TQMModelKeys.h"
#include "model/TQMProjectInfo.h"
#include "model/TQMTask.h"
#include "outline-types/DataTypes/ZWPopulation.h"
#include "platform/Foundation/KeyValueCoding.h"
#include "platform/Foundation/NSDate.h"

// A task's population can be set as well as read by key, while a context's is registered read-only
// because it has a getter alone.
VORN_PROPERTIES(TQMTask, VORN_PROPERTY(completedPopulation, &TQMTask::completedPopulation,
                                       &TQMTask::setCompletedPopulation))
VORN_PROPERTIES(TQMContext, VORN_READONLY_PROPERTY(completedPopulation, &TQMContext::completedPopulation))

namespace {

// The total is fixed at one, so the answer is 1 of 1 or 0 of 1 and never a partly filled
// population.
Ref<ZWPopulation> oneOfOneWhen(bool on) { return ZWPopulation::newPopulation_ofTotal(on ? 1 : 0, 1); }

bool allOn(ZWPopulation* population) { return population && population->populationState() == ZWPopulationStateAll; }

}  // namespace

Ref<ZWPopulation> TQMTask::completedPopulation() { return oneOfOneWhen(completed()); }

void TQMTask::setCompletedPopulation(ZWPopulation* population) {
    // A null or partly filled population counts as off here. Turning off writes only when the task
    // is completed, so an open task is left untouched.
    if (allOn(population))
        _setDateCompletedIfNotYetCompleted(make<NSDate>());
    else if (completed())
        setDateCompleted(nullptr);
}

Ref<ZWPopulation> TQMContext::completedPopulation() { return oneOfOneWhen(false); }

Ref<ZWPopulation> TQMProjectInfo::projectCompletedPopulation() {
    NSString* current = status();
    // A project without a status counts as not done.
    return oneOfOneWhen(current && current->isEqualToString(TQMStatusDone));
}

void TQMProjectInfo::setProjectCompletedPopulation(ZWPopulation* population) {
    Ref<ZWPopulation> current = projectCompletedPopulation();
    // An equal population writes nothing. This keeps any status other than done: such a project
    // already reads 0 of 1, so setting 0 of 1 does not turn it active.
    if (population && current->isEqual(population))
        return;
    setStatus(allOn(population) ? TQMStatusDone : TQMStatusActive);
}
