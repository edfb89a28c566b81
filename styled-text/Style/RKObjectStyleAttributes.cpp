// The kinds whose values are objects of their own: colour, enumeration name, URL and any object.
#include "foundation/Base/KZProgrammerErrors.h"
#include "foundation/Base/TQNull.h"
#include "foundation/XML/TQXMLCursor.h"
#include "foundation/XML/TQXMLDocument.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSURL.h"
#include "styled-text/Color/HVColor.h"
#include "styled-text/Style/RKStyleAttributeKinds.h"
#include "styled-text/Style/RKStyleStrings.h"

VORN_DEFINE_CLASS(RKColorStyleAttribute, RKStyleAttribute)
VORN_DEFINE_CLASS(RKEnumStyleAttribute, RKStyleAttribute)
VORN_DEFINE_CLASS(RKURLStyleAttribute, RKStyleAttribute)
VORN_DEFINE_CLASS(RKObjectStyleAttribute, RKStyleAttribute)

namespace {

// The URL of the text; an exception on the way is logged and gives none.
Ref<NSURL> urlFromText(NSString* text) {
    // Only an NSException is caught here. The caller gets null both for an exception and for a
    // conversion that itself gives null.
    try {
        return NSURL::URLWithString(text);
    } catch (const NSException& exception) {
        NSLog(NS("Exception raised while converting '%@' to a URL: %@"), text, exception.reason());
        return nullptr;
    }
}

}  // namespace

// color

Class* RKColorStyleAttribute::valueClass() const { return HVColor::classObject(); }

// The cast is used without a check, so the value has to be an HVColor. The same holds for the
// property list form below.
void RKColorStyleAttribute::appendXML_forValue(TQXMLDocument* document, NSObject* value) {
    cast<HVColor>(value)->appendXML(document);
}

id RKColorStyleAttribute::copyValueFromXML(TQXMLCursor* cursor) {
    // Text and other children that are not elements are passed over, and the first element is
    // taken as the colour, whatever its name. Later elements are not looked at.
    while (NSObject* child = cursor->nextChild()) {
        if (!cast<TQXMLElement>(child))
            continue;
        // Opening makes the child the current element for colorFromXML. The close has to come
        // before the return, or the caller's cursor would be left one level too deep.
        cursor->openElement();
        Ref<HVColor> color = HVColor::colorFromXML(cursor);
        cursor->closeElement();
        return color;
    }
    // Without an element child the answer is black, not the attribute's own default value.
    return HVColor::blackColor();
}

id RKColorStyleAttribute::copyPropertyListRepresentationForValue(NSObject* value) {
    return cast<HVColor>(value)->propertyListRepresentation();
}

id RKColorStyleAttribute::copyValueFromPropertyList(NSObject* propertyList) {
    return HVColor::colorFromPropertyListRepresentation(propertyList);
}

// The value is ignored: every colour shows the same fixed word.
Ref<NSString> RKColorStyleAttribute::displayStringForValue(NSObject*) { return NS("color"); }

// enum

RKEnumStyleAttribute::RKEnumStyleAttribute(NSString* key, TQEnumNameTable* enumTable)
    : RKStyleAttribute(key, enumTable->nameForEnum(enumTable->defaultEnumValue())), _enumTable(enumTable) {}

// Goes from the name to its number and back, so the result is the table's own spelling. What an
// unknown name becomes is decided by enumForName.
NSString* RKEnumStyleAttribute::canonicalName(NSObject* name) const {
    return _enumTable->nameForEnum(_enumTable->enumForName(cast<NSString>(name)));
}

// Null stays null, a text is brought to the table's spelling, and an object of another class
// becomes the default. The id conversions give both branches one type.
id RKEnumStyleAttribute::validValueForValue(NSObject* value) {
    if (!value)
        return nullptr;
    return cast<NSString>(value) ? id(canonicalName(value)) : id(defaultValue());
}

Class* RKEnumStyleAttribute::valueClass() const { return NSString::classObject(); }

// Writes the value as it is held; it is matched with the table only when it is read back.
void RKEnumStyleAttribute::appendXML_forValue(TQXMLDocument* document, NSObject* value) {
    document->appendString(value);
}

id RKEnumStyleAttribute::copyValueFromXML(TQXMLCursor* cursor) { return canonicalName(RKStyleAttributeNextText(cursor)); }

id RKEnumStyleAttribute::copyValueFromPropertyList(NSObject* propertyList) { return canonicalName(propertyList); }

Ref<NSString> RKEnumStyleAttribute::displayStringForValue(NSObject* value) {
    return _enumTable->displayNameForEnum(_enumTable->enumForName(cast<NSString>(value)));
}

// Writes the whole table instead of a single default, because the default is part of the table.
// readXMLForDefaultValue expects exactly that element.
void RKEnumStyleAttribute::appendXMLForDefaultValue(TQXMLDocument* document) { _enumTable->appendXML(document); }

void RKEnumStyleAttribute::readXMLForDefaultValue(TQXMLCursor* cursor) {
    Ref<TQEnumNameTable> table;
    // The loop runs through all children, so with several tables the last one counts. Elements of
    // another name are left unopened.
    while (NSObject* child = cursor->nextChild()) {
        auto* element = cast<TQXMLElement>(child);
        if (!element || !element->name()->isEqualToString(TQEnumNameTable::xmlElementName()))
            continue;
        cursor->openElement();
        table = make<TQEnumNameTable>(cursor);
        cursor->closeElement();
    }
    // Raised before anything is stored, so a failed read leaves the former table and default in
    // place.
    if (!table)
        RKStyleRaise(NSInvalidArgumentException, NS("No TQEnumNameTable found for style attribute"));
    // Table and default change together, since the default must be a name that the new table
    // knows.
    _enumTable = table;
    setDefaultValue(table->nameForEnum(table->defaultEnumValue()));
}

// url

RKURLStyleAttribute::RKURLStyleAttribute() : RKURLStyleAttribute(nullptr) {}

RKURLStyleAttribute::RKURLStyleAttribute(NSString* key) : RKStyleAttribute(key, NSURL::URLWithString(NS(""))) {}

Class* RKURLStyleAttribute::valueClass() const { return NSURL::classObject(); }

void RKURLStyleAttribute::appendXML_forValue(TQXMLDocument* document, NSObject* value) {
    // A value that is not a URL writes nothing. When read back, the empty text gives the default
    // value.
    if (auto* url = cast<NSURL>(value))
        document->appendString(url->absoluteString());
}

id RKURLStyleAttribute::copyValueFromXML(TQXMLCursor* cursor) {
    // Takes the text of the current element itself instead of stepping to the next child as the
    // enumeration kind does.
    Ref<NSString> text = TQXMLCharacterDataOfElement(cursor->currentElement());
    if (text->length() == 0)
        return defaultValue();
    Ref<NSURL> url = urlFromText(text);
    // A text that cannot be converted is logged and gives null, not the default. After an
    // exception two messages appear, one from urlFromText and this one.
    if (!url)
        NSLog(NS("Unable to convert '%@' to a URL"), text);
    return url;
}

id RKURLStyleAttribute::copyPropertyListRepresentationForValue(NSObject* value) {
    auto* url = cast<NSURL>(value);
    return url ? url->absoluteString() : nullptr;
}

// Null, an object that is not a text, an empty text and an exception all lead to the default
// value. The wrong class and the exception are also logged.
id RKURLStyleAttribute::copyValueFromPropertyList(NSObject* propertyList) {
    if (!propertyList)
        return defaultValue();
    auto* text = cast<NSString>(propertyList);
    if (!text) {
        NSLog(NS("'%@' is a %@, but expected a string to create URL"), propertyList,
              propertyList->objectClass()->nameString());
        return defaultValue();
    }
    if (text->length() == 0)
        return defaultValue();
    // Does not go through urlFromText, because that turns an exception into null, while here it
    // has to become the default value.
    try {
        return NSURL::URLWithString(text);
    } catch (const NSException& exception) {
        NSLog(NS("Exception raised while converting '%@' to a URL: %@"), text, exception.reason());
        return defaultValue();
    }
}

Ref<NSString> RKURLStyleAttribute::displayStringForValue(NSObject* value) {
    auto* url = cast<NSURL>(value);
    return url ? url->absoluteString() : nullptr;
}

// object

RKObjectStyleAttribute::RKObjectStyleAttribute() : RKObjectStyleAttribute(nullptr) {}

// The default is the shared null object rather than a null pointer, so the attribute has a default
// that can be held like other objects.
RKObjectStyleAttribute::RKObjectStyleAttribute(NSString* key) : RKStyleAttribute(key, TQNull::nullObject()) {}

Class* RKObjectStyleAttribute::valueClass() const { return NSObject::classObject(); }

// There is no return statement, so this relies on KZRaiseUnused not coming back. The const_cast is
// there because the method is const and the call takes the object as non-const.
NSString* RKObjectStyleAttribute::xmlClassName() const {
    KZRaiseUnused(const_cast<RKObjectStyleAttribute*>(this), "xmlClassName");
}

// This and the conversions below raise with their own selector. With NSObject as the value class
// there is no known format, so a value cannot be written, read or displayed through this class
// itself.
void RKObjectStyleAttribute::appendXML_forValue(TQXMLDocument*, NSObject*) { KZRaiseUnused(this, "appendXML:forValue:"); }

id RKObjectStyleAttribute::copyValueFromXML(TQXMLCursor*) { KZRaiseUnused(this, "copyValueFromXML:"); }

id RKObjectStyleAttribute::copyPropertyListRepresentationForValue(NSObject*) {
    KZRaiseUnused(this, "copyPropertyListRepresentationForValue:");
}

id RKObjectStyleAttribute::copyValueFromPropertyList(NSObject*) { KZRaiseUnused(this, "copyValueFromPropertyList:"); }

Ref<NSString> RKObjectStyleAttribute::displayStringForValue(NSObject*) {
    KZRaiseUnused(this, "displayStringForValue:");
}
