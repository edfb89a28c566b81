#pragma once
// NSExpression(ZWExtensions): the key paths an expression reads.
#include "platform/Foundation/NSExpression.h"
#include "platform/Foundation/NSSet.h"

// A key path adds itself; constants, the evaluated object and variables add nothing. Any other
// kind of expression is a programmer error (the abstract-operation report).
void addReferencedKeys(NSExpression* self, NSMutableSet* keys);
