/*
 * Builds the SQL text and bound constants for a single comparison predicate. The entry point at
 * the end chooses by operator: ordering and equality go to appendComparison, IN to
 * appendMembership, begins with and contains are written in place, and the rest are refused.
 * Operands are classified before any text is added, so refusing a mix of objects and values adds
 * nothing to the SQL. After that, text and constants grow together, and operands must be appended
 * in the order in which their placeholders stand.
 */
#include "object-database/NSComparisonPredicate+SQL.h"

#include "foundation/Base/KZProgrammerErrors.h"
#include "object-database/NSExpression+SQL.h"
#include "object-database/VYVErrors.h"
#include "platform/Foundation/NSNull.h"
#include "platform/Foundation/NSSet.h"

namespace {

// The spaces belong to the result, which is put straight between two operands: "rank", " <= " and
// "?" give "rank <= ?". Null tells the entry point to try the other operator kinds.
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

// Returns false in each case, so that a caller can fill the error and leave in one statement.
bool refuse(NSComparisonPredicate* predicate, Ref<NSError>* outError) {
    VYVFillError(outError, VYVStatementError, NS("Unable to create SQL query."),
                 NS("Unable convert predicate of type %d (%@)."), static_cast<int>(predicate->predicateOperatorType()),
                 predicate);
    return false;
}

// Other option bits are masked out before VYVCompare is chosen; begins with and contains pass
// their options on unmasked.
constexpr NSUInteger textOptions = NSCaseInsensitivePredicateOption | NSDiacriticInsensitivePredicateOption;

// With the text options, "x IN (a, b)" compares through "VYVCompare", each member in turn.
bool appendMembership(NSComparisonPredicate* predicate, NSMutableString* sql, VYVEntity* entity,
                      NSMutableArray* constants, Ref<NSError>* outError) {
    NSExpression* left = predicate->leftExpression();
    NSExpression* right = predicate->rightExpression();
    if (right->expressionType() != NSConstantValueExpressionType) {
        // The left side is translated first so that its own error, such as an unknown key path, is
        // reported ahead of the one about the right side.
        if (!_appendSQL_entity_constants_error(left, sql, entity, constants, outError))
            return false;
        VYVFillError(outError, VYVStatementError, NS("Unable to create SQL query."),
                     NS("Unable convert IN expression with non-constant value; %@."), right);
        return false;
    }
    // A value that is neither a set nor an array counts as a list of one, so IN over the text
    // "one" gives "context IN (?)".
    NSObject* value = right->constantValue();
    std::vector<id> members;
    if (auto* set = cast<NSSet>(value))
        members = set->allObjects()->objects();
    else if (auto* array = cast<NSArray>(value))
        members = array->objects();
    else
        members = {value};
    VYVSQLOperand operand = VYVSQLOperandOfExpression(left, entity);
    // One member of the wrong kind refuses the whole IN, and this must be known before the first
    // member is written.
    for (const id& member : members)
        if (VYVSQLOperandsMixObjectsAndValues(operand, VYVSQLOperandOfConstant(member)))
            return refuse(predicate, outError);
    PredicateAffinity affinity = PredicateComparisonAffinity(operand.affinity, PredicateAffinity::None);
    NSUInteger options = predicate->options() & textOptions;
    // An empty list takes the plain form below, because an OR over no members would leave a bare
    // "()".
    if (options && operand.comparesText && !members.empty()) {
        sql->appendString(NS("("));
        for (size_t index = 0; index < members.size(); ++index) {
            sql->appendString(index == 0 ? NS("VYVCompare(") : NS(" OR VYVCompare("));
            // Each call compares one pair, so the left operand is repeated for each member. The
            // outer parentheses keep the ORs together under a NOT or beside an AND.
            if (!_appendSQL_entity_constants_error(left, sql, entity, constants, outError))
                return false;
            sql->appendString(NS(", "));
            VYVAppendSQLConstant(members[index], affinity, sql, constants);
            sql->appendFormat(NS(", %d) = 0"), static_cast<int>(options));
        }
        sql->appendString(NS(")"));
        return true;
    }
    if (!_appendSQL_entity_constants_error(left, sql, entity, constants, outError))
        return false;
    // With no members this gives "name IN ()", which SQLite accepts and finds false for each row.
    sql->appendString(NS(" IN ("));
    for (size_t index = 0; index < members.size(); ++index) {
        if (index > 0)
            sql->appendString(NS(", "));
        VYVAppendSQLConstant(members[index], affinity, sql, constants);
    }
    sql->appendString(NS(")"));
    return true;
}

// Ordering and equality. Constants take the affinity of the column they meet; with the text
// options on a text operand the comparison goes through "VYVCompare", which orders as the
// in-memory evaluation does.
bool appendComparison(NSComparisonPredicate* predicate, NSString* op, NSMutableString* sql, VYVEntity* entity,
                      NSMutableArray* constants, Ref<NSError>* outError) {
    NSPredicateOperatorType type = predicate->predicateOperatorType();
    NSExpression* left = predicate->leftExpression();
    NSExpression* right = predicate->rightExpression();
    // In SQL "name = NULL" is true for no row, hence the separate IS forms. Only the right side is
    // tested here.
    if (right->expressionType() == NSConstantValueExpressionType && isMissing(right->constantValue())) {
        if (!_appendSQL_entity_constants_error(left, sql, entity, constants, outError))
            return false;
        // Ordering against a missing value raises instead of returning false, so outError stays
        // unfilled.
        if (type == NSEqualToPredicateOperatorType)
            sql->appendString(NS(" IS NULL"));
        else if (type == NSNotEqualToPredicateOperatorType)
            sql->appendString(NS(" IS NOT NULL"));
        else
            KZRaiseAbstract(predicate, "_appendSQL:entity:constants:error: (ordering against a missing value)");
        return true;
    }
    VYVSQLOperand leftOperand = VYVSQLOperandOfExpression(left, entity);
    VYVSQLOperand rightOperand = VYVSQLOperandOfExpression(right, entity);
    bool ordering = type != NSEqualToPredicateOperatorType && type != NSNotEqualToPredicateOperatorType;
    // Two objects may be tested for equality, which compares their keys, but ordering is refused
    // as soon as either side is an object.
    if ((ordering && (leftOperand.standsForObjects || rightOperand.standsForObjects)) ||
        VYVSQLOperandsMixObjectsAndValues(leftOperand, rightOperand))
        return refuse(predicate, outError);
    // One affinity serves both sides, so a constant is converted alike on the left or the right: 5
    // beside the text column "name" binds as "5".
    PredicateAffinity affinity = PredicateComparisonAffinity(leftOperand.affinity, rightOperand.affinity);
    NSUInteger options = predicate->options() & textOptions;
    bool throughFunction = options && (leftOperand.comparesText || rightOperand.comparesText);
    if (throughFunction)
        sql->appendString(NS("VYVCompare("));
    if (!VYVAppendSQLOperand(left, affinity, sql, entity, constants, outError))
        return false;
    sql->appendString(throughFunction ? NS(", ") : op);
    if (!VYVAppendSQLOperand(right, affinity, sql, entity, constants, outError))
        return false;
    // In the function form the operator moves behind the call and compares its result with zero,
    // as in "VYVCompare(name, ?, 3) <= 0".
    if (throughFunction)
        sql->appendFormat(NS(", %d)%@0"), static_cast<int>(options), op);
    return true;
}

}  // namespace

bool _appendSQL_entity_constants_error(NSComparisonPredicate* predicate, NSMutableString* sql, VYVEntity* entity,
                                       NSMutableArray* constants, Ref<NSError>* outError) {
    NSPredicateOperatorType type = predicate->predicateOperatorType();
    NSExpression* left = predicate->leftExpression();
    NSExpression* right = predicate->rightExpression();
    if (NSString* op = comparisonOperator(type))
        return appendComparison(predicate, op, sql, entity, constants, outError);
    if (type == NSBeginsWithPredicateOperatorType || type == NSContainsPredicateOperatorType) {
        if (VYVSQLOperandOfExpression(left, entity).standsForObjects || VYVSQLOperandOfExpression(right, entity).standsForObjects)
            return refuse(predicate, outError);
        sql->appendString(type == NSBeginsWithPredicateOperatorType ? NS("VYVStartsWith(") : NS("VYVContains("));
        // These operands go through the plain expression overload, so constants get no column
        // affinity here.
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
    // Ends with, like and matches are among the operators that arrive here.
    return refuse(predicate, outError);
}
