/*
 * Sorts one expression by its type and does not descend into subexpressions; a null expression
 * adds nothing.
 */
#include "outline-types/DataTypes/NSExpression+ZWExtensions.h"

#include "foundation/Base/KZProgrammerErrors.h"

void addReferencedKeys(NSExpression* self, NSMutableSet* keys) {
    if (!self)
        return;
    switch (self->expressionType()) {
    case NSConstantValueExpressionType:
    case NSEvaluatedObjectExpressionType:
    case NSVariableExpressionType:
        return;
    case NSKeyPathExpressionType:
        keys->addObject(self->keyPath());
        return;
    }
    // Reached by types without a case above.
    KZRaiseAbstract(self, "addReferencedKeys:");
}
