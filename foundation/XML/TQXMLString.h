#pragma once
// Text with its own quoting: a quoting mask and an optional newline replacement (see
// TQXMLQuoting.h), for text that must be written otherwise than plain text children are.
#include "foundation/XML/TQXMLWriting.h"
#include "foundation/Base/TQObject.h"
#include "platform/Foundation/NSString.h"
#include "platform/Foundation/NSStringEncoding.h"

class TQXMLString : public TQObject, public TQXMLWriting {
    VORN_DECLARE_CLASS(TQXMLString)
public:
    // initWithString:quotingMask:newlineReplacment:
    TQXMLString(NSString* string, uint32_t quotingMask, NSString* newlineReplacement);

    NSString* unquotedString() const { return _unquotedString; }
    uint32_t quotingMask() const { return _quotingMask; }
    NSString* newlineReplacement() const { return _newlineReplacement; }
    // The text quoted for the document's encoding.
    Ref<NSString> newQuotedStringForDocument(TQXMLDocument* document);

    // Equal when text, mask and replacement are, or when both quote to the same UTF-8 text.
    bool isEqual(NSObject* other) override;
    NSUInteger hash() override;
    Ref<NSMutableDictionary> debugDictionary() override;

    [[nodiscard]] bool appendXML_withParentWhiteSpaceBehavior_document_level_error(TQXMLBuffer* xml,
                                                                     TQXMLWhitespaceBehaviorType parentBehavior,
                                                                     TQXMLDocument* document, unsigned level,
                                                                     Ref<NSError>* outError) override;

private:
    Ref<NSString> quotedFor(CFStringEncoding encoding) const;

    Ref<NSString> _unquotedString;
    uint32_t _quotingMask;
    Ref<NSString> _newlineReplacement;
};
