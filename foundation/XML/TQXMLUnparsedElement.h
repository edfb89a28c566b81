#pragma once
// An element kept as the exact bytes it had in the parsed input, from its "<" to the end of its
// end tag, and written back unchanged.
#include "foundation/XML/TQXMLQName.h"
#include "foundation/XML/TQXMLWriting.h"
#include "platform/Foundation/NSData.h"

class TQXMLUnparsedElement : public TQObject, public TQXMLWriting {
    VORN_DECLARE_CLASS(TQXMLUnparsedElement)
public:
    TQXMLUnparsedElement(TQXMLQName* qname, NSString* identifier, NSData* data);

    TQXMLQName* qname() const { return _qname; }
    NSString* name() const { return _qname->name(); }
    // The xml:id of the element, or null.
    NSString* identifier() const { return _identifier; }
    NSData* data() const { return _data; }

    bool isEqual(NSObject* other) override;
    NSUInteger hash() override { return _data->hash(); }
    Ref<NSMutableDictionary> debugDictionary() override;

    [[nodiscard]] bool appendXML_withParentWhiteSpaceBehavior_document_level_error(TQXMLBuffer* xml,
                                                                     TQXMLWhitespaceBehaviorType parentBehavior,
                                                                     TQXMLDocument* document, unsigned level,
                                                                     Ref<NSError>* outError) override;
    bool xmlRepresentationCanContainChildren() override { return true; }

private:
    Ref<TQXMLQName> _qname;
    Ref<NSString> _identifier;
    Ref<NSData> _data;
};
