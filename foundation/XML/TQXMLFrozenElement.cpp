/*
 * Compares, describes and writes immutable element snapshots. Equality walks both trees with its
 * own list of element pairs, so nested frozen elements cost heap and not call stack; nodes of
 * other classes are compared through their own isEqual. Writing goes to TQXMLWriteElementTree and
 * the teardown of the child list to tqxml_detail::releaseChildList, so neither walk is spelled out
 * here.
 */
#include "foundation/XML/TQXMLFrozenElement.h"

#include <utility>
#include <vector>

#include "foundation/XML/TQXMLTreeWriter.h"
#include "platform/Foundation/Class.h"

VORN_DEFINE_CLASS(TQXMLFrozenElement, TQObject)

TQXMLFrozenElement::TQXMLFrozenElement(NSString* name, std::vector<id> children, NSArray* attributeNamesAndValues)
    : _name(name ? Ref<NSString>(cast<NSString>(name->copy())) : nullptr),
      _children(children.empty() ? nullptr : make<NSMutableArray>(std::move(children))),
      _attributeNamesAndValues(attributeNamesAndValues) {}

TQXMLFrozenElement::~TQXMLFrozenElement() { tqxml_detail::releaseChildList(_children); }

bool TQXMLFrozenElement::isEqual(NSObject* other) {
    auto* otherFrozen = cast<TQXMLFrozenElement>(other);
    if (!otherFrozen)
        return false;
    // A missing list and an empty one are the same, whichever side has which.
    auto sameList = [](NSArray* a, NSArray* b) {
        if ((!a || a->count() == 0) && (!b || b->count() == 0))
            return true;
        // Compares only whether both lists exist and how long they are; the children themselves
        // are matched later, pair by pair.
        return a && b && a->count() == b->count();
    };
    auto sameAttributes = [&sameList](NSArray* a, NSArray* b) {
        return sameList(a, b) && (!a || a->count() == 0 || a->isEqual(b));
    };
    std::vector<std::pair<TQXMLFrozenElement*, TQXMLFrozenElement*>> pending{{this, otherFrozen}};
    while (!pending.empty()) {
        auto [a, b] = pending.back();
        pending.pop_back();
        // One object on both sides needs no descent, which saves work when two snapshots share a
        // subtree.
        if (a == b)
            continue;
        bool namesEqual = a->_name == b->_name || (a->_name && a->_name->isEqual(b->_name));
        if (!namesEqual || !sameAttributes(a->_attributeNamesAndValues, b->_attributeNamesAndValues) ||
            !sameList(a->_children, b->_children))
            return false;
        if (!a->_children)
            continue;
        // The same index is valid in both lists because sameList has just found equal counts; if b
        // has no list, this one is empty and the loop does not run.
        for (size_t i = 0; i < a->_children->objects().size(); ++i) {
            NSObject* x = a->_children->objects()[i];
            NSObject* y = b->_children->objects()[i];
            auto* xFrozen = cast<TQXMLFrozenElement>(x);
            auto* yFrozen = cast<TQXMLFrozenElement>(y);
            // Two frozen children are queued, since calling isEqual on them would recurse once per
            // level.
            if (xFrozen && yFrozen)
                pending.emplace_back(xFrozen, yFrozen);
            else if (x != y && !x->isEqual(y))
                return false;
        }
    }
    return true;
}

Ref<NSMutableDictionary> TQXMLFrozenElement::debugDictionary() {
    Ref<NSMutableDictionary> dictionary = TQObject::debugDictionary();
    dictionary->setValue_forKey(_name, NS("_name"));
    if (_children)
        dictionary->setObject_forKey(_children, NS("_children"));
    if (_attributeNamesAndValues)
        dictionary->setObject_forKey(_attributeNamesAndValues, NS("_attributeNamesAndValues"));
    return dictionary;
}

bool TQXMLFrozenElement::appendXML_withParentWhiteSpaceBehavior_document_level_error(
    TQXMLBuffer* xml, TQXMLWhitespaceBehaviorType parentBehavior, TQXMLDocument* document, unsigned level,
    Ref<NSError>* outError) {
    return TQXMLWriteElementTree(this, xml, parentBehavior, document, level, outError);
}
