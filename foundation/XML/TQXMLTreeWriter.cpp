/*
 * Writes an element and everything below it as XML text into a buffer. open() checks the names,
 * writes the start tag without its '>' and pushes an entry; the loop in write() then takes one
 * child at a time from the top entry, so a child element is finished before its next sibling
 * begins, and close() ends an entry once its children run out. The stack borrows names and child
 * lists from the tree, which must therefore stay unchanged during the write. On failure the buffer
 * keeps what was written so far.
 */
#include "foundation/XML/TQXMLTreeWriter.h"

#include <array>
#include <cstdint>
#include <vector>

#include "foundation/Base/KZError.h"
#include "foundation/Base/TQErrors.h"
#include "foundation/XML/NSObject+TQXMLWritingPartial.h"
#include "foundation/XML/TQXMLBuffer.h"
#include "foundation/XML/TQXMLDocument.h"
#include "foundation/XML/TQXMLFrozenElement.h"
#include "foundation/XML/TQXMLNodeKind.h"
#include "foundation/XML/TQXMLQuoting.h"
#include "foundation/XML/TQXMLSyntax.h"

namespace {

// A start tag still waiting for its end. behavior is already resolved against the parent, and name
// and children are borrowed pointers. wroteChild stays false until the first child, which decides
// between "</name>" and "/>" at the end.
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
        // An ignored root returns true without pushing an entry, so the loop does not run and
        // nothing is written.
        if (!open(root, kind, parentBehavior, level, outError))
            return false;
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
            // Tested before '>' goes out, so an element whose children are all ignored still
            // closes as "/>". Entries for frozen elements leave the test to open().
            if (element.testsIgnore && childKind == TQXMLNodeKind::Element &&
                static_cast<TQXMLElement*>(child)->shouldIgnore())
                continue;
            // Under other behaviors the flag stays false and no line breaks are added. Under this
            // one, an element a at level 0 holding an empty element b gives "<a>", a line break,
            // two spaces, "<b/>", a line break and "</a>".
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
                // Only the start tag is written here; the new entry on top of the stack makes the
                // next rounds handle this child's own children.
                if (!open(child, childKind, behavior, childLevel, outError))
                    return false;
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
    bool open(NSObject* node, TQXMLNodeKind kind, TQXMLWhitespaceBehaviorType parentBehavior, unsigned level,
              Ref<NSError>* outError) {
        NSString* name;
        NSArray* children;
        if (kind == TQXMLNodeKind::Element) {
            auto* element = static_cast<TQXMLElement*>(node);
            if (element->shouldIgnore())
                return true;
            name = element->name();
            children = element->children();
        } else {
            auto* frozen = static_cast<TQXMLFrozenElement*>(node);
            name = frozen->name();
            children = frozen->children();
        }
        if (!checkName(name, NS("element"), outError))
            return false;
        // Auto takes over the parent's resolved behavior, so a setting carries down until an
        // element name with its own setting overrides it.
        TQXMLWhitespaceBehaviorType behavior = _behaviors->behaviorForElementName(name);
        if (behavior == TQXMLWhitespaceBehaviorTypeAuto)
            behavior = parentBehavior;
        _xml->appendByte('<');
        TQXMLBufferAppendString(_xml, name);
        bool written = kind == TQXMLNodeKind::Element
                           ? appendAttributes(static_cast<TQXMLElement*>(node), outError)
                           : appendAttributes(static_cast<TQXMLFrozenElement*>(node)->attributeNamesAndValues(), outError);
        if (!written)
            return false;
        _stack.push_back(OpenElement{name, children ? &children->objects() : nullptr, 0, level, behavior,
                                     kind == TQXMLNodeKind::Element, false, false});
        return true;
    }

    // A document repeats a few name objects (a parsed one shares them between its elements), and
    // the tree stands still while it is written, so names found good are remembered by identity.
    bool checkName(NSString* name, NSString* kind, Ref<NSError>* outError) {
        // The 64 slots are indexed by address: 0x1000 and 0x1010 land in slots 0 and 1, while
        // 0x1400 shares slot 0 with 0x1000. A clash only costs another check, as the newer name
        // replaces the older.
        NSString*& remembered = _goodNames[(reinterpret_cast<uintptr_t>(name) >> 4) % _goodNames.size()];
        // The null test must come first, since a null name would match a slot that is still empty.
        if (name && (remembered == name || TQXMLIsQualifiedName(name->characters()))) {
            remembered = name;
            return true;
        }
        return TQXMLFailUnwritable(outError, NSString::stringWithFormat(NS("The %@ name \"%@\" is not an XML name."), kind,
                                                                        name ? name : NS("")));
    }

    void close(const OpenElement& element) {
        // The flag describes the last child written, so the end tag gets its own line only after a
        // child that was put on one.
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

    bool appendAttribute(NSString* name, NSString* value, Ref<NSError>* outError) {
        if (!checkName(name, NS("attribute"), outError))
            return false;
        _xml->appendByte(' ');
        TQXMLBufferAppendString(_xml, name);
        _xml->append("=\"");
        TQXMLBufferAppendQuotedAttributeValue(_xml, value, _encoding);
        _xml->appendByte('"');
        return true;
    }

    bool appendAttributes(TQXMLElement* element, Ref<NSError>* outError) {
        for (const TQXMLAttribute& attribute : element->attributes()) {
            if (!appendAttribute(attribute.name, attribute.value, outError))
                return false;
        }
        return true;
    }

    bool appendAttributes(NSArray* namesAndValues, Ref<NSError>* outError) {
        if (!namesAndValues)
            return true;
        const std::vector<id>& flat = namesAndValues->objects();
        // Names and values alternate: four entries give pairs at 0 and 2. A last name without a
        // value is left out.
        for (size_t i = 0; i + 1 < flat.size(); i += 2) {
            if (!appendAttribute(static_cast<NSString*>(flat[i].get()), static_cast<NSString*>(flat[i + 1].get()),
                                 outError))
                return false;
        }
        return true;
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
    std::array<NSString*, 64> _goodNames{};
};

}  // namespace

// Always returns false, so a caller can report and fail in one return statement.
bool TQXMLFailUnwritable(Ref<NSError>* outError, NSString* description) {
    KZFillError(outError, TQErrorDomain, TQXMLUnwritableErrorCode, {{NSLocalizedDescriptionKey, description}});
    return false;
}

bool TQXMLWriteElementTree(NSObject* element, TQXMLBuffer* xml, TQXMLWhitespaceBehaviorType parentBehavior,
                           TQXMLDocument* document, unsigned level, Ref<NSError>* outError) {
    // A new writer for each call keeps the remembered name addresses from outliving this write.
    // Besides elements, only frozen elements may be passed, because open() casts every other kind
    // to one.
    return TreeWriter(xml, document).write(element, TQXMLNodeKindOf(element), parentBehavior, level, outError);
}
