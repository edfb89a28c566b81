#pragma once
// An XML element: a local name, attributes in insertion order and an ordered list of children
// (elements, plain strings or any other object with a writing operation). Trees may be very deep
// (parsed documents have no depth limit), so every operation over a subtree, destruction
// included, walks it with an explicit stack rather than by recursion.
//
// Attributes are kept as one ordered list of name and value pairs, each name once: parsed
// documents make an element per tag, and a map beside a name list cost several allocations each.
// A lone attribute, the usual case, lives in the element itself.
#include <functional>
#include <vector>

#include "foundation/Base/TQObject.h"
#include "foundation/XML/TQXMLAttributeList.h"
#include "foundation/XML/TQXMLWriting.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSMutableString.h"

class TQXMLFrozenElement;

namespace tqxml_detail {
// Releases a child list without recursing through deep subtrees: an element or frozen element
// whose last owner is the list has its own list emptied into a work list first.
void releaseChildList(Ref<NSMutableArray>& children);
}  // namespace tqxml_detail

using TQXMLElementApplier = void (*)(class TQXMLElement* element, void* context);

using TQXMLObjectComparator = NSComparisonResult (*)(NSObject* a, NSObject* b, void* context);

class TQXMLElement : public TQObject, public TQXMLWriting {
    VORN_DECLARE_CLASS(TQXMLElement)
public:
    // initWithName:
    explicit TQXMLElement(NSString* name);
    // initWithName:attributeOrder:attributes: takes the names in order with their values from the
    // map (either may be null; names without a value are left out).
    TQXMLElement(NSString* name, NSArray* attributeOrder, NSDictionary* attributes);
    // The attributes in order, each name once.
    TQXMLElement(NSString* name, TQXMLAttributeList attributes);
    ~TQXMLElement() override;

    NSString* name() const { return _name; }
    // Null until the first child is added.
    NSArray* children() const { return _children; }
    // The attribute names in order; null until the first attribute is set. The list is made on
    // first request and then kept in step with the attributes for the element's life.
    NSArray* attributeNames() const;
    std::span<const TQXMLAttribute> attributes() const { return _attributes.items(); }

    NSUInteger childrenCount() const { return _children ? _children->count() : 0; }
    // Raises NSRangeException for a bad index.
    NSObject* childAtIndex(NSUInteger index) const;
    NSObject* lastChild() const { return _children ? _children->lastObject() : nullptr; }
    NSUInteger indexOfChildIdenticalTo(NSObject* child) const;
    void appendChild(NSObject* child);
    void insertChild_atIndex(NSObject* child, NSUInteger index);
    // Removes every occurrence of that very object.
    void removeChild(NSObject* child);
    void removeChildAtIndex(NSUInteger index);
    void removeAllChildren();
    void setChildren(NSArray* children);
    void sortChildrenUsingFunction_context(TQXMLObjectComparator comparator, void* context);

    // The first child whose name equals the argument (elements, unparsed and frozen elements).
    NSObject* firstChildNamed(NSString* name) const;
    // firstChildNamed: step by step along the "/"-separated path.
    NSObject* firstChildAtPath(NSString* path) const;
    NSObject* firstChildWithAttribute_value(NSString* attribute, NSString* value) const;

    NSString* attributeNamed(NSString* name) const;
    // A null value removes the attribute; setting an existing one keeps its position.
    void setAttribute_string(NSString* name, NSString* value);
    // The value's description.
    void setAttribute_value(NSString* name, NSObject* value);
    void setAttribute_integer(NSString* name, int32_t value);
    void setAttribute_real(NSString* name, float value);
    void setAttribute_real_format(NSString* name, float value, NSString* format);
    void setAttribute_double(NSString* name, double value);
    void setAttribute_double_format(NSString* name, double value, NSString* format);
    void removeAttributeNamed(NSString* name);
    void sortAttributesUsingFunction_context(TQXMLObjectComparator comparator, void* context);
    // The names compare by an operation sent by name, such as "compare:".
    void sortAttributesUsingSelector(SEL selector);

    NSString* stringValueForAttributeNamed_defaultValue(NSString* name, NSString* defaultValue) const;
    int32_t integerValueForAttributeNamed_defaultValue(NSString* name, int32_t defaultValue) const;
    float realValueForAttributeNamed_defaultValue(NSString* name, float defaultValue) const;
    double doubleValueForAttributeNamed_defaultValue(NSString* name, double defaultValue) const;

    // Each appends and answers a new element whose only child is the text (none for empty text).
    TQXMLElement* appendElement_containingString(NSString* name, NSString* string);
    TQXMLElement* appendElement_containingInteger(NSString* name, int32_t value);
    TQXMLElement* appendElement_containingReal(NSString* name, float value);
    TQXMLElement* appendElement_containingReal_format(NSString* name, float value, NSString* format);
    TQXMLElement* appendElement_containingDouble(NSString* name, double value);
    TQXMLElement* appendElement_containingDouble_format(NSString* name, double value, NSString* format);
    // The date's XML date-time text.
    TQXMLElement* appendElement_containingDate(NSString* name, NSDate* date);

    // An element to be ignored unless referenced is skipped by the writer, contents and all.
    void setIgnoreUnlessReferenced(bool ignore) { _ignoreUnlessReferenced = ignore; }
    bool ignoreUnlessReferenced() const { return _ignoreUnlessReferenced; }
    void markAsReferenced() { _markedAsReferenced = true; }
    bool shouldIgnore() const { return _ignoreUnlessReferenced && !_markedAsReferenced; }

    // Pre-order over every element of the subtree, the receiver first.
    void applyFunction_context(TQXMLElementApplier function, void* context);
    // Elements are copied, every other child is shared.
    Ref<TQXMLElement> deepCopy() { return deepCopyWithName(_name); }
    Ref<TQXMLElement> deepCopyWithName(NSString* name);
    Ref<TQXMLFrozenElement> copyFrozenElement();

    // Structural: names, attribute order, attribute values and children.
    bool isEqual(NSObject* other) override;
    NSUInteger hash() override { return _name ? _name->hash() : 0; }
    Ref<NSMutableDictionary> debugDictionary() override;

    // The element alone, pretty-printed as a UTF-8 fragment.
    Ref<NSData> xmlDataAsFragment(Ref<NSError>* outError);
    Ref<NSString> debugDescription();
    [[nodiscard]] bool appendXML_withParentWhiteSpaceBehavior_document_level_error(TQXMLBuffer* xml,
                                                                     TQXMLWhitespaceBehaviorType parentBehavior,
                                                                     TQXMLDocument* document, unsigned level,
                                                                     Ref<NSError>* outError) final;
    bool xmlRepresentationCanContainChildren() final { return true; }

private:
    friend void tqxml_detail::releaseChildList(Ref<NSMutableArray>& children);

    NSMutableArray* mutableChildren();
    void sortAttributes(const std::function<NSComparisonResult(NSString*, NSString*)>& compare);
    // Brings the name list, when one was handed out, in step after a change of names or order.
    void attributeNamesChanged();
    TQXMLElement* appendElementContainingText(NSString* name, Ref<NSString> text);

    Ref<NSString> _name;
    Ref<NSMutableArray> _children;
    TQXMLAttributeList _attributes;
    mutable Ref<NSMutableArray> _attributeOrder;
    // Whether an attribute list exists (it may have become empty since).
    bool _hasAttributeList = false;
    bool _ignoreUnlessReferenced = false;
    bool _markedAsReferenced = false;
};

// The character data of a node: a plain string itself, a TQXMLString its unquoted text, an
// element the character data of its children in order; other nodes nothing.
Ref<NSMutableString> TQXMLCharacterDataOfElement(NSObject* node);
// The same text as an immutable string. An element holding one run of text, as most do, hands
// that run out rather than a copy of it.
Ref<NSString> TQXMLTextOfElement(TQXMLElement* element);
