/*
 * Writes an XML document into a byte buffer while elements are opened and closed, so the whole
 * tree need not exist first. The open elements form a stack with the root at the bottom, and each
 * entry remembers whether its start tag is still held back and whether it has a child yet. A start
 * tag stays without its closing bracket until the first child arrives, which is what lets
 * attributes follow it. Children placed in the root's tree are written out before the next element
 * opened directly under the root, and again at the end.
 */
#include "sync/XMLData/XMLStreamingDocument.h"

#include "foundation/XML/NSObject+TQXMLWritingPartial.h"
#include "foundation/XML/TQXMLNodeKind.h"
#include "foundation/XML/TQXMLQuoting.h"
#include "foundation/XML/TQXMLTreeWriter.h"
#include "platform/Foundation/IANACharSetNames.h"
#include "platform/Foundation/NSArray.h"

VORN_DEFINE_CLASS(XMLStreamingDocument, TQXMLDocument)

void XMLStreamingDocument::beginWriting() {
    // This has to run before elements are opened, since startElement reads level and behavior from
    // the entry on top of the stack.
    _xml.append("<?xml version=\"");
    TQXMLBufferAppendString(&_xml, versionString());
    _xml.append("\" encoding=\"");
    // An encoding without a registered name is declared as utf-8.
    NSString* encodingName = CFStringConvertEncodingToIANACharSetName(cfStringEncoding());
    TQXMLBufferAppendString(&_xml, encodingName ? encodingName->lowercaseString() : Ref<NSString>(NS("utf-8")));
    _xml.append("\" standalone=\"no\"?>\n");
    TQXMLElement* root = rootElement();
    TQXMLWhitespaceBehaviorType behavior = whitespaceBehavior()->behaviorForElementName(root->name());
    // Auto means taking over the parent's behavior, and the root has no parent, so it falls back
    // to preserving whitespace.
    if (behavior == TQXMLWhitespaceBehaviorTypeAuto)
        behavior = TQXMLWhitespaceBehaviorTypePreserve;
    _open.push_back(OpenElement{root->name(), 0, behavior});
    _xml.appendByte('<');
    TQXMLBufferAppendString(&_xml, root->name());
    // The attributes come after the push because writeAttribute works on the top of the stack and
    // does nothing when the stack is empty.
    for (const TQXMLAttribute& attribute : root->attributes())
        writeAttribute(attribute.name, attribute.value);
}

// Closes everything but the root first, because the remaining tree children belong directly under
// the root, and closes the root only after they are written. Returns null when a child could not
// be written or the text does not fit the encoding.
Ref<NSData> XMLStreamingDocument::finishWriting(Ref<NSError>* outError) {
    while (_open.size() > 1)
        closeElement();
    if (!flushTree(outError))
        return nullptr;
    closeElement();
    _xml.appendByte('\n');
    Ref<NSData> data = TQXMLBufferCopyData(&_xml, cfStringEncoding());
    if (!data)
        TQXMLFailUnwritable(outError, NS("The document holds text that its encoding cannot represent."));
    return data;
}

void XMLStreamingDocument::newLine(unsigned level) {
    _xml.appendByte('\n');
    // Two spaces for each level, so level 3 is indented by six.
    TQXMLBufferAppendSpaces(&_xml, 2 * static_cast<size_t>(level));
}

// Must run before the child's own bytes. The first child ends the parent's start tag. Only a
// parent that ignores whitespace updates the flag here, so line breaks appear there alone, and not
// before text. In such a parent at level 0, a first child element gets the bracket, a line break
// and two spaces.
void XMLStreamingDocument::separateChild(OpenElement& parent, bool canContainChildren) {
    if (parent.behavior == TQXMLWhitespaceBehaviorTypeIgnore)
        parent.lastChildCanContainChildren = canContainChildren;
    if (!parent.wroteChild)
        _xml.appendByte('>');
    if (parent.lastChildCanContainChildren)
        newLine(parent.level + 1);
    parent.wroteChild = true;
}

// The index must be at least 1, as the entry below it is the parent, whose own start tag must
// already be in the buffer.
void XMLStreamingDocument::writeStartTag(size_t index) {
    separateChild(_open[index - 1], true);
    _xml.appendByte('<');
    TQXMLBufferAppendString(&_xml, _open[index].name);
    _open[index].pending = false;
}

// Goes from the outermost element inwards, so each parent's tag is written before its child's. The
// root is skipped because beginWriting has written it.
void XMLStreamingDocument::writePendingStartTags() {
    for (size_t index = 1; index < _open.size(); ++index)
        if (_open[index].pending)
            writeStartTag(index);
}

void XMLStreamingDocument::beginChild(bool canContainChildren) {
    writePendingStartTags();
    separateChild(_open.back(), canContainChildren);
}

// There is no way to return an error from here, so a failed flush is kept in _flushError, stops
// further flushes from this method and is reported by finishWriting. A pending element only goes
// on the stack, and its tag is written when content arrives.
void XMLStreamingDocument::startElement(NSString* name, bool pending) {
    // Elements a caller built into the tree come first, in the order they were built.
    if (_open.size() == 1 && rootElement()->childrenCount() > 0 && !_flushError)
        (void)flushTree(&_flushError);
    if (!pending)
        writePendingStartTags();
    TQXMLWhitespaceBehaviorType behavior = whitespaceBehavior()->behaviorForElementName(name);
    if (behavior == TQXMLWhitespaceBehaviorTypeAuto)
        behavior = _open.back().behavior;
    _open.push_back(OpenElement{name, _open.back().level + 1, behavior});
    _open.back().pending = true;
    if (!pending)
        writeStartTag(_open.size() - 1);
}

void XMLStreamingDocument::openElement(NSString* name) { startElement(name, false); }

void XMLStreamingDocument::openElementOmittedWhenEmpty(NSString* name) { startElement(name, true); }

// An element still pending is popped without leaving a byte. Otherwise an element a that had no
// child ends as <a/>, and one that held the text x ends as <a>x</a>.
void XMLStreamingDocument::closeElement() {
    if (_open.empty())
        return;
    const OpenElement& element = _open.back();
    if (!element.pending) {
        // The end tag gets its own line only if the last child was one that allowed a line break
        // before it.
        if (element.lastChildCanContainChildren)
            newLine(element.level);
        if (element.wroteChild) {
            _xml.append("</");
            TQXMLBufferAppendString(&_xml, element.name);
            _xml.appendByte('>');
        } else {
            _xml.append("/>");
        }
    }
    _open.pop_back();
}

void XMLStreamingDocument::writeAttribute(NSString* name, NSString* value) {
    // An attribute is taken only while the start tag is written and still open. It does not count
    // as content, so it cannot bring a pending element into the output.
    if (_open.empty() || _open.back().wroteChild || _open.back().pending || !value)
        return;
    _xml.appendByte(' ');
    TQXMLBufferAppendString(&_xml, name);
    _xml.append("=\"");
    TQXMLBufferAppendQuotedAttributeValue(&_xml, value, cfStringEncoding());
    _xml.appendByte('"');
}

void XMLStreamingDocument::writeAttribute(NSString* name, const char* value, size_t length) {
    if (_open.empty() || _open.back().wroteChild || _open.back().pending)
        return;
    _xml.appendByte(' ');
    TQXMLBufferAppendString(&_xml, name);
    _xml.append("=\"");
    // The bytes go in as they are, without quoting, so the caller must pass text already escaped
    // for an attribute value.
    _xml.append(value, length);
    _xml.appendByte('"');
}

void XMLStreamingDocument::writeText(NSString* text) {
    // Leaves before beginChild, so empty text neither ends a start tag nor brings out elements
    // that are omitted when empty.
    if (!text || text->length() == 0)
        return;
    beginChild(false);
    TQXMLBufferAppendQuotedString(&_xml, text, TQXMLBasicQuotingMask, nullptr, cfStringEncoding());
}

void XMLStreamingDocument::writeText(const char* text, size_t length) {
    if (length == 0)
        return;
    beginChild(false);
    // Unlike the string version this does no quoting, so markup characters must already be
    // escaped.
    _xml.append(text, length);
}

// Null and elements marked to be ignored count as success and return before beginChild, so they
// leave no trace. Other nodes are written whole, one level below the innermost open element and
// with its whitespace behavior.
bool XMLStreamingDocument::writeNode(NSObject* node, Ref<NSError>* outError) {
    if (!node)
        return true;
    TQXMLNodeKind kind = TQXMLNodeKindOf(node);
    if (kind == TQXMLNodeKind::String) {
        writeText(static_cast<NSString*>(node));
        return true;
    }
    bool element = kind == TQXMLNodeKind::Element || kind == TQXMLNodeKind::FrozenElement;
    if (kind == TQXMLNodeKind::Element && static_cast<TQXMLElement*>(node)->shouldIgnore())
        return true;
    beginChild(element || xmlRepresentationCanContainChildren(node));
    const OpenElement& parent = _open.back();
    return element ? TQXMLWriteElementTree(node, &_xml, parent.behavior, this, parent.level + 1, outError)
                   : appendXML_withParentWhiteSpaceBehavior_document_level_error(node, &_xml, parent.behavior, this,
                                                                                 parent.level + 1, outError);
}

bool XMLStreamingDocument::flushTree(Ref<NSError>* outError) {
    // A failure kept by startElement is handed on here, so later success cannot cover up the
    // children that were lost.
    if (_flushError) {
        if (outError)
            *outError = _flushError;
        return false;
    }
    TQXMLElement* root = rootElement();
    if (root->childrenCount() == 0)
        return true;
    // The copy keeps the children alive once the root lets go of them. Emptying the root first
    // means that a later flush does not write the same children twice.
    Ref<NSArray> children = NSArray::arrayWithArray(root->children());
    root->removeAllChildren();
    for (const id& child : *children)
        if (!writeNode(child, outError))
            return false;
    return true;
}
