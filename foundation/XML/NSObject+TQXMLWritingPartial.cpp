/*
 * Gives any object the XML-writing operations by testing its run-time type, so callers need not
 * know what kind of child they hold. Elements and TQXMLWriting objects do their own work; other
 * objects get a fallback or, when written, are refused unless they are strings.
 */
#include "foundation/XML/NSObject+TQXMLWritingPartial.h"

#include "foundation/Base/KZProgrammerErrors.h"
#include "foundation/XML/NSString+TQXMLWriting.h"
#include "foundation/XML/TQXMLElement.h"
#include "foundation/XML/TQXMLFrozenElement.h"

bool xmlRepresentationCanContainChildren(NSObject* self) {
    auto* writing = dynamic_cast<TQXMLWriting*>(self);
    // Null, or an object without the interface, answers false.
    return writing && writing->xmlRepresentationCanContainChildren();
}

id copyFrozenElement(NSObject* self) {
    if (auto* element = cast<TQXMLElement>(self))
        return element->copyFrozenElement();
    // Not a copy: the caller shares this same object.
    return self;
}

bool appendXML_withParentWhiteSpaceBehavior_document_level_error(NSObject* self, TQXMLBuffer* xml,
                                                                 TQXMLWhitespaceBehaviorType parentBehavior,
                                                                 TQXMLDocument* document, unsigned level,
                                                                 Ref<NSError>* outError) {
    if (auto* writing = dynamic_cast<TQXMLWriting*>(self))
        return writing->appendXML_withParentWhiteSpaceBehavior_document_level_error(xml, parentBehavior, document,
                                                                                   level, outError);
    // The NSString pointer type selects the string overload; passing self here would call this
    // function again without end.
    if (auto* string = cast<NSString>(self))
        return appendXML_withParentWhiteSpaceBehavior_document_level_error(string, xml, parentBehavior, document,
                                                                          level, outError);
    KZRaiseInvalidCall(self, "appendXML:withParentWhiteSpaceBehavior:document:level:error:", __FILE__, __LINE__,
                       NS("%@ cannot be written as XML"), self);
}
