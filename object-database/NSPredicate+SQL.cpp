/*
 * Sends a predicate to the compound or comparison translation by its class, and writes the two
 * constant predicates itself.
 */
#include "object-database/NSPredicate+SQL.h"

#include "foundation/Base/KZProgrammerErrors.h"
#include "object-database/NSComparisonPredicate+SQL.h"
#include "object-database/NSCompoundPredicate+SQL.h"

bool _appendSQL_entity_constants_error(NSPredicate* predicate, NSMutableString* sql, VYVEntity* entity,
                                       NSMutableArray* constants, Ref<NSError>* outError) {
    if (auto* compound = cast<NSCompoundPredicate>(predicate))
        return _appendSQL_entity_constants_error(compound, sql, entity, constants, outError);
    if (auto* comparison = cast<NSComparisonPredicate>(predicate))
        return _appendSQL_entity_constants_error(comparison, sql, entity, constants, outError);
    // Presence is tested apart from the value, so a constant false still gives "1=0", while a
    // predicate of another kind with no constant value raises.
    if (!predicate->constantValue())
        KZRaiseAbstract(predicate, "_appendSQL:entity:constants:error:");
    sql->appendString(*predicate->constantValue() ? NS("1=1") : NS("1=0"));
    return true;
}
