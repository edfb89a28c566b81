/*
 * Resolves the operands of a comparison in two separate ways: as SQL text with bound constants,
 * and as a VYVSQLOperand that describes what they compare as. Both ways look key paths up through
 * columnForKeyPath, so they agree on what is a column. Callers classify both operands first,
 * derive a common affinity, and then append them. Classifying reports no errors; an operand that
 * cannot be translated fails when it is appended.
 */
#include "object-database/NSExpression+SQL.h"

#include "object-database/VYVAttribute.h"
#include "object-database/VYVEntity.h"
#include "object-database/VYVErrors.h"
#include "object-database/VYVObject.h"
#include "object-database/VYVRelationship.h"
#include "object-database/VYVSQL.h"
#include "platform/Foundation/NSNull.h"
#include "platform/Foundation/NSNumber.h"

namespace {

// The search is by identity among the schema properties, so a property the entity knows by name
// but does not list there is no column.
bool isColumn(VYVEntity* entity, VYVProperty* property) {
    return property && entity->_schemaProperties()->indexOfObjectIdenticalTo(property) != static_cast<NSUInteger>(NSNotFound);
}

// The default value, with a null property, means that no column was found. The flag tells "parent"
// from "parent.persistentIdentifier", which share a column but compare as an object and as a
// value.
struct KeyPathColumn {
    VYVProperty* property = nullptr;
    // A to-one relationship followed by its destination's primary-key name.
    bool throughDestinationKey = false;
};

// The column a key path stands for, or none: a column's own name, or a to-one relationship
// followed by its destination's primary-key name (the foreign key holds that key).
KeyPathColumn columnForKeyPath(VYVEntity* entity, NSString* keyPath) {
    VYVProperty* property = entity->propertyNamed(keyPath);
    if (isColumn(entity, property))
        return {property, false};
    Ref<NSArray> parts = keyPath->componentsSeparatedByString(NS("."));
    // Only a single hop is resolved: "parent.persistentIdentifier.x" has three parts and finds no
    // column.
    if (parts->count() != 2)
        return {};
    auto* relationship = cast<VYVRelationship>(entity->propertyNamed(static_cast<NSString*>(parts->objectAtIndex(0))));
    // The cast gives null for an attribute, and isColumn rejects null, so this test must come
    // before the destination entity is read.
    if (!isColumn(entity, relationship) ||
        !relationship->destinationEntity()->primaryKeyAttribute()->name()->isEqual(parts->objectAtIndex(1)))
        return {};
    return {relationship, true};
}

// The attribute whose values the column holds: the property's own, or the destination's key.
VYVAttribute* valueAttribute(VYVProperty* property) {
    if (auto* attribute = cast<VYVAttribute>(property))
        return attribute;
    // Anything but an attribute is taken to be a relationship without a check, so pass only
    // properties of these two kinds.
    return static_cast<VYVRelationship*>(property)->destinationEntity()->primaryKeyAttribute();
}

}  // namespace

// The object is swapped for its key before the null test, so a null key also becomes the null
// object.
NSObject* VYVSQLConstantForValue(NSObject* value) {
    if (auto* object = cast<VYVObject>(value))
        value = object->objectID()->primaryKey();
    return value ? value : NSNull::null();
}

bool _appendSQL_entity_constants_error(NSExpression* expression, NSMutableString* sql, VYVEntity* entity,
                                       NSMutableArray* constants, Ref<NSError>* outError) {
    switch (expression->expressionType()) {
    case NSConstantValueExpressionType:
        VYVAppendSQLConstant(expression->constantValue(), PredicateAffinity::None, sql, constants);
        return true;
    case NSEvaluatedObjectExpressionType: sql->appendString(entity->primaryKeyAttribute()->name()); return true;
    case NSKeyPathExpressionType:
        // The column's own name is written and not the key path, so "parent.persistentIdentifier"
        // comes out as "parent".
        if (VYVProperty* column = columnForKeyPath(entity, expression->keyPath()).property) {
            sql->appendString(column->name());
            return true;
        }
        VYVFillError(outError, VYVStatementError, NS("Unable to create SQL query."),
                     NS("Unable convert key path '%@' to a column of entity '%@'."), expression->keyPath(),
                     entity->name());
        return false;
    default: break;
    }
    VYVFillError(outError, VYVStatementError, NS("Unable to create SQL query."),
                 NS("Unable convert expression of type %d (%@)."), static_cast<int>(expression->expressionType()),
                 expression);
    return false;
}

VYVSQLOperand VYVSQLOperandOfExpression(NSExpression* expression, VYVEntity* entity) {
    switch (expression->expressionType()) {
    case NSEvaluatedObjectExpressionType:
        // The evaluated object has the affinity of its key column but still counts as an object,
        // not as a value or text.
        return {VYVAffinityOfAttributeType(entity->primaryKeyAttribute()->type()), false, true, false};
    case NSKeyPathExpressionType: {
        KeyPathColumn column = columnForKeyPath(entity, expression->keyPath());
        // An unresolved key path gets a neutral operand, which passes the mixing test; the error
        // comes when the expression is appended.
        if (!column.property)
            return {};
        int32_t type = valueAttribute(column.property)->type();
        bool objects = column.property->isRelationship() && !column.throughDestinationKey;
        // "parent" stands for objects, while "parent.persistentIdentifier" stands for values and
        // compares as text if the destination's key is a string.
        return {VYVAffinityOfAttributeType(type), !objects && type == VYVAttributeTypeString, objects, !objects};
    }
    case NSConstantValueExpressionType: return VYVSQLOperandOfConstant(expression->constantValue());
    default: return {};
    }
}

// Affinity and comparesText keep their defaults even for a string, so it is the column on the
// other side that brings in conversion and the text options.
VYVSQLOperand VYVSQLOperandOfConstant(NSObject* value) {
    VYVSQLOperand operand;
    operand.standsForObjects = cast<VYVObject>(value) != nullptr;
    operand.standsForValues = !operand.standsForObjects && value && !cast<NSNull>(value);
    return operand;
}

bool VYVSQLOperandsMixObjectsAndValues(const VYVSQLOperand& left, const VYVSQLOperand& right) {
    return (left.standsForObjects && right.standsForValues) || (left.standsForValues && right.standsForObjects);
}

void VYVAppendSQLConstant(NSObject* value, PredicateAffinity affinity, NSMutableString* sql, NSMutableArray* constants) {
    NSObject* bound = VYVSQLConstantForValue(value);
    id converted = PredicateValueWithAffinity(bound, affinity);
    auto* number = cast<NSNumber>(converted);
    // If conversion yields a floating number, the value from before the conversion is bound: "2.5"
    // beside a number column stays the text "2.5", while " +5 " binds as the integer 5.
    constants->addObject(number && number->isFloatingPoint() ? bound : converted.get());
    sql->appendString(NS("?"));
}

bool VYVAppendSQLOperand(NSExpression* expression, PredicateAffinity affinity, NSMutableString* sql, VYVEntity* entity,
                         NSMutableArray* constants, Ref<NSError>* outError) {
    // The affinity matters to constants alone; a column is written as it is.
    if (expression->expressionType() != NSConstantValueExpressionType)
        return _appendSQL_entity_constants_error(expression, sql, entity, constants, outError);
    VYVAppendSQLConstant(expression->constantValue(), affinity, sql, constants);
    return true;
}
