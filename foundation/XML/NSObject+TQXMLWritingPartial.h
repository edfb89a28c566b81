#pragma once
// What every object answers to the XML writer when it does not say otherwise: it cannot contain
// children and its frozen copy is itself. The node writer dispatches to the object's own
// writing operation, which plain strings and the XML node classes answer.
#include "foundation/XML/TQXMLWriting.h"

bool xmlRepresentationCanContainChildren(NSObject* self);
// Elements freeze into a TQXMLFrozenElement; every other object answers itself.
id copyFrozenElement(NSObject* self);
// Raises NSInvalidArgumentException for an object that has no writing operation, as a message
// it does not understand would.
[[nodiscard]] bool appendXML_withParentWhiteSpaceBehavior_document_level_error(NSObject* self, TQXMLBuffer* xml,
                                                                 TQXMLWhitespaceBehaviorType parentBehavior,
                                                                 TQXMLDocument* document, unsigned level,
                                                                 Ref<NSError>* outError);
