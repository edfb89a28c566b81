/*
 * Finds entities by name and loads faults in bulk. fetchFaults_error sorts the faults by entity,
 * asks TQMFaultFetchBatchSize how many fit into one statement, and runs an "in" fetch for each
 * part. The fetched arrays are dropped, as the fetches are run for their effect on the objects in
 * the context.
 */
#include "model/VYVEditingContext+TQMExtensions.h"

#include <sqlite3.h>

#include <algorithm>
#include <vector>

#include "object-database/VYVDatabase.h"
#include "object-database/VYVEditingContext.h"
#include "object-database/VYVEntity.h"
#include "object-database/VYVFetchRequest.h"
#include "object-database/VYVModel.h"
#include "object-database/VYVObject.h"
#include "platform/Foundation/NSComparisonPredicate.h"
#include "platform/Foundation/NSExpression.h"
#include "platform/Foundation/NSMutableArray.h"

VYVEntity* entityNamed(VYVEditingContext* self, NSString* name) {
    VYVDatabase* database = self ? self->database() : nullptr;
    return database && database->model() ? database->model()->entityNamed(name) : nullptr;
}

NSUInteger TQMFaultFetchBatchSize(VYVEditingContext* context) {
    // A few variables stay free for whatever else a translated fetch binds.
    constexpr int kReserved = 16;
    // Used when there is no open connection to ask.
    int limit = 999;
    if (VYVDatabase* database = context ? context->database() : nullptr)
        if (sqlite3* handle = database->_sqlite())
            limit = sqlite3_limit(handle, SQLITE_LIMIT_VARIABLE_NUMBER, -1);
    // A limit of 999 gives 983. The lower bound of 1 matters to the caller: a step of 0 would keep
    // its loop from ending.
    return static_cast<NSUInteger>(std::max(1, limit - kReserved));
}

bool fetchFaults_error(VYVEditingContext* self, NSArray* objects, Ref<NSError>* outError) {
    if (!self || !objects)
        return true;
    // Groups stand in the order in which their first fault appears, and the fetches run in that
    // order.
    std::vector<std::pair<VYVEntity*, Ref<NSMutableArray>>> faultsByEntity;
    for (NSObject* object : *objects) {
        auto* persistent = cast<VYVObject>(object);
        // Objects that are not persistent or are already loaded cost no query.
        if (!persistent || !persistent->isFault())
            continue;
        auto group = std::find_if(faultsByEntity.begin(), faultsByEntity.end(),
                                  [&](const auto& entry) { return entry.first == persistent->entity(); });
        if (group == faultsByEntity.end()) {
            faultsByEntity.emplace_back(persistent->entity(), NSMutableArray::array());
            group = faultsByEntity.end() - 1;
        }
        group->second->addObject(persistent);
    }
    const NSUInteger batchSize = TQMFaultFetchBatchSize(self);
    for (const auto& [entity, faults] : faultsByEntity) {
        // With a batch size of 983, 2000 faults are fetched as 983, 983 and 34.
        for (NSUInteger start = 0; start < faults->count(); start += batchSize) {
            Ref<NSMutableArray> batch = NSMutableArray::array();
            for (NSUInteger i = start; i < std::min(faults->count(), start + batchSize); ++i)
                batch->addObject(faults->objectAtIndex(i));
            Ref<VYVFetchRequest> request = make<VYVFetchRequest>();
            request->setEntity(entity);
            request->setPredicate(NSComparisonPredicate::predicateWithLeftExpression_rightExpression_modifier_type_options(
                NSExpression::expressionForEvaluatedObject(), NSExpression::expressionForConstantValue(batch),
                NSDirectPredicateModifier, NSInPredicateOperatorType, 0));
            // Parts fetched before a failure are not undone.
            if (!self->executeFetchRequest_error(request, outError))
                return false;
        }
    }
    return true;
}
