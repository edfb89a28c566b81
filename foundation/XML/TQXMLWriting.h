#pragma once
// The writing protocol of the XML tree: every object that stands in an element's child list
// appends itself to the buffer of the document being written. Plain strings answer it through
// NSString+TQXMLWriting.h; other objects through this interface.
#include "foundation/XML/TQXMLWhitespaceBehavior.h"
#include "platform/Foundation/NSError.h"

struct TQXMLBuffer;
class TQXMLDocument;

class TQXMLWriting {
public:
    // Appends the node at the nesting level, given the enclosing element's effective whitespace
    // behaviour; the document supplies its whitespace behaviours and encoding.
    [[nodiscard]] virtual bool appendXML_withParentWhiteSpaceBehavior_document_level_error(
        TQXMLBuffer* xml, TQXMLWhitespaceBehaviorType parentBehavior, TQXMLDocument* document, unsigned level,
        Ref<NSError>* outError) = 0;
    // Whether pretty-printing puts the node on a line of its own.
    virtual bool xmlRepresentationCanContainChildren() { return false; }

protected:
    ~TQXMLWriting() = default;
};
