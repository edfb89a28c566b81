#include "sync/XMLData/XMLDocumentWriting.h"

#include <charconv>

#include "foundation/OpenStepExtensions/NSDate+TQExtensions.h"
#include "sync/XMLData/XMLStreamingDocument.h"

namespace {

XMLStreamingDocument* streaming(TQXMLDocument* document) { return cast<XMLStreamingDocument>(document); }

}  // namespace

void XMLDocumentPushElement(TQXMLDocument* document, NSString* name) {
    if (auto* stream = streaming(document))
        stream->openElement(name);
    else
        document->pushElement(name);
}

void XMLDocumentPopElement(TQXMLDocument* document) {
    if (auto* stream = streaming(document))
        stream->closeElement();
    else
        document->popElement();
}

void XMLDocumentPushElementOmittedWhenEmpty(TQXMLDocument* document, NSString* name) {
    if (auto* stream = streaming(document))
        stream->openElementOmittedWhenEmpty(name);
    else
        document->pushElement(name);
}

void XMLDocumentPopElementOmittedWhenEmpty(TQXMLDocument* document) {
    if (auto* stream = streaming(document)) {
        stream->closeElement();
        return;
    }
    Ref<TQXMLElement> element = document->topElement();
    document->popElement();
    if (element && element->childrenCount() == 0 && document->topElement())
        document->topElement()->removeChild(element);
}

void XMLDocumentSetAttribute(TQXMLDocument* document, NSString* name, NSString* value) {
    if (auto* stream = streaming(document))
        stream->writeAttribute(name, value);
    else
        document->setAttribute_string(name, value);
}

void XMLDocumentAppendText(TQXMLDocument* document, NSString* text) {
    if (auto* stream = streaming(document))
        stream->writeText(text);
    else if (text && text->length() > 0)
        document->appendString(text);
}

void XMLDocumentAppendEmptyElement(TQXMLDocument* document, NSString* name) {
    XMLDocumentPushElement(document, name);
    XMLDocumentPopElement(document);
}

void XMLDocumentAppendElementWithAttribute(TQXMLDocument* document, NSString* name, NSString* attributeName,
                                           NSString* attributeValue) {
    XMLDocumentPushElement(document, name);
    XMLDocumentSetAttribute(document, attributeName, attributeValue);
    XMLDocumentPopElement(document);
}

void XMLDocumentAppendElementWithString(TQXMLDocument* document, NSString* name, NSString* text) {
    auto* stream = streaming(document);
    if (!stream) {
        document->appendElement_containingString(name, text);
        return;
    }
    stream->openElement(name);
    stream->writeText(text);
    stream->closeElement();
}

void XMLDocumentAppendElementWithInteger(TQXMLDocument* document, NSString* name, int32_t value) {
    auto* stream = streaming(document);
    if (!stream) {
        document->appendElement_containingInteger(name, value);
        return;
    }
    char digits[16];
    char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    stream->openElement(name);
    stream->writeText(digits, static_cast<size_t>(end - digits));
    stream->closeElement();
}

void XMLDocumentAppendElementWithDate(TQXMLDocument* document, NSString* name, NSDate* date) {
    if (!streaming(document)) {
        document->appendElement_containingDate(name, date);
        return;
    }
    Ref<NSString> text = date ? xmlString(date) : nullptr;
    XMLDocumentAppendElementWithString(document, name, text);
}

bool XMLDocumentAppendNode(TQXMLDocument* document, NSObject* node, Ref<NSError>* outError) {
    if (auto* stream = streaming(document))
        return stream->writeNode(node, outError);
    if (TQXMLElement* top = document->topElement())
        top->appendChild(node);
    return true;
}
