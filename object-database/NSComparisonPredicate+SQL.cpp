#include "object-database/NSComparisonPredicate+SQL.h"

#include "foundation/Base/KZProgrammerErrors.h"
#include "object-database/NSExpression+SQL.h"
#include "object-database/VYVErrors.h"
#include "platform/Foundation/NSNull.h"
#include "platform/Foundation/NSSet.h"

namespace {

NSString* comparisonOperator(NSPredicateOperatorType type) {
    switch (type) {
    case NSLessThanPredicateOperatorType: return NS(" < ");
    case NSLessThanOrEqualToPredicateOperatorType: return NS(" <= ");
    case NSGreaterThanPredicateOperatorType: return NS(" > ");
    case NSGreaterThanOrEqualToPredicateOperatorType: return NS(" >= ");
    case NSEqualToPredicateOperatorType: return NS(" = ");
    case NSNotEqualToPredicateOperatorType: return NS(" != ");
    default: return nullptr;
    }
}

bool isMissing(NSObject* value) { return !value || cast<NSNull>(value); }

bool appendMembership(NSComparisonPredicate* predicate, NSMutableString* sql, VYVEntity* entity,
                      NSMutableArray* constants, Ref<NSError>* outError) {
    if (!_appendSQL_entity_constants_error(predicate->leftExpression(), sql, entity, constants, outError))
        return false;
    sql->appendString(NS(" IN ("));
    NSExpression* right = predicate->rightExpression();
    if (right->expressionType() != NSConstantValueExpressionType) {
        VYVFillError(outError, VYVStatementError, NS("Unable to create SQL query."),
                     NS("Unable convert IN expression with non-constant value; %@."), right);
        return false;
    }
    NSObject* value = right->constantValue();
    std::vector<id> members;
    if (auto* set = cast<NSSet>(value))
        members = set->allObjects()->objects();
    else if (auto* array = cast<NSArray>(value))
        members = array->objects();
    else
        members = {value};
    bool first = true;
    for (const id& member : members) {
        constants->addObject(VYVSQLConstantForValue(member));
        sql->appendString(first ? NS("?") : NS(", ?"));
        first = false;
    }
    sql->appendString(NS(")"));
    return true;
}

}  // namespace

bool _appendSQL_entity_constants_error(NSComparisonPredicate* predicate, NSMutableString* sql, VYVEntity* entity,
                                       NSMutableArray* constants, Ref<NSError>* outError) {
    NSPredicateOperatorType type = predicate->predicateOperatorType();
    NSExpression* left = predicate->leftExpression();
    NSExpression* right = predicate->rightExpression();
    if (NSString* op = comparisonOperator(type)) {
        if (!_appendSQL_entity_constants_error(left, sql, entity, constants, outError))
            return false;
        if (right->expressionType() != NSConstantValueExpressionType || !isMissing(right->constantValue())) {
            sql->appendString(op);
            return _appendSQL_entity_constants_error(right, sql, entity, constants, outError);
        }
        if (type == NSEqualToPredicateOperatorType)
            sql->appendString(NS(" IS NULL"));
        else if (type == NSNotEqualToPredicateOperatorType)
            sql->appendString(NS(" IS NOT NULL"));
        else
            KZRaiseAbstract(predicate, "_appendSQL:entity:constants:error: (ordering against a missing value)");
        return true;
    }
    if (type == NSBeginsWithPredicateOperatorType || type == NSContainsPredicateOperatorType) {
        sql->appendString(type == NSBeginsWithPredicateOperatorType ? NS("VYVStartsWith(") : NS("VYVContains("));
        if (!_appendSQL_entity_constants_error(left, sql, entity, constants, outError))
            return false;
        sql->appendString(NS(", "));
        if (!_appendSQL_entity_constants_error(right, sql, entity, constants, outError))
            return false;
        sql->appendFormat(NS(", %d)"), static_cast<int>(predicate->options()));
        return true;
    }
    if (type == NSInPredicateOperatorType)
        return appendMembership(predicate, sql, entity, constants, outError);
    VYVFillError(outError, VYVStatementError, NS("Unable to create SQL query."),
                 NS("Unable convert predicate of type %d (%@)."), static_cast<int>(type), predicate);
    return false;
}
