#pragma once
// NSPredicate(ZWExtensions), NSComparisonPredicate(ZWExtensions) and
// NSCompoundPredicate(ZWExtensions): the key paths a condition reads, found by walking it.
#include "platform/Foundation/NSComparisonPredicate.h"
#include "platform/Foundation/NSCompoundPredicate.h"
#include "platform/Foundation/NSSet.h"

// Dispatches on the kind of predicate: a comparison adds the keys of its left and then its
// right expression, a compound predicate those of each subpredicate, the always-true and
// always-false predicates nothing. Any other predicate is a programmer error (the
// abstract-operation report).
void addReferencedKeys(NSPredicate* self, NSMutableSet* keys);
void addReferencedKeys(NSComparisonPredicate* self, NSMutableSet* keys);
void addReferencedKeys(NSCompoundPredicate* self, NSMutableSet* keys);
