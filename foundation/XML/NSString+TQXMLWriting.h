#pragma once
// A plain string in an element's child list is text: quoted with mask 1 (markup characters as
// entity references) for the document's encoding.
#include "foundation/XML/TQXMLWriting.h"
#include "platform/Foundation/NSString.h"

[[nodiscard]] bool appendXML_withParentWhiteSpaceBehavior_document_level_error(NSString* self, TQXMLBuffer* xml,
                                                                 TQXMLWhitespaceBehaviorType parentBehavior,
                                                                 TQXMLDocument* document, unsigned level,
                                                                 Ref<NSError>* outError);
