#pragma once
// The eight kinds of style attribute. Each says which values it accepts and how it writes them
// into XML (into the element the caller has open), reads them from a cursor, turns them into
// property-list objects and back, and shows them to the user.
#include "foundation/DataStructures/TQExtent.h"
#include "foundation/XML/TQEnumNameTable.h"
#include "styled-text/Style/RKStyleAttribute.h"

// Booleans as numbers; XML "yes" and "no".
class RKBoolStyleAttribute : public RKStyleAttribute {
    VORN_DECLARE_CLASS(RKBoolStyleAttribute)
public:
    RKBoolStyleAttribute() = default;
    RKBoolStyleAttribute(NSString* key, NSObject* defaultValue) : RKStyleAttribute(key, defaultValue) {}
    static NSString* kindXMLClassName() { return NS("bool"); }

    // Numbers equal to 1 or 0 are kept.
    id validValueForValue(NSObject* value) override;
    Class* valueClass() const override;
    NSString* xmlClassName() const override { return kindXMLClassName(); }
    void appendXML_forValue(TQXMLDocument* document, NSObject* value) override;
    id copyValueFromXML(TQXMLCursor* cursor) override;
    id copyPropertyListRepresentationForValue(NSObject* value) override { return value; }
    id copyValueFromPropertyList(NSObject* propertyList) override { return propertyList; }
    Ref<NSString> displayStringForValue(NSObject* value) override;
};

// Colours, as the colour archive forms write them.
class RKColorStyleAttribute : public RKStyleAttribute {
    VORN_DECLARE_CLASS(RKColorStyleAttribute)
public:
    RKColorStyleAttribute() = default;
    RKColorStyleAttribute(NSString* key, NSObject* defaultValue) : RKStyleAttribute(key, defaultValue) {}
    static NSString* kindXMLClassName() { return NS("color"); }

    Class* valueClass() const override;
    NSString* xmlClassName() const override { return kindXMLClassName(); }
    void appendXML_forValue(TQXMLDocument* document, NSObject* value) override;
    // The first child element as a colour, whatever its name; black without one.
    id copyValueFromXML(TQXMLCursor* cursor) override;
    id copyPropertyListRepresentationForValue(NSObject* value) override;
    id copyValueFromPropertyList(NSObject* propertyList) override;
    Ref<NSString> displayStringForValue(NSObject* value) override;
};

// Names of an enumeration table; any name the table lacks means the table's default.
class RKEnumStyleAttribute : public RKStyleAttribute {
    VORN_DECLARE_CLASS(RKEnumStyleAttribute)
public:
    RKEnumStyleAttribute() = default;
    // initWithKey:enumTable: the default is the table's name of its default value.
    RKEnumStyleAttribute(NSString* key, TQEnumNameTable* enumTable);
    static NSString* kindXMLClassName() { return NS("enum"); }

    TQEnumNameTable* enumTable() const { return _enumTable; }
    // The canonical name of a string; the default for anything else.
    id validValueForValue(NSObject* value) override;
    Class* valueClass() const override;
    NSString* xmlClassName() const override { return kindXMLClassName(); }
    void appendXML_forValue(TQXMLDocument* document, NSObject* value) override;
    id copyValueFromXML(TQXMLCursor* cursor) override;
    id copyPropertyListRepresentationForValue(NSObject* value) override { return value; }
    id copyValueFromPropertyList(NSObject* propertyList) override;
    Ref<NSString> displayStringForValue(NSObject* value) override;

protected:
    // The table itself stands for the default value in a definition.
    void appendXMLForDefaultValue(TQXMLDocument* document) override;
    void readXMLForDefaultValue(TQXMLCursor* cursor) override;

private:
    NSString* canonicalName(NSObject* name) const;

    Ref<TQEnumNameTable> _enumTable;
};

// Numbers within an extent, both ends included; the shared not-a-number is never within it.
class RKNumberStyleAttribute : public RKStyleAttribute {
    VORN_DECLARE_CLASS(RKNumberStyleAttribute)
public:
    RKNumberStyleAttribute() = default;
    RKNumberStyleAttribute(NSString* key, NSObject* defaultValue, TQExtent valueExtent, bool integral)
        : RKStyleAttribute(key, defaultValue), _valueExtent(valueExtent), _integral(integral) {}
    static NSString* kindXMLClassName() { return NS("number"); }

    TQExtent valueExtent() const { return _valueExtent; }
    // Kept and reported; values are not rounded.
    bool integral() const { return _integral; }
    id validValueForValue(NSObject* value) override;
    Class* valueClass() const override;
    NSString* xmlClassName() const override { return kindXMLClassName(); }
    void appendXML_forValue(TQXMLDocument* document, NSObject* value) override;
    id copyValueFromXML(TQXMLCursor* cursor) override;
    id copyPropertyListRepresentationForValue(NSObject* value) override;
    id copyValueFromPropertyList(NSObject* propertyList) override;
    Ref<NSString> displayStringForValue(NSObject* value) override;

private:
    TQExtent _valueExtent{0, 0};
    bool _integral = false;
};

class RKStringStyleAttribute;

// Shows the values of a string attribute in the user's terms.
class RKStringStyleAttributeLocalizationDelegate {
public:
    virtual Ref<NSString> stringStyleAttribute_displayStringForValue(RKStringStyleAttribute* attribute,
                                                                     NSObject* value) = 0;

protected:
    ~RKStringStyleAttributeLocalizationDelegate() = default;
};

class RKStringStyleAttribute : public RKStyleAttribute {
    VORN_DECLARE_CLASS(RKStringStyleAttribute)
public:
    RKStringStyleAttribute() = default;
    RKStringStyleAttribute(NSString* key, NSObject* defaultValue) : RKStyleAttribute(key, defaultValue) {}
    static NSString* kindXMLClassName() { return NS("string"); }

    // Not owned.
    RKStringStyleAttributeLocalizationDelegate* localizationDelegate() const { return _localizationDelegate; }
    void setLocalizationDelegate(RKStringStyleAttributeLocalizationDelegate* delegate) {
        _localizationDelegate = delegate;
    }
    Class* valueClass() const override;
    NSString* xmlClassName() const override { return kindXMLClassName(); }
    void appendXML_forValue(TQXMLDocument* document, NSObject* value) override;
    id copyValueFromXML(TQXMLCursor* cursor) override;
    id copyPropertyListRepresentationForValue(NSObject* value) override { return value; }
    id copyValueFromPropertyList(NSObject* propertyList) override { return propertyList; }
    Ref<NSString> displayStringForValue(NSObject* value) override;

protected:
    // A definition without content gives the empty string.
    bool initFromXML(TQXMLCursor* cursor) override;

private:
    RKStringStyleAttributeLocalizationDelegate* _localizationDelegate = nullptr;
};

// URLs as their absolute text.
class RKURLStyleAttribute : public RKStyleAttribute {
    VORN_DECLARE_CLASS(RKURLStyleAttribute)
public:
    // initWithKey: the default is what the platform makes of empty text.
    RKURLStyleAttribute();
    explicit RKURLStyleAttribute(NSString* key);
    static NSString* kindXMLClassName() { return NS("url"); }

    Class* inspectorCellClass() const { return nullptr; }
    Class* valueClass() const override;
    NSString* xmlClassName() const override { return kindXMLClassName(); }
    void appendXML_forValue(TQXMLDocument* document, NSObject* value) override;
    id copyValueFromXML(TQXMLCursor* cursor) override;
    id copyPropertyListRepresentationForValue(NSObject* value) override;
    id copyValueFromPropertyList(NSObject* propertyList) override;
    Ref<NSString> displayStringForValue(NSObject* value) override;
};

// Points, written "{x, y}".
class RKVectorStyleAttribute : public RKStyleAttribute {
    VORN_DECLARE_CLASS(RKVectorStyleAttribute)
public:
    RKVectorStyleAttribute() = default;
    RKVectorStyleAttribute(NSString* key, NSObject* defaultValue) : RKStyleAttribute(key, defaultValue) {}
    static NSString* kindXMLClassName() { return NS("vector"); }

    Class* valueClass() const override;
    NSString* xmlClassName() const override { return kindXMLClassName(); }
    void appendXML_forValue(TQXMLDocument* document, NSObject* value) override;
    id copyValueFromXML(TQXMLCursor* cursor) override;
    id copyPropertyListRepresentationForValue(NSObject* value) override;
    id copyValueFromPropertyList(NSObject* propertyList) override;
    Ref<NSString> displayStringForValue(NSObject* value) override;
};

// Any object, held by styles but never archived: every coding operation stops the program.
class RKObjectStyleAttribute : public RKStyleAttribute {
    VORN_DECLARE_CLASS(RKObjectStyleAttribute)
public:
    // initWithKey: the default is the null object.
    RKObjectStyleAttribute();
    explicit RKObjectStyleAttribute(NSString* key);

    Class* valueClass() const override;
    [[noreturn]] NSString* xmlClassName() const override;
    [[noreturn]] void appendXML_forValue(TQXMLDocument* document, NSObject* value) override;
    [[noreturn]] id copyValueFromXML(TQXMLCursor* cursor) override;
    [[noreturn]] id copyPropertyListRepresentationForValue(NSObject* value) override;
    [[noreturn]] id copyValueFromPropertyList(NSObject* propertyList) override;
    [[noreturn]] Ref<NSString> displayStringForValue(NSObject* value) override;
};
