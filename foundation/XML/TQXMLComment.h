#pragma once
// A comment node. "--" may not stand inside a comment, so each one becomes an em dash when the
// comment is made, and control characters other than whitespace are dropped, so the comment can
// always be written.
#include "foundation/XML/TQXMLWriting.h"
#include "platform/Foundation/NSString.h"

class TQXMLComment : public NSObject, public TQXMLWriting {
    VORN_DECLARE_CLASS(TQXMLComment)
public:
    explicit TQXMLComment(NSString* string);

    NSString* quotedString() const { return _quotedString; }

    bool isEqual(NSObject* other) override;
    NSUInteger hash() override { return _quotedString ? _quotedString->hash() : 0; }

    // "<!-- text -->", characters the encoding lacks as character references.
    [[nodiscard]] bool appendXML_withParentWhiteSpaceBehavior_document_level_error(TQXMLBuffer* xml,
                                                                     TQXMLWhitespaceBehaviorType parentBehavior,
                                                                     TQXMLDocument* document, unsigned level,
                                                                     Ref<NSError>* outError) override;

private:
    Ref<NSString> _quotedString;
};
