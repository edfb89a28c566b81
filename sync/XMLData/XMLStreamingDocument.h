#pragma once
// A document written as it is built: each element's markup goes straight into one output buffer
// instead of into an element tree, with the bytes the tree writer would give for the same tree
// (indentation under the "ignore" behaviour included). The root element's attributes are taken
// from the tree's root when writing starts. Whatever a caller builds into the tree through the
// plain document operations is written out, in order, before the next streamed element and at
// the end. The writing operations of XMLDocumentWriting.h stream into it.
#include <vector>

#include "foundation/XML/TQXMLBuffer.h"
#include "foundation/XML/TQXMLDocument.h"

class XMLStreamingDocument : public TQXMLDocument {
    VORN_DECLARE_CLASS(XMLStreamingDocument)
public:
    XMLStreamingDocument() = default;

    // The XML declaration and the root's start tag with the tree root's attributes.
    void beginWriting();
    // Closes the root and answers the document's bytes in its encoding.
    Ref<NSData> finishWriting(Ref<NSError>* outError);

    void openElement(NSString* name);
    // Opened only once something is written into it; popped empty, it leaves no trace.
    void openElementOmittedWhenEmpty(NSString* name);
    void closeElement();
    // On the element just pushed, before anything is written into it.
    void writeAttribute(NSString* name, NSString* value);
    // A value that needs no quoting, such as digits.
    void writeAttribute(NSString* name, const char* value, size_t length);
    void writeText(NSString* text);
    void writeText(const char* text, size_t length);
    // Room for about that many more bytes, so that a writer that knows roughly how much comes
    // spares the buffer its repeated growing.
    void reserveCapacity(size_t bytes) { _xml.reserve(bytes); }
    // An element tree, an unparsed element or any other writable object.
    [[nodiscard]] bool writeNode(NSObject* node, Ref<NSError>* outError);

private:
    struct OpenElement {
        Ref<NSString> name;
        unsigned level;
        TQXMLWhitespaceBehaviorType behavior;
        bool wroteChild = false;
        bool lastChildCanContainChildren = false;
        bool pending = false;
    };

    void startElement(NSString* name, bool pending);
    void writeStartTag(size_t index);
    // The start tags of the open elements that were waiting for content.
    void writePendingStartTags();
    // What the tree writer does before each child of an element: close its start tag and, under
    // the "ignore" behaviour, start a new line for a child that can hold elements.
    void separateChild(OpenElement& parent, bool canContainChildren);
    // The same for the innermost element, once the start tags waiting for content are written.
    void beginChild(bool canContainChildren);
    void newLine(unsigned level);
    bool flushTree(Ref<NSError>* outError);

    TQXMLBuffer _xml;
    std::vector<OpenElement> _open;
    Ref<NSError> _flushError;
};
