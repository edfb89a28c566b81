/*
 * Fetches the tasks of one forecast section, sorts them and works out which badge they call for.
 * The owner sets the mode and both dates and then calls reload(), which takes its filter from
 * predicate() and its order from sortDescriptors(); both branch on the mode. The sorted result is
 * kept through setTasks(), and the badge looks at it first before running narrower fetches of its
 * own. Changing a date or the mode does not fetch by itself, so reload() has to follow.
 */
#include "app/Forecast/ForecastOutlineNode.h"

#include "app/Classes/AppController.h"
#include "app/Classes/Editors/CopiedString.h"
#include "model/TQMDataStore.h"
#include "model/TQMEditingContext.h"
#include "model/TQMModel.h"
#include "model/TQMModelKeys.h"
#include "model/TQMPerspective.h"
#include "model/TQMTask.h"
#include "object-database/VYVFetchRequest.h"
#include "object-database/VYVEntity.h"
#include "object-database/VYVModel.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSSortDescriptor.h"
#include "platform/UIKit/UIImage.h"

VORN_DEFINE_CLASS(ForecastOutlineNode, OutlineNode)

namespace {

// The tasks the predicate selects in the application's editing context; empty without one or
// after a failed fetch.
Ref<NSArray> fetchTasks(NSPredicate* predicate) {
    AppController* app = AppController_Common::appController();
    TQMEditingContext* context = app ? app->editingContext() : nullptr;
    if (!context)
        return NSArray::array();
    Ref<VYVFetchRequest> request = make<VYVFetchRequest>();
    TQMDataStore* store = TQMDataStore::dataStoreForEditingContext(context);
    // The entity must belong to the model the context's store works with; the shared model stands
    // in only when the context has no data store.
    request->setEntity((store ? store->model() : TQMModel())->entityNamed(TQMTaskEntityName));
    request->setPredicate(predicate);
    // No error object is asked for: a failed fetch shows only as null, which becomes an empty
    // array below, so callers can use the result without a null check.
    Ref<NSMutableArray> found = context->executeFetchRequest_error(request, nullptr);
    return found ? Ref<NSArray>(found) : NSArray::array();
}

bool anyTask(NSPredicate* predicate) { return fetchTasks(predicate)->count() > 0; }

}  // namespace

// A section made this way has no parent and creates no child nodes.
ForecastOutlineNode::ForecastOutlineNode(OutlineNodeController* controller, NSObject* representedObject)
    : ForecastOutlineNode(controller, representedObject, nullptr, false,
                          OutlineNodeExpansionContext::defaultExpansionContext()) {}

ForecastOutlineNode::ForecastOutlineNode(OutlineNodeController* controller, NSObject* representedObject,
                                         OutlineNode* parentNode, bool createChildOutlineNodes,
                                         OutlineNodeExpansionContext* expansionContext)
    : OutlineNode(Unloaded(), controller, representedObject, parentNode, createChildOutlineNodes, expansionContext) {
    // Gives the node an empty child list from the start; its actions are kept as tasks instead.
    setChildOutlineNodes(NSArray::array());
}

void ForecastOutlineNode::setShortDayName(NSString* name) { _shortDayName = copiedString(name); }
void ForecastOutlineNode::setDayMonthDate(NSString* text) { _dayMonthDate = copiedString(text); }

Ref<UIImage> ForecastOutlineNode::image() const { return UIImage::imageNamed(NS("Sidebar-Due.png")); }

// Passes the dates on unchecked, so callers make sure both are set first, as reload() does.
Ref<NSPredicate> ForecastOutlineNode::predicate() {
    if (_actionListMode == ForecastActionListModeStarting)
        return AppController::predicateForItemsStartableBetweenStartDate_endDate(_startDate, _endDate);
    return AppController::predicateForItemsOverdueBetweenStartDate_endDate(_startDate, _endDate);
}

// The start order and the fallback are made once and deliberately never released. The due order is
// asked for on each call, so a change in AppController's answer takes effect at the next reload;
// the fallback serves only while that answer is null.
Ref<NSArray> ForecastOutlineNode::sortDescriptors() const {
    if (_actionListMode == ForecastActionListModeStarting) {
        static NSArray* const startSort = TQMPerspective::actionSortDescriptorsForIdentifier(NS("start")).leakRef();
        return startSort;
    }
    NSArray* dueSort = AppController::dueActionSortDescriptors();
    if (dueSort)
        return dueSort;
    static NSArray* const fallback = TQMPerspective::actionSortDescriptorsForIdentifier(NS("due")).leakRef();
    return fallback;
}

void ForecastOutlineNode::reload() {
    if (!_startDate || !_endDate)
        return;
    setTasks(fetchTasks(predicate())->sortedArrayUsingDescriptors(sortDescriptors()));
}

// Tests the more urgent state first, so a section with both overdue and due-soon tasks shows
// overdue. The early return spares the fetches when the last reload found nothing.
int32_t ForecastOutlineNode::taskPreferredBadgeStyle() {
    if (!tasks() || tasks()->count() == 0 || !_startDate || !_endDate)
        return ForecastBadgeStyleNone;
    Ref<NSDate> now = NSDate::date();
    // The range ends at now, not at the section's end. For a day seen at 14:00, a task due at 9:00
    // counts as overdue and one due at 18:00 does not. A section that starts after now is skipped,
    // since its range would run backwards.
    if (_startDate->compare(now) != NSOrderedDescending &&
        anyTask(AppController::predicateForItemsOverdueBetweenStartDate_endDate(_startDate, now)))
        return ForecastBadgeStyleOverdue;
    if (anyTask(AppController::predicateForItemsDueSoonAndStartableBetweenStartDate_endDate(_startDate, _endDate)))
        return ForecastBadgeStyleDueSoon;
    return ForecastBadgeStyleNone;
}

bool ForecastOutlineNode::isSortOrderInvalidatedByChangedValuesInTask(TQMTask* task) {
    if (!task || task->isInserted() || !task->isUpdated())
        return false;
    Ref<NSDictionary> changed = task->changedValues();
    if (!changed)
        return false;
    // The descriptors follow the current mode, so the question is whether the order reload() would
    // now use depends on a changed value. One matching key is enough.
    Ref<NSArray> descriptors = sortDescriptors();
    for (const id& descriptor : descriptors->objects()) {
        NSSortDescriptor* sort = cast<NSSortDescriptor>(descriptor.get());
        if (sort && sort->key() && changed->objectForKey(sort->key()))
            return true;
    }
    return false;
}
