#pragma once
// New empty C-level collections, owned by the caller, for values the collection must not keep
// alive or that are not objects at all.
#include "platform/Foundation/CFMutableArray.h"
#include "platform/Foundation/CFMutableSet.h"

// Pointers neither retained nor released, compared by identity, described "<%p>".
Ref<CFMutableArray> TQCreateNonOwnedPointerArray();
// Plain integers in the slots (TQIntegerToPointer), compared by value, described "%ld".
Ref<CFMutableArray> TQCreateIntegerArray();
// Pointers neither retained nor released, compared and hashed by address, described "<%p>".
Ref<CFMutableSet> TQCreateNonOwnedPointerSet();
