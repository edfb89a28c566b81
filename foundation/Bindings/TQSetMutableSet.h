#pragma once
// Replacing the contents of a set held under a key, with the key-value notices that observers
// of the key expect.
#include "platform/Foundation/NSSet.h"
#include "platform/Foundation/NSString.h"

// Replaces the contents of the object's mutable-set field by the new set. When the two have no
// member in common (an empty or absent field included), the field gets a new mutable copy of
// the new set, announced as a change of the key; otherwise the field keeps its set, and the
// added members are announced as a union, then the removed ones as a minus mutation. Raises
// NSInvalidArgumentException for a null field address.
void TQSetMutableSet(NSObject* object, NSString* key, Ref<NSMutableSet>* field, NSSet* newSet);
// Through the object's mutable set proxy for the key: adds the members of the new set that the
// old one lacks, then removes those of the old set that the new one lacks.
void TQUpdateMutableSetValueForKey(NSObject* object, NSString* key, NSSet* oldSet, NSSet* newSet);
