#pragma once
// One property that a style can hold: its key, its default value, its definition version, the
// group and display names editors show, and two flags. The attribute's kind, a concrete subclass
// (RKStyleAttributeKinds.h), decides which values are valid and how a value is written to XML
// and property lists, read back and shown to the user.
//
// The definition of an attribute is written as a "style-attribute" element that the document
// leaves out unless a style that uses the attribute marks it referenced, so that an archive
// carries exactly the definitions its values need.
#include <cstdint>

#include "foundation/Base/TQObject.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSString.h"

class TQXMLCursor;
class TQXMLDocument;
class TQXMLElement;

class RKStyleAttribute : public TQObject {
    VORN_DECLARE_CLASS(RKStyleAttribute)
public:
    // initWithKey:defaultValue:
    RKStyleAttribute(NSString* key, NSObject* defaultValue);

    NSString* key() const { return _key; }
    NSObject* defaultValue() const { return _defaultValue; }
    uint32_t version() const { return _version; }
    void setVersion(uint32_t version) { _version = version; }
    // Internal attributes are never archived, neither with styles nor in a registry.
    bool internal() const { return _internal; }
    void setInternal(bool internal) { _internal = internal; }
    bool nonText() const { return _nonText; }
    void setNonText(bool nonText) { _nonText = nonText; }
    NSString* groupName() const { return _groupName; }
    void setGroupName(NSString* groupName);
    NSString* displayName() const { return _displayName; }
    void setDisplayName(NSString* displayName);

    // The value a style stores for the given one: null stays null, a valid value stays itself,
    // anything else becomes the default. This base rule accepts members of the value class.
    virtual id validValueForValue(NSObject* value);

    static NSString* xmlElementName() { return NS("style-attribute"); }
    // Writes the definition, to be kept only once markReferencedInArchive is called.
    void appendXML(TQXMLDocument* document);
    // Keeps the element of the latest appendXML in its document; nothing before any.
    void markReferencedInArchive();
    // Reads a definition of any kind from the cursor's current element: the kind named by its
    // "class" attribute, or null with the reason logged. Raises NSInvalidArgumentException for an
    // unknown kind or a default value that cannot be read.
    static Ref<RKStyleAttribute> attributeFromXML(TQXMLCursor* cursor);
    static Class* _styleAttributeClassForXMLClassName(NSString* name);

    // The kinds' operations.
    virtual Class* valueClass() const = 0;
    virtual NSString* xmlClassName() const = 0;
    virtual void appendXML_forValue(TQXMLDocument* document, NSObject* value) = 0;
    virtual id copyValueFromXML(TQXMLCursor* cursor) = 0;
    virtual id copyPropertyListRepresentationForValue(NSObject* value) = 0;
    virtual id copyValueFromPropertyList(NSObject* propertyList) = 0;
    virtual Ref<NSString> displayStringForValue(NSObject* value) = 0;

    id copy() override { return this; }
    Ref<NSMutableDictionary> debugDictionary() override;

protected:
    RKStyleAttribute() = default;
    void setDefaultValue(NSObject* value) { _defaultValue = value; }

    // Reads this kind's definition from the cursor's current element; false, with the reason
    // logged, when a required attribute is missing.
    virtual bool initFromXML(TQXMLCursor* cursor);
    virtual void appendXMLForDefaultValue(TQXMLDocument* document);
    virtual void readXMLForDefaultValue(TQXMLCursor* cursor);

    // Raises NSInvalidArgumentException with a "-[%@ %@] ..." message of the table, naming this
    // kind and the operation.
    [[noreturn]] void raiseOperationFailure(NSString* format, NSString* operation, NSObject* extra = nullptr) const;

private:
    Ref<NSString> _key;
    Ref<NSString> _groupName;
    Ref<NSString> _displayName;
    uint32_t _version = 0;
    bool _internal = false;
    bool _nonText = false;
    Ref<TQXMLElement> _appendingXMLElement;
    id _defaultValue;
};

// The text that the cursor steps over next (every text child up to the next element), or null,
// without stepping, when the next child is an element or there is none.
Ref<NSString> RKStyleAttributeNextText(TQXMLCursor* cursor);
