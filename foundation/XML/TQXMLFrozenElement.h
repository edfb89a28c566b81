#pragma once
// An immutable snapshot of an element: its name, its children frozen in turn (other nodes are
// shared) and its attributes as a flat name, value, name, value... list. It writes itself like
// an element, without the ignore rule.
#include "foundation/XML/TQXMLElement.h"

class TQXMLFrozenElement : public TQObject, public TQXMLWriting {
    VORN_DECLARE_CLASS(TQXMLFrozenElement)
public:
    // The children must be frozen already; either list may be null.
    TQXMLFrozenElement(NSString* name, std::vector<id> children, NSArray* attributeNamesAndValues);
    ~TQXMLFrozenElement() override;

    NSString* name() const { return _name; }
    NSArray* children() const { return _children; }
    NSArray* attributeNamesAndValues() const { return _attributeNamesAndValues; }

    bool isEqual(NSObject* other) override;
    NSUInteger hash() override { return _name ? _name->hash() : 0; }
    Ref<NSMutableDictionary> debugDictionary() override;

    [[nodiscard]] bool appendXML_withParentWhiteSpaceBehavior_document_level_error(TQXMLBuffer* xml,
                                                                     TQXMLWhitespaceBehaviorType parentBehavior,
                                                                     TQXMLDocument* document, unsigned level,
                                                                     Ref<NSError>* outError) final;
    bool xmlRepresentationCanContainChildren() final { return true; }

private:
    friend void tqxml_detail::releaseChildList(Ref<NSMutableArray>& children);

    Ref<NSString> _name;
    // Never changed after construction; mutable only so teardown can empty it.
    Ref<NSMutableArray> _children;
    Ref<NSArray> _attributeNamesAndValues;
};
