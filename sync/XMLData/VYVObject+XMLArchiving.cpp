/*
 * Moves the values of an object to and from the child elements of its XML element. Functions that
 * take just the object, or the object with an importer or exporter, pass the call to the
 * XMLArchiving registered for its class, while the value writers and readers each deal with one
 * element for one key. Writing appends to whichever element is open in the document; reading
 * advances a cursor that all readers of an object share. A reader takes the next element only if
 * its name fits, so a class has to call its readers in the order in which it writes. Nothing is
 * remembered here between calls.
 */
#include "sync/XMLData/VYVObject+XMLArchiving.h"

#include <climits>

#include "foundation/OpenStepExtensions/NSData+TQEncoding.h"
#include "foundation/OpenStepExtensions/NSDate+TQExtensions.h"
#include "foundation/XML/TQXMLCursor.h"
#include "foundation/XML/TQXMLUnparsedElement.h"
#include "object-database/VYVEntity.h"
#include "object-database/VYVObject.h"
#include "object-database/VYVRelationship.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSSet.h"
#include "sync/XMLData/XMLDocumentWriting.h"
#include "sync/XMLData/XMLExporter.h"
#include "sync/XMLData/XMLImporter.h"

namespace {

// Looks the operations up by the object's class on each call. The object is dereferenced, so
// functions that accept a null object test for it before coming here.
XMLArchiving* archivingOf(VYVObject* object) { return XMLArchiving::forClass(object->objectClass()); }

// The text of the next element child when it has the name, consuming it; null otherwise.
Ref<NSString> takeTextOfNextElementNamed(TQXMLCursor* cursor, NSString* name, Ref<TQXMLElement>* outElement = nullptr) {
    Ref<TQXMLElement> element = XMLCursorTakeNextElementNamed(cursor, name);
    // Set even when nothing matched, so the caller sees null and not an element left from an
    // earlier read.
    if (outElement)
        *outElement = element;
    // Null stands for an absent element, which the readers treat differently from one that is
    // present but has no usable text.
    if (!element)
        return nullptr;
    return TQXMLTextOfElement(element);
}

// Answers null for text that cannot be read as a date, which the caller treats as no value, so a
// bad date does not stop the import. Empty text gives null without a log entry.
Ref<NSDate> dateFromXMLText(NSString* text, NSString* elementName) {
    Ref<NSDate> date = NSDate_TQExtensions::initWithXMLString(text);
    if (!date && text->length() > 0) {
        // Some writers rounded milliseconds up to a fourth digit.
        if (text->hasSuffix(NS(".1000Z")))
            date = NSDate_TQExtensions::initWithXMLString(
                text->stringByReplacingOccurrencesOfString_withString(NS(".1000Z"), NS(".999Z")));
        if (!date)
            NSLog(NS("Unable to parse date string '%@' in element '%@'"), text, elementName);
    }
    return date;
}

}  // namespace

// Success and the error both come straight from the class's own reader.
bool readXML_importer_error(VYVObject* self, TQXMLCursor* cursor, XMLImporter* importer, Ref<NSError>* outError) {
    return archivingOf(self)->readXML_importer_error(self, cursor, importer, outError);
}

bool writeContentsXML_exporter_error(VYVObject* self, TQXMLDocument* document, XMLExporter* exporter,
                                     Ref<NSError>* outError) {
    return archivingOf(self)->writeContentsXML_exporter_error(self, document, exporter, outError);
}

// A null object has no container, so callers can follow containers upwards without a test of their
// own.
id xmlContainer(VYVObject* self) { return self ? archivingOf(self)->xmlContainer(self) : nullptr; }

// Unlike its neighbours, this needs a real object.
bool needsRecordIdentifier(VYVObject* self) { return archivingOf(self)->needsRecordIdentifier(self); }

// Null passes through as null, so the value of an empty relationship can be handed in directly.
VYVObject* replacementObjectForWritingToXML(VYVObject* self) {
    return self ? archivingOf(self)->replacementObjectForWritingToXML(self) : nullptr;
}

// The context pointer is handed on untouched. For a null object the function is simply not called.
void applyFunctionToContainedObjects_withContext(VYVObject* self, XMLObjectFunction function, void* context) {
    if (self)
        archivingOf(self)->applyFunctionToContainedObjects_withContext(self, function, context);
}

void applyFunctionToReferencedObjects_withContext(VYVObject* self, XMLObjectFunction function, void* context) {
    if (self)
        archivingOf(self)->applyFunctionToReferencedObjects_withContext(self, function, context);
}

void awakeFromInsertionInImporter_identifier(VYVObject* self, XMLImporter* importer, NSString* identifier) {
    archivingOf(self)->awakeFromInsertionInImporter_identifier(self, importer, identifier);
}

void awakeFromUnarchiveInXMLImporter(VYVObject* self, XMLImporter* importer) {
    archivingOf(self)->awakeFromUnarchiveInXMLImporter(self, importer);
}

// The element is pushed first because the attributes and contents that follow belong to the
// element on top of the document; it is popped only after everything was written.
bool writeXML_exporter_error(VYVObject* self, TQXMLDocument* document, XMLExporter* exporter, Ref<NSError>* outError) {
    XMLDocumentPushElement(document, XMLArchivingElementName(self->objectClass()));
    // An object that needs no record identifier skips the exporter call and so always gets its
    // contents written. For a delete the element carries its attributes alone.
    bool deleted = needsRecordIdentifier(self) &&
                   exporter->recordIdentifierAndOperationAttributesForObject_toDocument(self, document) ==
                       XMLOperationDelete;
    // Contents come before the summary, and a failure in the contents means that the summary is
    // not tried.
    if (!deleted && (!writeContentsXML_exporter_error(self, document, exporter, outError) ||
                     !writeSummaryXML_exporter_error(self, document, exporter, outError)))
        return false;
    XMLDocumentPopElement(document);
    return true;
}

bool writeSummaryXML_exporter_error(VYVObject* self, TQXMLDocument* document, XMLExporter* exporter,
                                    Ref<NSError>* outError) {
    // Leaving the summary out counts as success, and the document is not touched.
    if (!exporter->includesSummaries())
        return true;
    XMLDocumentPushElementOmittedWhenEmpty(document, NS("summary"));
    // The result is held back until after the pop, so pushes and pops stay balanced even when the
    // summary fails.
    bool written = archivingOf(self)->writeSummaryContentsXML_exporter_error(self, document, exporter, outError);
    XMLDocumentPopElementOmittedWhenEmpty(document);
    return written;
}

// Null and the empty string both leave no element, so the XML does not tell them apart; on
// reading, both leave the object's value as it was.
id writeString_document_elementName_exporter(VYVObject* self, NSString* key, TQXMLDocument* document,
                                             NSString* elementName, XMLExporter*) {
    id value = self->valueForKey(key);
    auto* string = cast<NSString>(value);
    if (string && string->length() > 0)
        XMLDocumentAppendElementWithString(document, elementName, string);
    return value;
}

// Data without bytes is left out, which matches the reader's rule that zero bytes are no value.
id writeData_document_elementName_exporter(VYVObject* self, NSString* key, TQXMLDocument* document,
                                           NSString* elementName, XMLExporter*) {
    id value = self->valueForKey(key);
    auto* data = cast<NSData>(value);
    if (data && data->length() > 0)
        XMLDocumentAppendElementWithString(document, elementName, base64String(data));
    return value;
}

// Only true leaves a trace; false and null both write nothing. As the reader keeps the stored
// value when the element is absent, false comes back only if the object being read into is not
// already set to true.
bool writeBool_document_elementName_exporter(VYVObject* self, NSString* key, TQXMLDocument* document,
                                             NSString* elementName, XMLExporter*) {
    Ref<NSNumber> number = cast<NSNumber>(self->valueForKey(key));
    bool value = number && number->boolValue();
    if (value)
        XMLDocumentAppendElementWithString(document, elementName, NS("true"));
    return value;
}

id writeDate_document_elementName_exporter(VYVObject* self, NSString* key, TQXMLDocument* document,
                                           NSString* elementName, XMLExporter*) {
    id value = self->valueForKey(key);
    if (auto* date = cast<NSDate>(value))
        XMLDocumentAppendElementWithDate(document, elementName, date);
    return value;
}

// Leaves out 0 as well as null. An absent element does not reset anything on reading, so this
// suits keys whose value before reading already stands for 0.
id writeOptionalIntegerNumber_document_elementName_exporter(VYVObject* self, NSString* key, TQXMLDocument* document,
                                                            NSString* elementName, XMLExporter*) {
    id value = self->valueForKey(key);
    auto* number = cast<NSNumber>(value);
    if (number && number->intValue() != 0)
        XMLDocumentAppendElementWithInteger(document, elementName, number->intValue());
    return value;
}

// The element is always written, with 0 for a null or a value that is no number, so a reader finds
// it every time. The answer is still the value as stored: a null writes 0 and answers null.
id writeRequiredIntegerNumber_document_elementName_exporter(VYVObject* self, NSString* key, TQXMLDocument* document,
                                                            NSString* elementName, XMLExporter*) {
    id value = self->valueForKey(key);
    auto* number = cast<NSNumber>(value);
    XMLDocumentAppendElementWithInteger(document, elementName, number ? number->intValue() : 0);
    return value;
}

namespace {

// The element is named after the class of the related object, not after the key. The reader looks
// for the name of the relationship's destination class, so the two names have to agree for the
// reference to be read back.
void writeRelationshipTo(VYVObject* related, TQXMLDocument* document, XMLExporter* exporter) {
    XMLDocumentAppendElementWithAttribute(document, XMLArchivingElementName(related->objectClass()), NS("idref"),
                                          exporter->identifierStringForObject(related));
}

}  // namespace

// An empty relationship writes nothing, and the reader takes the missing element as an instruction
// to clear it.
void writeRelationship_document_exporter(VYVObject* self, NSString* key, TQXMLDocument* document,
                                         XMLExporter* exporter) {
    if (Ref<VYVObject> related = cast<VYVObject>(self->valueForKey(key)))
        writeRelationshipTo(related, document, exporter);
}

void writeContainerRelationship_document_exporter(VYVObject* self, NSString* key, TQXMLDocument* document,
                                                  XMLExporter* exporter) {
    Ref<VYVObject> related = cast<VYVObject>(self->valueForKey(key));
    // The exporter is asked about the container, not about the object being written.
    if (related && exporter->shouldWriteContainerRelationshipForObject(related))
        writeRelationshipTo(related, document, exporter);
}

// Any text that is not null replaces the stored string, even an empty one; only an absent element
// leaves it alone.
id readStringStoringWithKey_fromCursor_elementName_importer(VYVObject* self, NSString* key, TQXMLCursor* cursor,
                                                            NSString* elementName, XMLImporter*) {
    return XMLObjectSetValueIfGiven(self, key, takeTextOfNextElementNamed(cursor, elementName));
}

id readData_fromCursor_elementName_importer(VYVObject* self, NSString* key, TQXMLCursor* cursor,
                                            NSString* elementName, XMLImporter*) {
    Ref<NSString> text = takeTextOfNextElementNamed(cursor, elementName);
    Ref<NSData> data;
    if (text && text->length() > 0) {
        try {
            // The decoder throws on malformed text. Catching that here costs only this one value:
            // the element is already consumed, so the next reader carries on after it.
            data = NSData_TQEncoding::dataWithBase64String(text);
        } catch (const NSException&) {
            NSLog(NS("Unable to decode Base64 text in element '%@'"), elementName);
        }
    }
    // Made null so that the step below keeps the current value instead of storing empty data.
    if (data && data->length() == 0)
        data = nullptr;
    return XMLObjectSetValueIfGiven(self, key, data);
}

// A null number means the element was absent and keeps the stored value. An element with any other
// text, such as "yes" or "TRUE", stores false.
bool readBoolStoringWithKey_fromCursor_elementName_importer(VYVObject* self, NSString* key, TQXMLCursor* cursor,
                                                            NSString* elementName, XMLImporter*) {
    Ref<NSString> text = takeTextOfNextElementNamed(cursor, elementName);
    Ref<NSNumber> value;
    if (text)
        value = NSNumber::numberWithBool(text->isEqualToString(NS("true")) || text->isEqualToString(NS("1")));
    Ref<NSNumber> current = cast<NSNumber>(XMLObjectSetValueIfGiven(self, key, value));
    // Covers both a stored null and the case of no key and no element; each answers false.
    return current && current->boolValue();
}

// Also hands back the element it took, so the caller can go on to look at more than its text. The
// text is parsed only when the element was there, so an absent date is never logged as a bad one.
id readDateStoringWithKey_fromCursor_elementName_importer_foundElement(VYVObject* self, NSString* key,
                                                                       TQXMLCursor* cursor, NSString* elementName,
                                                                       XMLImporter*, Ref<TQXMLElement>* outElement) {
    Ref<NSString> text = takeTextOfNextElementNamed(cursor, elementName, outElement);
    return XMLObjectSetValueIfGiven(self, key, text ? dateFromXMLText(text, elementName) : nullptr);
}

// Empty text keeps the stored number, but text without leading digits, such as "abc", reads as 0
// and is stored.
id readIntegerNumber_fromCursor_elementName_importer(VYVObject* self, NSString* key, TQXMLCursor* cursor,
                                                     NSString* elementName, XMLImporter*) {
    Ref<NSString> text = takeTextOfNextElementNamed(cursor, elementName);
    Ref<NSNumber> value;
    if (text && text->length() > 0)
        value = NSNumber::numberWithInt(XMLSaturatedIntegerFromText(text));
    return XMLObjectSetValueIfGiven(self, key, value);
}

// Tells three outcomes apart: no element or a target that is gone clears the relationship, an
// element without "idref" leaves it as it was, and an identifier the importer cannot resolve fails
// the read.
bool readRelationship_fromCursor_importer_error(VYVObject* self, NSString* key, TQXMLCursor* cursor,
                                                XMLImporter* importer, Ref<NSError>* outError) {
    // A key that is no relationship of this entity counts as success and leaves the cursor where
    // it was.
    auto* relationship = cast<VYVRelationship>(self->entity()->propertyNamed(key));
    VYVEntity* destination = relationship ? relationship->destinationEntity() : nullptr;
    if (!destination)
        return true;
    NSString* elementName = XMLArchivingElementName(destination->instanceClass());
    Ref<VYVObject> found;
    if (Ref<TQXMLElement> element = XMLCursorTakeNextElementNamed(cursor, elementName)) {
        NSString* identifier = element->attributeNamed(NS("idref"));
        // The element has been consumed by now, so the readers after this one are not held up by
        // it.
        if (!identifier) {
            NSLog(NS("Relationship element of type '%@' was missing idref."), elementName);
            return true;
        }
        // The importer may answer null for two reasons. With the flag set, the target was deleted
        // and the relationship becomes empty; without it, the lookup failed and the caller must
        // stop.
        bool gone = false;
        found = importer->referencedObjectForIdentifier_entityName_gone_error(identifier, destination->name(), &gone,
                                                                              outError);
        if (!found && !gone)
            return false;
    }
    // Set directly and not through XMLObjectSetValueIfGiven, which ignores null: here null has to
    // replace an old target.
    VYVObjectSetPrimitiveValueIfChanged(self, key, found, nullptr);
    return true;
}

TQXMLElement* XMLCursorPeekNextElement(TQXMLCursor* cursor) {
    for (NSObject* child = cursor->peekNextChild(); child; child = cursor->peekNextChild()) {
        if (auto* element = cast<TQXMLElement>(child))
            return element;
        // An element kept as its input bytes is content, not text: it stays for its reader.
        if (cast<TQXMLUnparsedElement>(child))
            return nullptr;
        // Only children that are not elements are passed over, so peeking again answers the same
        // element until someone takes it.
        cursor->nextChild();
    }
    return nullptr;
}

Ref<TQXMLElement> XMLCursorTakeNextElementNamed(TQXMLCursor* cursor, NSString* name) {
    TQXMLElement* element = XMLCursorPeekNextElement(cursor);
    // This is what makes elements optional. If a class reads a name and then a rank, and the next
    // element is the rank, the name reader gets null and the rank reader still finds its element.
    if (!element || !element->name()->isEqualToString(name))
        return nullptr;
    // Held before the cursor moves on, so the element stays alive for the caller whatever the
    // cursor does with it.
    Ref<TQXMLElement> taken = element;
    cursor->nextChild();
    return taken;
}

// A null value never clears what is stored; it only asks for the current value. Storing and
// answering both use the primitive value.
id XMLObjectSetValueIfGiven(VYVObject* object, NSString* key, NSObject* value) {
    if (!key)
        return value;
    if (value)
        VYVObjectSetPrimitiveValueIfChanged(object, key, value, nullptr);
    return VYVObjectGetPrimitiveValueForKey(object, key);
}

// The container is passed as the first argument of each call, so the function knows both ends of
// the containment. A null set is treated as an empty one.
void applyFunctionToContainedObjects_withContext_container(NSSet* self, XMLObjectFunction function, void* context,
                                                           NSObject* container) {
    if (!self)
        return;
    for (const id& member : *self)
        function(container, member, context);
}

// Does not fail: "12.7" stops at the point and gives 12, " +5" gives 5, and text with no digits
// gives 0.
int32_t XMLSaturatedIntegerFromText(NSString* text) {
    NSUInteger length = text->length();
    NSUInteger index = 0;
    // Skips the four characters that XML counts as white space; any other leading character ends
    // the number before it starts.
    while (index < length && (text->characterAtIndex(index) == u' ' || text->characterAtIndex(index) == u'\t' ||
                              text->characterAtIndex(index) == u'\n' || text->characterAtIndex(index) == u'\r'))
        ++index;
    bool negative = false;
    // The index moves past the sign only when there is one, and at most one sign is taken, so
    // "--5" reads as 0.
    if (index < length && (text->characterAtIndex(index) == u'-' || text->characterAtIndex(index) == u'+'))
        negative = text->characterAtIndex(index++) == u'-';
    int64_t magnitude = 0;
    // Capping after each digit at 2147483648 keeps the next step no higher than 21474836489, so
    // the 64-bit value cannot overflow however many digits follow. The cap is one above INT32_MAX
    // because the negative range reaches one further.
    for (; index < length && text->characterAtIndex(index) >= u'0' && text->characterAtIndex(index) <= u'9'; ++index)
        magnitude = std::min<int64_t>(magnitude * 10 + (text->characterAtIndex(index) - u'0'), int64_t(INT32_MAX) + 1);
    // "-2147483649" is capped to 2147483648 and becomes INT32_MIN, while a positive number of that
    // size is brought down once more to 2147483647. Either way the cast loses nothing.
    int64_t value = negative ? -magnitude : std::min<int64_t>(magnitude, INT32_MAX);
    return static_cast<int32_t>(value);
}
