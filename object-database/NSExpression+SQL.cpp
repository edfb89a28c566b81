#include "object-database/NSExpression+SQL.h"

#include "object-database/VYVAttribute.h"
#include "object-database/VYVEntity.h"
#include "object-database/VYVErrors.h"
#include "object-database/VYVObject.h"
#include "object-database/VYVRelationship.h"
#include "platform/Foundation/NSNull.h"

namespace {

bool isColumn(VYVEntity* entity, VYVProperty* property) {
    return property && entity->_schemaProperties()->indexOfObjectIdenticalTo(property) != static_cast<NSUInteger>(NSNotFound);
}

// The column a key path stands for, or null: a column's own name, or a to-one relationship
// followed by its destination's primary-key name (the foreign key holds that key).
NSString* columnForKeyPath(VYVEntity* entity, NSString* keyPath) {
    VYVProperty* property = entity->propertyNamed(keyPath);
    if (isColumn(entity, property))
        return property->name();
    Ref<NSArray> parts = keyPath->componentsSeparatedByString(NS("."));
    if (parts->count() != 2)
        return nullptr;
    auto* relationship = cast<VYVRelationship>(entity->propertyNamed(static_cast<NSString*>(parts->objectAtIndex(0))));
    if (!isColumn(entity, relationship) ||
        !relationship->destinationEntity()->primaryKeyAttribute()->name()->isEqual(parts->objectAtIndex(1)))
        return nullptr;
    return relationship->name();
}

}  // namespace

NSObject* VYVSQLConstantForValue(NSObject* value) {
    if (auto* object = cast<VYVObject>(value))
        value = object->objectID()->primaryKey();
    return value ? value : NSNull::null();
}

bool _appendSQL_entity_constants_error(NSExpression* expression, NSMutableString* sql, VYVEntity* entity,
                                       NSMutableArray* constants, Ref<NSError>* outError) {
    switch (expression->expressionType()) {
    case NSConstantValueExpressionType:
        constants->addObject(VYVSQLConstantForValue(expression->constantValue()));
        sql->appendString(NS("?"));
        return true;
    case NSEvaluatedObjectExpressionType: sql->appendString(entity->primaryKeyAttribute()->name()); return true;
    case NSKeyPathExpressionType:
        if (NSString* column = columnForKeyPath(entity, expression->keyPath())) {
            sql->appendString(column);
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
