/*
 * Walks a predicate tree and collects key paths into the caller's set. The general overload casts
 * to find the kind and hands over to the matching overload; a compound calls the general one again
 * for its parts, so nesting is followed down to the comparisons.
 */
#include "outline-types/DataTypes/NSPredicate+ZWExtensions.h"

#include "foundation/Base/KZProgrammerErrors.h"
#include "outline-types/DataTypes/NSExpression+ZWExtensions.h"
#include "platform/Foundation/NSArray.h"

void addReferencedKeys(NSPredicate* self, NSMutableSet* keys) {
    if (!self)
        return;
    if (auto* comparison = cast<NSComparisonPredicate>(self))
        return addReferencedKeys(comparison, keys);
    if (auto* compound = cast<NSCompoundPredicate>(self))
        return addReferencedKeys(compound, keys);
    // Tests whether a constant is present, not what it is: the always-false predicate must return
    // here too.
    if (self->constantValue())
        return;
    KZRaiseAbstract(self, "addReferencedKeys:");
}

void addReferencedKeys(NSComparisonPredicate* self, NSMutableSet* keys) {
    if (!self)
        return;
    addReferencedKeys(self->leftExpression(), keys);
    addReferencedKeys(self->rightExpression(), keys);
}

void addReferencedKeys(NSCompoundPredicate* self, NSMutableSet* keys) {
    if (!self)
        return;
    for (const id& subpredicate : *self->subpredicates())
        addReferencedKeys(cast<NSPredicate>(subpredicate.get()), keys);
}
