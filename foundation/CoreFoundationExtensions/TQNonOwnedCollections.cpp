/*
 * Each function passes a different callback table to a new empty collection, and that table fixes
 * how values are held, compared and described.
 */
#include "foundation/CoreFoundationExtensions/TQNonOwnedCollections.h"

#include "foundation/CoreFoundationExtensions/TQCFCallbacks.h"

Ref<CFMutableArray> TQCreateNonOwnedPointerArray() { return CFMutableArray::create(&TQBarePointerArrayCallBacks); }

Ref<CFMutableArray> TQCreateIntegerArray() { return CFMutableArray::create(&TQPlainIntegerArrayCallBacks); }

Ref<CFMutableSet> TQCreateNonOwnedPointerSet() { return CFMutableSet::create(&TQBarePointerSetCallBacks); }
