#pragma once
// The building operations the object writers use. On a streaming document (the exporter's) they
// write markup at once; on any other document they build its element tree as the document's own
// operations do, so both give the same bytes.
#include <cstddef>
#include <cstdint>

#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSString.h"

class TQXMLDocument;

void XMLDocumentPushElement(TQXMLDocument* document, NSString* name);
void XMLDocumentPopElement(TQXMLDocument* document);
// The pair for an element that is dropped again when nothing was written into it.
void XMLDocumentPushElementOmittedWhenEmpty(TQXMLDocument* document, NSString* name);
void XMLDocumentPopElementOmittedWhenEmpty(TQXMLDocument* document);
// On the element just pushed, before anything is written into it.
void XMLDocumentSetAttribute(TQXMLDocument* document, NSString* name, NSString* value);
void XMLDocumentAppendEmptyElement(TQXMLDocument* document, NSString* name);
// An element with one attribute and no content ("idref" of a relationship).
void XMLDocumentAppendElementWithAttribute(TQXMLDocument* document, NSString* name, NSString* attributeName,
                                           NSString* attributeValue);
// Empty or null text makes an empty element.
void XMLDocumentAppendElementWithString(TQXMLDocument* document, NSString* name, NSString* text);
// "%d".
void XMLDocumentAppendElementWithInteger(TQXMLDocument* document, NSString* name, int32_t value);
// The date's XML text; with an attribute name, the element carries that integer attribute ("%d").
void XMLDocumentAppendElementWithDate(TQXMLDocument* document, NSString* name, NSDate* date,
                                      NSString* attributeName = nullptr, int32_t attributeValue = 0);
// The date's XML text ("2012-05-17T10:11:12.345Z") written into the 24 bytes, without going
// through the calendar; 0 (nothing written) for a date before 1970 or after year 9999.
size_t XMLDateText(NSDate* date, char* out);
// An element tree, an unparsed element or any writable object, as the last child of the
// innermost element.
[[nodiscard]] bool XMLDocumentAppendNode(TQXMLDocument* document, NSObject* node, Ref<NSError>* outError);
