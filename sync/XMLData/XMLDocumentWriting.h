#pragma once
// The building operations the object writers use. On a streaming document (the exporter's) they
// write markup at once; on any other document they build its element tree as the document's own
// operations do, so both give the same bytes.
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
// Text into the innermost element; empty or null text writes nothing.
void XMLDocumentAppendText(TQXMLDocument* document, NSString* text);
void XMLDocumentAppendEmptyElement(TQXMLDocument* document, NSString* name);
// An element with one attribute and no content ("idref" of a relationship).
void XMLDocumentAppendElementWithAttribute(TQXMLDocument* document, NSString* name, NSString* attributeName,
                                           NSString* attributeValue);
// Empty or null text makes an empty element.
void XMLDocumentAppendElementWithString(TQXMLDocument* document, NSString* name, NSString* text);
// "%d".
void XMLDocumentAppendElementWithInteger(TQXMLDocument* document, NSString* name, int32_t value);
// The date's XML text.
void XMLDocumentAppendElementWithDate(TQXMLDocument* document, NSString* name, NSDate* date);
// An element tree, an unparsed element or any writable object, as the last child of the
// innermost element.
[[nodiscard]] bool XMLDocumentAppendNode(TQXMLDocument* document, NSObject* node, Ref<NSError>* outError);
