/*
 * Writes a compound predicate as one parenthesised condition, passing each subpredicate to the
 * general predicate overload, which leads back here for nested compounds.
 */
#include "object-database/NSCompoundPredicate+SQL.h"

bool _appendSQL_entity_constants_error(NSCompoundPredicate* predicate, NSMutableString* sql, VYVEntity* entity,
                                       NSMutableArray* constants, Ref<NSError>* outError) {
    // The parentheses keep the grouping of the predicate tree, since SQL binds AND tighter than
    // OR: an OR inside an AND would otherwise be split.
    sql->appendString(NS("("));
    NSArray* subpredicates = predicate->subpredicates();
    if (predicate->compoundPredicateType() == NSNotPredicateType) {
        sql->appendString(NS("NOT "));
        auto* last = static_cast<NSPredicate*>(subpredicates->lastObject());
        if (last && !_appendSQL_entity_constants_error(last, sql, entity, constants, outError))
            return false;
    } else {
        NSString* joiner = predicate->compoundPredicateType() == NSAndPredicateType ? NS(" AND ") : NS(" OR ");
        bool first = true;
        for (const id& subpredicate : *subpredicates) {
            if (!first)
                sql->appendString(joiner);
            first = false;
            // The first failure ends the loop with the error that the subpredicate filled in.
            if (!_appendSQL_entity_constants_error(static_cast<NSPredicate*>(subpredicate.get()), sql, entity, constants,
                                                   outError))
                return false;
        }
    }
    sql->appendString(NS(")"));
    return true;
}
