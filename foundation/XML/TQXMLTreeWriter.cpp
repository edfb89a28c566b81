#include "foundation/XML/TQXMLTreeWriter.h"

#include <vector>

#include "foundation/XML/NSObject+TQXMLWritingPartial.h"
#include "foundation/XML/TQXMLBuffer.h"
#include "foundation/XML/TQXMLDocument.h"
#include "foundation/XML/TQXMLFrozenElement.h"
#include "foundation/XML/TQXMLNodeKind.h"
#include "foundation/XML/TQXMLQuoting.h"

namespace {

struct OpenElement {
    NSString* name;
    const std::vector<id>* children;
    size_t nextChild;
    unsigned level;
    TQXMLWhitespaceBehaviorType behavior;
    bool testsIgnore;
    bool lastChildCanContainChildren;
    bool wroteChild;
};

class TreeWriter {
public:
    TreeWriter(TQXMLBuffer* xml, TQXMLDocument* document)
        : _xml(xml),
          _behaviors(document->whitespaceBehavior()),
          _encoding(document->cfStringEncoding()),
          _document(document) {}

    bool write(NSObject* root, TQXMLNodeKind kind, TQXMLWhitespaceBehaviorType parentBehavior, unsigned level,
               Ref<NSError>* outError) {
        open(root, kind, parentBehavior, level);
        while (!_stack.empty()) {
            size_t top = _stack.size() - 1;
            OpenElement& element = _stack[top];
            if (!element.children || element.nextChild == element.children->size()) {
                close(element);
                _stack.pop_back();
                continue;
            }
            NSObject* child = (*element.children)[element.nextChild++];
            TQXMLNodeKind childKind = TQXMLNodeKindOf(child);
            if (element.testsIgnore && childKind == TQXMLNodeKind::Element &&
                static_cast<TQXMLElement*>(child)->shouldIgnore())
                continue;
            if (element.behavior == TQXMLWhitespaceBehaviorTypeIgnore)
                element.lastChildCanContainChildren = childKind == TQXMLNodeKind::Element ||
                                                      childKind == TQXMLNodeKind::FrozenElement ||
                                                      xmlRepresentationCanContainChildren(child);
            if (!element.wroteChild)
                _xml->appendByte('>');
            if (element.lastChildCanContainChildren)
                newLine(element.level + 1);
            element.wroteChild = true;
            TQXMLWhitespaceBehaviorType behavior = element.behavior;
            unsigned childLevel = element.level + 1;
            // open() may grow the stack; the reference above is not used past this point.
            switch (childKind) {
            case TQXMLNodeKind::Element:
            case TQXMLNodeKind::FrozenElement:
                open(child, childKind, behavior, childLevel);
                break;
            case TQXMLNodeKind::String:
                TQXMLBufferAppendQuotedString(_xml, static_cast<NSString*>(child), TQXMLBasicQuotingMask, nullptr,
                                              _encoding);
                break;
            case TQXMLNodeKind::Other:
                if (!appendXML_withParentWhiteSpaceBehavior_document_level_error(child, _xml, behavior, _document,
                                                                                 childLevel, outError))
                    return false;
                break;
            }
        }
        return true;
    }

private:
    void open(NSObject* node, TQXMLNodeKind kind, TQXMLWhitespaceBehaviorType parentBehavior, unsigned level) {
        NSString* name;
        NSArray* children;
        if (kind == TQXMLNodeKind::Element) {
            auto* element = static_cast<TQXMLElement*>(node);
            if (element->shouldIgnore())
                return;
            name = element->name();
            children = element->children();
        } else {
            auto* frozen = static_cast<TQXMLFrozenElement*>(node);
            name = frozen->name();
            children = frozen->children();
        }
        TQXMLWhitespaceBehaviorType behavior = _behaviors->behaviorForElementName(name);
        if (behavior == TQXMLWhitespaceBehaviorTypeAuto)
            behavior = parentBehavior;
        _xml->appendByte('<');
        TQXMLBufferAppendString(_xml, name);
        if (kind == TQXMLNodeKind::Element)
            appendAttributes(static_cast<TQXMLElement*>(node));
        else
            appendAttributes(static_cast<TQXMLFrozenElement*>(node)->attributeNamesAndValues());
        _stack.push_back(OpenElement{name, children ? &children->objects() : nullptr, 0, level, behavior,
                                     kind == TQXMLNodeKind::Element, false, false});
    }

    void close(const OpenElement& element) {
        if (element.lastChildCanContainChildren)
            newLine(element.level);
        if (element.wroteChild) {
            _xml->append("</");
            TQXMLBufferAppendString(_xml, element.name);
            _xml->appendByte('>');
        } else {
            _xml->append("/>");
        }
    }

    void appendAttribute(NSString* name, NSString* value) {
        _xml->appendByte(' ');
        TQXMLBufferAppendString(_xml, name);
        _xml->append("=\"");
        TQXMLBufferAppendQuotedAttributeValue(_xml, value, _encoding);
        _xml->appendByte('"');
    }

    void appendAttributes(TQXMLElement* element) {
        for (const TQXMLAttribute& attribute : element->attributes())
            appendAttribute(attribute.name, attribute.value);
    }

    void appendAttributes(NSArray* namesAndValues) {
        if (!namesAndValues)
            return;
        const std::vector<id>& flat = namesAndValues->objects();
        for (size_t i = 0; i + 1 < flat.size(); i += 2)
            appendAttribute(static_cast<NSString*>(flat[i].get()), static_cast<NSString*>(flat[i + 1].get()));
    }

    void newLine(unsigned level) {
        _xml->appendByte('\n');
        TQXMLBufferAppendSpaces(_xml, 2 * static_cast<size_t>(level));
    }

    TQXMLBuffer* _xml;
    TQXMLWhitespaceBehavior* _behaviors;
    CFStringEncoding _encoding;
    TQXMLDocument* _document;
    std::vector<OpenElement> _stack;
};

}  // namespace

bool TQXMLWriteElementTree(NSObject* element, TQXMLBuffer* xml, TQXMLWhitespaceBehaviorType parentBehavior,
                           TQXMLDocument* document, unsigned level, Ref<NSError>* outError) {
    return TreeWriter(xml, document).write(element, TQXMLNodeKindOf(element), parentBehavior, level, outError);
}
