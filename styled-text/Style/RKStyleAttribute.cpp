/*
 * Implements what the kinds of style attribute have in common: the stored definition, its XML form
 * and the choice of subclass when a definition is read. Writing goes through appendXML, which
 * leaves an element that the document ignores until markReferencedInArchive is called, so
 * definitions have to be appended before the styles that use them. Reading goes the other way:
 * attributeFromXML finds the class, creates a blank instance and lets the virtual initFromXML fill
 * it. Default values pass through the same virtual methods as ordinary values unless a kind
 * overrides that step.
 */
#include "styled-text/Style/RKStyleAttribute.h"

#include "foundation/XML/TQXMLCursor.h"
#include "foundation/XML/TQXMLDocument.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSMutableString.h"
#include "platform/Foundation/NSNumber.h"
#include "styled-text/Style/RKStyleAttributeKinds.h"
#include "styled-text/Style/RKStyleStrings.h"

VORN_DEFINE_CLASS(RKStyleAttribute, TQObject)

namespace {

// Takes a copy so that a caller's mutable string can change later without changing the attribute.
// Null is passed through, which keeps "no group" and "no name" possible.
Ref<NSString> copied(NSString* string) { return string ? NSString::stringWithString(string) : nullptr; }

// Logs the missing attribute of a definition; the caller then yields nothing.
bool hasRequiredAttribute(TQXMLCursor* cursor, NSString* name) {
    if (cursor->attributeNamed(name))
        return true;
    NSLog(NS("Missing required attribute '%@' at '%@'"), name, cursor->currentPath());
    return false;
}

}  // namespace

RKStyleAttribute::RKStyleAttribute(NSString* key, NSObject* defaultValue)
    : _key(copied(key)), _defaultValue(defaultValue) {}

void RKStyleAttribute::setGroupName(NSString* groupName) { _groupName = copied(groupName); }

void RKStyleAttribute::setDisplayName(NSString* displayName) { _displayName = copied(displayName); }

// The default is returned without being checked itself, so an attribute whose default is null
// yields null for a value of the wrong class. Kinds with narrower rules, such as a number range,
// override this.
id RKStyleAttribute::validValueForValue(NSObject* value) {
    if (!value)
        return nullptr;
    return value->isKindOfClass(valueClass()) ? id(value) : _defaultValue;
}

void RKStyleAttribute::appendXML(TQXMLDocument* document) {
    // The element is kept after it is popped, because the styles that decide whether it stays are
    // written later. Another appendXML replaces it, and marks then go to the new element only.
    _appendingXMLElement = document->pushElement(xmlElementName());
    _appendingXMLElement->setIgnoreUnlessReferenced(true);
    document->setAttribute_integer(NS("version"), static_cast<int32_t>(_version));
    document->setAttribute_string(NS("key"), _key);
    if (_groupName)
        document->setAttribute_string(NS("group"), _groupName);
    if (_displayName)
        document->setAttribute_string(NS("name"), _displayName);
    document->setAttribute_string(NS("class"), xmlClassName());
    appendXMLForDefaultValue(document);
    document->popElement();
}

void RKStyleAttribute::markReferencedInArchive() {
    if (_appendingXMLElement)
        _appendingXMLElement->markAsReferenced();
}

Class* RKStyleAttribute::_styleAttributeClassForXMLClassName(NSString* name) {
    struct Kind {
        NSString* name;
        Class* (*cls)();
    };
    // Maps the "class" text of a definition to the subclass that reads it. The object kind has no
    // entry because it is never archived and has no XML class name to give. A new archivable kind
    // must be added here, or its definitions raise when read.
    static const Kind kinds[] = {
        {RKStringStyleAttribute::kindXMLClassName(), &RKStringStyleAttribute::classObject},
        {RKNumberStyleAttribute::kindXMLClassName(), &RKNumberStyleAttribute::classObject},
        {RKColorStyleAttribute::kindXMLClassName(), &RKColorStyleAttribute::classObject},
        {RKBoolStyleAttribute::kindXMLClassName(), &RKBoolStyleAttribute::classObject},
        {RKEnumStyleAttribute::kindXMLClassName(), &RKEnumStyleAttribute::classObject},
        {RKVectorStyleAttribute::kindXMLClassName(), &RKVectorStyleAttribute::classObject},
        {RKURLStyleAttribute::kindXMLClassName(), &RKURLStyleAttribute::classObject},
    };
    for (const Kind& kind : kinds) {
        // A null name matches no entry and ends in the null result.
        if (name && name->isEqualToString(kind.name))
            return kind.cls();
    }
    return nullptr;
}

Ref<RKStyleAttribute> RKStyleAttribute::attributeFromXML(TQXMLCursor* cursor) {
    if (!cursor->name()->isEqualToString(xmlElementName())) {
        NSLog(NS("Expected a '%@' element in the cursor, but got '%@' (path = '%@')"), xmlElementName(), cursor->name(),
              cursor->currentPath());
        return nullptr;
    }
    if (!hasRequiredAttribute(cursor, NS("class")))
        return nullptr;
    NSString* className = cursor->attributeNamed(NS("class"));
    Class* kind = _styleAttributeClassForXMLClassName(className);
    if (!kind)
        RKStyleRaise(NSInvalidArgumentException, NS("Unrecognized style attribute class name '%@'"), className);
    // The instance comes from the default constructor, so it has no key until initFromXML
    // succeeds. On failure the reference is dropped and the half-made attribute goes with it.
    Ref<RKStyleAttribute> attribute = Ref<RKStyleAttribute>(cast<RKStyleAttribute>(kind->createInstance().get()));
    return attribute->initFromXML(cursor) ? attribute : nullptr;
}

bool RKStyleAttribute::initFromXML(TQXMLCursor* cursor) {
    if (!cursor->name()->isEqualToString(xmlElementName())) {
        NSLog(NS("Expected a '%@' element in the cursor, but got '%@' (path = '%@')"), xmlElementName(), cursor->name(),
              cursor->currentPath());
        return false;
    }
    NSString* version = cursor->attributeNamed(NS("version"));
    // A missing version counts as 0; key, group and name below have no such fallback, and the
    // first one missing ends the read.
    _version = version ? static_cast<uint32_t>(version->intValue()) : 0;
    // All three are checked before any is stored, so on failure only the version has been changed.
    for (NSString* name : {NS("key"), NS("group"), NS("name")}) {
        if (!hasRequiredAttribute(cursor, name))
            return false;
    }
    _key = copied(cursor->attributeNamed(NS("key")));
    _groupName = copied(cursor->attributeNamed(NS("group")));
    _displayName = copied(cursor->attributeNamed(NS("name")));
    // Comes last, when the key and names are already set. An unreadable default raises from here
    // instead of returning false.
    readXMLForDefaultValue(cursor);
    return true;
}

void RKStyleAttribute::appendXMLForDefaultValue(TQXMLDocument* document) { appendXML_forValue(document, _defaultValue); }

// The cursor is still on the definition element, so the default is read from its content exactly
// as a value is read from a value element.
void RKStyleAttribute::readXMLForDefaultValue(TQXMLCursor* cursor) { _defaultValue = copyValueFromXML(cursor); }

void RKStyleAttribute::raiseOperationFailure(NSString* format, NSString* operation, NSObject* extra) const {
    // The format must take its arguments in this order: class name, operation, then the extra
    // object.
    RKStyleRaise(NSInvalidArgumentException, format, objectClass()->nameString(), operation, extra);
}

Ref<NSMutableDictionary> RKStyleAttribute::debugDictionary() {
    Ref<NSMutableDictionary> dictionary = TQObject::debugDictionary();
    dictionary->setObject_forKey(_key, NS("key"));
    if (_defaultValue)
        dictionary->setObject_forKey(_defaultValue, NS("defaultValue"));
    dictionary->setObject_forKey(NSNumber::numberWithUnsignedInt(_version), NS("version"));
    return dictionary;
}

Ref<NSString> RKStyleAttributeNextText(TQXMLCursor* cursor) {
    // Peeking leaves the cursor where it is, so when an element comes next the caller can still
    // read it.
    auto* text = cast<NSString>(cursor->peekNextChild());
    if (!text)
        return nullptr;
    cursor->nextChild();
    // The parser may hand one piece of character data over in several runs (around entities);
    // the value is all of them.
    if (!cast<NSString>(cursor->peekNextChild()))
        return text;
    // Text such as "a &amp; b" may arrive as "a ", "&" and " b", which are joined to "a & b". The
    // first run is copied into a new string, so the one held by the document is not altered.
    Ref<NSMutableString> joined = NSMutableString::stringWithString(text);
    // Looks before it steps, so the cursor ends just before the first child that is not text.
    while (auto* more = cast<NSString>(cursor->peekNextChild())) {
        joined->appendString(more);
        cursor->nextChild();
    }
    return joined;
}
