#pragma once
// The writer of elements and frozen elements. Documents have no depth limit, so the subtree is
// written with an explicit stack of open elements instead of by recursion; other nodes are
// written through their own writing operation.
#include "foundation/XML/TQXMLWriting.h"

// The error of a tree that holds what no XML can carry, such as a name that is not a name: code 17
// in the foundation domain, with the description given.
inline constexpr NSInteger TQXMLUnwritableErrorCode = 17;
bool TQXMLFailUnwritable(Ref<NSError>* outError, NSString* description);

// Fails with TQXMLUnwritableErrorCode at an element or attribute name that is not a qualified
// name, as a reader would fail at it.
bool TQXMLWriteElementTree(NSObject* element, TQXMLBuffer* xml, TQXMLWhitespaceBehaviorType parentBehavior,
                           TQXMLDocument* document, unsigned level, Ref<NSError>* outError);
