#pragma once
// The writer of elements and frozen elements. Documents have no depth limit, so the subtree is
// written with an explicit stack of open elements instead of by recursion; other nodes are
// written through their own writing operation.
#include "foundation/XML/TQXMLWriting.h"

bool TQXMLWriteElementTree(NSObject* element, TQXMLBuffer* xml, TQXMLWhitespaceBehaviorType parentBehavior,
                           TQXMLDocument* document, unsigned level, Ref<NSError>* outError);
