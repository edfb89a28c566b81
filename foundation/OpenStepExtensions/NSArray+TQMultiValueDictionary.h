#pragma once
// NSArray(TQMultiValueDictionary): the elements grouped by a key each element answers.
#include "foundation/DataStructures/TQMultiValueDictionary.h"

// A new dictionary (default keys) with each element, in order, under the key it answers to the
// named operation; an element answering no key is a programmer error.
Ref<TQMultiValueDictionary> groupBySelector(NSArray* self, SEL selector);
// The same, the operation being sent with the argument.
Ref<TQMultiValueDictionary> groupBySelector_withObject(NSArray* self, SEL selector, NSObject* argument);
