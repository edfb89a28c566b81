#pragma once
// VYVObject(XMLArchiving): the element of an object ("id" and "op" attributes, its values, an
// optional "summary"), the one element form of each kind of value, and how each form is read
// back. Readers read strictly in the order the class writes: an element that is not the expected
// one is left for the next reader, and the importer logs what no reader took.
#include "sync/XMLData/XMLArchiving.h"

class NSSet;
class TQXMLElement;

// The protocol, sent to the class's registered operations.
[[nodiscard]] bool readXML_importer_error(VYVObject* self, TQXMLCursor* cursor, XMLImporter* importer,
                                          Ref<NSError>* outError);
[[nodiscard]] bool writeContentsXML_exporter_error(VYVObject* self, TQXMLDocument* document, XMLExporter* exporter,
                                                   Ref<NSError>* outError);
id xmlContainer(VYVObject* self);
bool needsRecordIdentifier(VYVObject* self);
VYVObject* replacementObjectForWritingToXML(VYVObject* self);
void applyFunctionToContainedObjects_withContext(VYVObject* self, XMLObjectFunction function, void* context);
void applyFunctionToReferencedObjects_withContext(VYVObject* self, XMLObjectFunction function, void* context);
void awakeFromInsertionInImporter_identifier(VYVObject* self, XMLImporter* importer, NSString* identifier);
void awakeFromUnarchiveInXMLImporter(VYVObject* self, XMLImporter* importer);

// Pushes the object's element, lets the exporter write "id" and "op", then (unless deleted) the
// contents and the summary, and pops the element.
[[nodiscard]] bool writeXML_exporter_error(VYVObject* self, TQXMLDocument* document, XMLExporter* exporter,
                                           Ref<NSError>* outError);
// A "summary" element when the exporter includes summaries, removed again when it came out empty.
[[nodiscard]] bool writeSummaryXML_exporter_error(VYVObject* self, TQXMLDocument* document, XMLExporter* exporter,
                                                  Ref<NSError>* outError);

// Writers: each appends one element to the document's top element, only when the value is worth
// writing, and answers the value it looked at.
id writeString_document_elementName_exporter(VYVObject* self, NSString* key, TQXMLDocument* document,
                                             NSString* elementName, XMLExporter* exporter);
id writeData_document_elementName_exporter(VYVObject* self, NSString* key, TQXMLDocument* document,
                                           NSString* elementName, XMLExporter* exporter);
bool writeBool_document_elementName_exporter(VYVObject* self, NSString* key, TQXMLDocument* document,
                                             NSString* elementName, XMLExporter* exporter);
id writeDate_document_elementName_exporter(VYVObject* self, NSString* key, TQXMLDocument* document,
                                           NSString* elementName, XMLExporter* exporter);
id writeOptionalIntegerNumber_document_elementName_exporter(VYVObject* self, NSString* key, TQXMLDocument* document,
                                                            NSString* elementName, XMLExporter* exporter);
id writeRequiredIntegerNumber_document_elementName_exporter(VYVObject* self, NSString* key, TQXMLDocument* document,
                                                            NSString* elementName, XMLExporter* exporter);
void writeRelationship_document_exporter(VYVObject* self, NSString* key, TQXMLDocument* document,
                                         XMLExporter* exporter);
// Left out when the exporter does not want the container written.
void writeContainerRelationship_document_exporter(VYVObject* self, NSString* key, TQXMLDocument* document,
                                                  XMLExporter* exporter);

// Readers: with a key they store what they read (only when present and different) and answer the
// object's current value; without a key they store nothing and answer what they read, null when
// the element was absent or its value unreadable.
id readStringStoringWithKey_fromCursor_elementName_importer(VYVObject* self, NSString* key, TQXMLCursor* cursor,
                                                            NSString* elementName, XMLImporter* importer);
// Base64 that does not decode, or decodes to no bytes, is no value.
id readData_fromCursor_elementName_importer(VYVObject* self, NSString* key, TQXMLCursor* cursor,
                                            NSString* elementName, XMLImporter* importer);
// True for the texts "true" and "1"; without the element, the stored value (false without a key).
bool readBoolStoringWithKey_fromCursor_elementName_importer(VYVObject* self, NSString* key, TQXMLCursor* cursor,
                                                            NSString* elementName, XMLImporter* importer);
// A text that is not a date (after one retry of ".1000Z" as ".999Z") is logged and no value.
id readDateStoringWithKey_fromCursor_elementName_importer_foundElement(VYVObject* self, NSString* key,
                                                                       TQXMLCursor* cursor, NSString* elementName,
                                                                       XMLImporter* importer,
                                                                       Ref<TQXMLElement>* outElement);
// The leading decimal integer, saturated to 32 bits; empty text is no value.
id readIntegerNumber_fromCursor_elementName_importer(VYVObject* self, NSString* key, TQXMLCursor* cursor,
                                                     NSString* elementName, XMLImporter* importer);
// Reads an element named after the destination's class with "idref"; without one the
// relationship is cleared. An element without "idref" leaves it as it was. Fails when the
// importer cannot answer the identifier under the destination's entity.
[[nodiscard]] bool readRelationship_fromCursor_importer_error(VYVObject* self, NSString* key, TQXMLCursor* cursor,
                                                              XMLImporter* importer, Ref<NSError>* outError);

// Consumes the text and comments before the cursor's next element child and answers that
// element, unconsumed; null when none follows or an element kept unparsed comes first.
TQXMLElement* XMLCursorPeekNextElement(TQXMLCursor* cursor);
// Consumes the next element child when it has the name, answering it.
Ref<TQXMLElement> XMLCursorTakeNextElementNamed(TQXMLCursor* cursor, NSString* name);
// Without a key, the value. Otherwise a given value is stored as the primitive value when it
// differs (with change notices); the answer is the current value.
id XMLObjectSetValueIfGiven(VYVObject* object, NSString* key, NSObject* value);

// NSSet(XMLObjectCollection): the function once per member, in the set's order.
void applyFunctionToContainedObjects_withContext_container(NSSet* self, XMLObjectFunction function, void* context,
                                                           NSObject* container);

// Integer text as the readers take it: the leading optional sign and digits, saturated to the
// signed 32-bit range; no digits read as 0.
int32_t XMLSaturatedIntegerFromText(NSString* text);
