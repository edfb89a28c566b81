/*
 * Holds a mutable XML element: a name, an ordered list of attributes and a child list made on
 * first need, whose entries may be elements, frozen elements, strings or other objects that can be
 * written. The attribute list is the truth and the array of names a cache of it, so a change to
 * names or their order has to end in attributeNamesChanged. Work on a whole tree, such as
 * releasing, copying, freezing, comparing or collecting text, keeps its own stack of pending nodes
 * instead of recursing, so the depth of a document does not use up the call stack. To write itself
 * as a fragment, an element borrows a temporary document that supplies the encoding and whitespace
 * behaviour.
 */
#include "foundation/XML/TQXMLElement.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "foundation/Base/TQNull.h"
#include "foundation/OpenStepExtensions/NSDate+TQExtensions.h"
#include "foundation/XML/NSObject+TQXMLWritingPartial.h"
#include "foundation/XML/TQXMLDocument.h"
#include "foundation/XML/TQXMLFrozenElement.h"
#include "foundation/XML/TQXMLNodeKind.h"
#include "foundation/XML/TQXMLString.h"
#include "foundation/XML/TQXMLTreeWriter.h"
#include "foundation/XML/TQXMLUnparsedElement.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/MergeSort.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSMutableString.h"
#include "foundation/Base/NSError+KZExtensions.h"

VORN_DEFINE_CLASS(TQXMLElement, TQObject)

namespace {

constexpr size_t kChildSlotsAtFirst = 3;

// Names and values are copied so that a mutable string changed later by the caller does not alter
// the element.
Ref<NSString> copyOfString(NSString* string) {
    return string ? Ref<NSString>(cast<NSString>(string->copy())) : nullptr;
}

// Null and the null objects count as absent; absent equals absent.
bool fieldsEqual(NSObject* a, NSObject* b) {
    if (a == b)
        return true;
    bool aAbsent = !a || isNull(a);
    bool bAbsent = !b || isNull(b);
    // Null against "a" is unequal, and null against a null object is equal. Past this point both
    // are present, so isEqual has a real receiver.
    if (aAbsent || bAbsent)
        return aAbsent && bAbsent;
    return a->isEqual(b);
}

// Same names in the same order with equal values; an absent list equals an empty one.
bool attributesEqual(const TQXMLAttributeList& a, const TQXMLAttributeList& b) {
    // Order counts: x="1" y="2" does not equal y="2" x="1".
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (!a[i].name->isEqualToString(b[i].name) || !a[i].value->isEqualToString(b[i].value))
            return false;
    }
    return true;
}

// Answers null for strings and for other nodes without a name, so callers must check before
// comparing. Unparsed elements have no kind of their own and are found by the cast at the end.
NSString* nameOfNode(NSObject* node) {
    switch (TQXMLNodeKindOf(node)) {
    case TQXMLNodeKind::Element: return static_cast<TQXMLElement*>(node)->name();
    case TQXMLNodeKind::FrozenElement: return static_cast<TQXMLFrozenElement*>(node)->name();
    case TQXMLNodeKind::String: return nullptr;
    case TQXMLNodeKind::Other: break;
    }
    auto* unparsed = cast<TQXMLUnparsedElement>(node);
    return unparsed ? unparsed->name() : nullptr;
}

// Stands in for the array's own range error when there is no array yet. It does not return, which
// is why callers go on to use the child list without another check.
[[noreturn]] void raiseNoChildAt(NSUInteger index, const char* operation) {
    NSException::raise(NSRangeException, NSString::stringWithFormat(
                                             NS("-[TQXMLElement %s]: index %u beyond bounds of an element without children"),
                                             operation, index));
}

// Sorts a copy and puts it back in one step, so the array keeps its old order for as long as the
// comparator is being called.
void sortObjects(NSMutableArray* array, TQXMLObjectComparator comparator, void* context) {
    std::vector<id> objects = array->objects();
    mergeSort(objects, [&](const id& a, const id& b) { return comparator(a, b, context); });
    array->setArray(make<NSArray>(std::move(objects)));
}

}  // namespace

namespace tqxml_detail {

// Takes a tree apart with a list of pending nodes. Left to the destructors, a chain of nested
// elements would need one nested destructor call per level. Here each solely owned node gives up
// its children before it dies, so its own destructor finds an empty list and goes no deeper.
void releaseChildList(Ref<NSMutableArray>& children) {
    // Elements taken apart from above reach here with their list already emptied.
    if (!children || children->count() == 0) {
        // The early way out for childless elements and for those emptied by the loop below.
        children = nullptr;
        return;
    }
    std::vector<id> pending;
    auto detach = [&pending](Ref<NSMutableArray>& list) {
        // A list someone else still holds stays whole; its last owner releases it.
        if (!list || list->retainCount() != 1)
            return;
        // The list is left empty, so nothing further is released when the list object itself goes.
        std::vector<id> taken = list->takeObjects();
        // The first list is taken over whole; later ones are moved in entry by entry.
        if (pending.empty())
            pending = std::move(taken);
        else
            pending.insert(pending.end(), std::make_move_iterator(taken.begin()), std::make_move_iterator(taken.end()));
    };
    detach(children);
    while (!pending.empty()) {
        id node = std::move(pending.back());
        pending.pop_back();
        // A count of one means that only this loop holds the node, which then dies at the end of
        // the round. A node held elsewhere just loses one reference and has to keep its children.
        if (node->retainCount() != 1)
            continue;
        // Only the two element kinds have a child list to detach; any other node is simply
        // released.
        switch (TQXMLNodeKindOf(node)) {
        case TQXMLNodeKind::Element: detach(static_cast<TQXMLElement*>(node.get())->_children); break;
        case TQXMLNodeKind::FrozenElement: detach(static_cast<TQXMLFrozenElement*>(node.get())->_children); break;
        default: break;
        }
    }
    children = nullptr;
}

}  // namespace tqxml_detail

TQXMLElement::TQXMLElement(NSString* name) : _name(copyOfString(name)) {}

TQXMLElement::TQXMLElement(NSString* name, NSArray* attributeOrder, NSDictionary* attributes)
    : _name(copyOfString(name)), _hasAttributeList(attributeOrder || attributes) {
    // With only one of the two given the element has an empty attribute list, not an absent one:
    // attributeNames then answers an empty array and not null.
    if (!attributeOrder || !attributes)
        return;
    for (const id& attributeName : *attributeOrder) {
        auto* key = static_cast<NSString*>(attributeName.get());
        auto* value = cast<NSString>(attributes->objectForKey(key));
        // Names without a string value are dropped and a repeated name is taken once, so the order
        // a, b, a gives a and b. An attribute missing from the order is left out.
        if (value && !attributeNamed(key))
            _attributes.push_back(TQXMLAttribute{key, value});
    }
}

// Takes the list over as it is, without the check for repeated names made above. Names must
// already be unique, since lookups stop at the first match.
TQXMLElement::TQXMLElement(NSString* name, TQXMLAttributeList attributes)
    : _name(copyOfString(name)), _attributes(std::move(attributes)), _hasAttributeList(true) {}

// Leaving the list to its own destructor would bring back the nested calls that releaseChildList
// avoids.
TQXMLElement::~TQXMLElement() { tqxml_detail::releaseChildList(_children); }

// The way in for operations that add children. Readers use the field directly and take null as no
// children, so that asking does not create a list.
NSMutableArray* TQXMLElement::mutableChildren() {
    if (!_children) {
        // The smallest heap block holds three child slots anyway, so asking for them up front
        // spares the first regrowths of a list that gets a second or third child.
        std::vector<id> slots;
        slots.reserve(kChildSlotsAtFirst);
        _children = make<NSMutableArray>(std::move(slots));
    }
    return _children;
}

NSObject* TQXMLElement::childAtIndex(NSUInteger index) const {
    if (!_children)
        raiseNoChildAt(index, "childAtIndex:");
    return _children->objectAtIndex(index);
}

// Compares pointers, not contents: of two equal strings only the very object passed in is found.
// Without a list the answer is the array's own value for a missing object.
NSUInteger TQXMLElement::indexOfChildIdenticalTo(NSObject* child) const {
    return _children ? _children->indexOfObjectIdenticalTo(child) : static_cast<NSUInteger>(NSNotFound);
}

void TQXMLElement::appendChild(NSObject* child) { mutableChildren()->addObject(child); }

void TQXMLElement::insertChild_atIndex(NSObject* child, NSUInteger index) {
    mutableChildren()->insertObject_atIndex(child, index);
}

// Goes by identity, so an equal but different child stays.
void TQXMLElement::removeChild(NSObject* child) {
    if (_children)
        _children->removeObjectIdenticalTo(child);
}

void TQXMLElement::removeChildAtIndex(NSUInteger index) {
    if (!_children)
        raiseNoChildAt(index, "removeChildAtIndex:");
    _children->removeObjectAtIndex(index);
}

// The emptied list is kept for children added later.
void TQXMLElement::removeAllChildren() {
    if (_children)
        _children->removeAllObjects();
}

void TQXMLElement::setChildren(NSArray* children) {
    // With no list and nothing to put into it, none is made.
    if (!_children && (!children || children->count() == 0))
        return;
    mutableChildren()->setArray(children);
}

void TQXMLElement::sortChildrenUsingFunction_context(TQXMLObjectComparator comparator, void* context) {
    if (_children)
        sortObjects(_children, comparator, context);
}

// Also finds frozen and unparsed elements, so the result need not be a TQXMLElement and must be
// checked before it is used as one.
NSObject* TQXMLElement::firstChildNamed(NSString* name) const {
    if (!_children)
        return nullptr;
    for (const id& child : *_children) {
        NSString* childName = nameOfNode(child);
        if (childName && childName->isEqualToString(name))
            return child;
    }
    return nullptr;
}

// Follows the first match at each step and does not go back: for "a/b", if the first "a" has no
// "b" the answer is null even when a second "a" has one.
NSObject* TQXMLElement::firstChildAtPath(NSString* path) const {
    NSObject* current = const_cast<TQXMLElement*>(this);
    Ref<NSArray> components = path->componentsSeparatedByString(NS("/"));
    for (const id& component : *components) {
        // Only a plain element can be descended into. A frozen or unparsed one may be the last
        // step of a path, but not an earlier one.
        auto* element = cast<TQXMLElement>(current);
        current = element ? element->firstChildNamed(static_cast<NSString*>(component.get())) : nullptr;
        if (!current)
            return nullptr;
    }
    return current;
}

NSObject* TQXMLElement::firstChildWithAttribute_value(NSString* attribute, NSString* value) const {
    if (!_children)
        return nullptr;
    for (const id& child : *_children) {
        // Frozen and unparsed children are passed over here, unlike in the search by name.
        auto* element = cast<TQXMLElement>(child);
        if (!element)
            continue;
        NSString* childValue = element->attributeNamed(attribute);
        if (childValue && childValue->isEqualToString(value))
            return element;
    }
    return nullptr;
}

// Null says that the element never had an attribute list. Removing the last attribute leaves the
// flag set, so the answer is then an empty array.
NSArray* TQXMLElement::attributeNames() const {
    if (!_hasAttributeList)
        return nullptr;
    // Made on the first request and kept. Someone holding the array sees later changes, because
    // the same object is refilled.
    if (!_attributeOrder) {
        _attributeOrder = NSMutableArray::array();
        for (const TQXMLAttribute& attribute : _attributes)
            _attributeOrder->addObject(attribute.name);
    }
    return _attributeOrder;
}

// Refills the cached array in place instead of replacing it, so pointers handed out earlier stay
// good. If no one has asked for the names there is nothing to update.
void TQXMLElement::attributeNamesChanged() {
    if (!_attributeOrder)
        return;
    std::vector<id> names;
    names.reserve(_attributes.size());
    for (const TQXMLAttribute& attribute : _attributes)
        names.emplace_back(attribute.name);
    _attributeOrder->setArray(make<NSArray>(std::move(names)));
}

NSString* TQXMLElement::attributeNamed(NSString* name) const {
    if (!name)
        return nullptr;
    for (const TQXMLAttribute& attribute : _attributes) {
        // Comparing pointers first spares the text comparison when the caller passes the stored
        // name itself.
        if (attribute.name == name || attribute.name->isEqualToString(name))
            return attribute.value;
    }
    return nullptr;
}

// An existing attribute keeps its place and only its value changes: setting x to 3 in x="1" y="2"
// gives x="3" y="2". A new name goes to the end. A null value removes the attribute.
void TQXMLElement::setAttribute_string(NSString* name, NSString* value) {
    if (!value) {
        removeAttributeNamed(name);
        return;
    }
    _hasAttributeList = true;
    Ref<NSString> copied = copyOfString(value);
    for (TQXMLAttribute& attribute : _attributes) {
        if (attribute.name == name || attribute.name->isEqualToString(name)) {
            // The names and their order are unchanged here, so the cached array needs no refresh.
            attribute.value = std::move(copied);
            return;
        }
    }
    _attributes.push_back(TQXMLAttribute{copyOfString(name), std::move(copied)});
    attributeNamesChanged();
}

// Any object can be given; its description becomes the value, and null removes the attribute.
void TQXMLElement::setAttribute_value(NSString* name, NSObject* value) {
    setAttribute_string(name, value ? value->description() : nullptr);
}

void TQXMLElement::setAttribute_integer(NSString* name, int32_t value) {
    setAttribute_string(name, NSString::stringWithFormat(NS("%d"), value));
}

// Six significant digits suit a float: 0.1f is written as 0.1 although its exact value is a little
// larger. Longer values are rounded, 1234567 becoming 1.23457e+06.
void TQXMLElement::setAttribute_real(NSString* name, float value) { setAttribute_real_format(name, value, NS("%g")); }

// The format is the caller's and must take exactly one floating-point argument, passed as a
// double.
void TQXMLElement::setAttribute_real_format(NSString* name, float value, NSString* format) {
    setAttribute_string(name, NSString::stringWithFormat(format, static_cast<double>(value)));
}

// Fifteen digits write 0.1 as 0.1, where seventeen would give 0.10000000000000001. The price is
// that the last bits of some doubles are not kept.
void TQXMLElement::setAttribute_double(NSString* name, double value) {
    setAttribute_double_format(name, value, NS("%.15g"));
}

void TQXMLElement::setAttribute_double_format(NSString* name, double value, NSString* format) {
    setAttribute_string(name, NSString::stringWithFormat(format, value));
}

// The cached names are refreshed only if something was really removed.
void TQXMLElement::removeAttributeNamed(NSString* name) {
    if (std::erase_if(_attributes.spilled(), [name](const TQXMLAttribute& attribute) {
            return attribute.name == name || attribute.name->isEqualToString(name);
        }))
        attributeNamesChanged();
}

// Whole attributes are sorted, so each value moves with its name though only names reach the
// comparison.
void TQXMLElement::sortAttributes(const std::function<NSComparisonResult(NSString*, NSString*)>& compare) {
    mergeSort(_attributes.spilled(), [&](const TQXMLAttribute& a, const TQXMLAttribute& b) { return compare(a.name, b.name); });
    attributeNamesChanged();
}

void TQXMLElement::sortAttributesUsingFunction_context(TQXMLObjectComparator comparator, void* context) {
    sortAttributes([&](NSString* a, NSString* b) { return comparator(a, b, context); });
}

// The selector is sent to one name with the other as its argument and must answer a comparison
// result.
void TQXMLElement::sortAttributesUsingSelector(SEL selector) {
    sortAttributes([&](NSString* a, NSString* b) { return sendMessage<NSComparisonResult>(a, selector, b); });
}

NSString* TQXMLElement::stringValueForAttributeNamed_defaultValue(NSString* name, NSString* defaultValue) const {
    NSString* value = attributeNamed(name);
    return value ? value : defaultValue;
}

// The default stands in for a missing attribute only. One that is present but not a number goes
// through intValue, which gives 0. The float and double variants follow the same rule.
int32_t TQXMLElement::integerValueForAttributeNamed_defaultValue(NSString* name, int32_t defaultValue) const {
    NSString* value = attributeNamed(name);
    return value ? value->intValue() : defaultValue;
}

float TQXMLElement::realValueForAttributeNamed_defaultValue(NSString* name, float defaultValue) const {
    NSString* value = attributeNamed(name);
    return value ? value->floatValue() : defaultValue;
}

double TQXMLElement::doubleValueForAttributeNamed_defaultValue(NSString* name, double defaultValue) const {
    NSString* value = attributeNamed(name);
    return value ? value->doubleValue() : defaultValue;
}

// Null or empty text adds no child at all, so the element stays empty instead of holding an empty
// string. The pointer returned is held by this element's child list and lasts as long as the new
// element stays there.
TQXMLElement* TQXMLElement::appendElementContainingText(NSString* name, Ref<NSString> text) {
    auto element = make<TQXMLElement>(name);
    if (text && text->length() > 0)
        element->appendChild(text);
    appendChild(element);
    return static_cast<TQXMLElement*>(lastChild());
}

TQXMLElement* TQXMLElement::appendElement_containingString(NSString* name, NSString* string) {
    return appendElementContainingText(name, string);
}

TQXMLElement* TQXMLElement::appendElement_containingInteger(NSString* name, int32_t value) {
    return appendElementContainingText(name, NSString::stringWithFormat(NS("%d"), value));
}

TQXMLElement* TQXMLElement::appendElement_containingReal(NSString* name, float value) {
    return appendElement_containingReal_format(name, value, NS("%g"));
}

TQXMLElement* TQXMLElement::appendElement_containingReal_format(NSString* name, float value, NSString* format) {
    return appendElementContainingText(name, NSString::stringWithFormat(format, static_cast<double>(value)));
}

TQXMLElement* TQXMLElement::appendElement_containingDouble(NSString* name, double value) {
    return appendElement_containingDouble_format(name, value, NS("%.15g"));
}

TQXMLElement* TQXMLElement::appendElement_containingDouble_format(NSString* name, double value, NSString* format) {
    return appendElementContainingText(name, NSString::stringWithFormat(format, value));
}

// A null date gives an empty element with the name.
TQXMLElement* TQXMLElement::appendElement_containingDate(NSString* name, NSDate* date) {
    return appendElementContainingText(name, date ? xmlString(date) : nullptr);
}

// Visits this element and then its descendants in document order: for r holding a and c, with b
// inside a, the order is r, a, b, c. Frozen and unparsed children are not visited.
void TQXMLElement::applyFunction_context(TQXMLElementApplier function, void* context) {
    // The stack holds references, so an element that the function takes out of the tree stays
    // alive until its turn, and is still visited.
    std::vector<Ref<TQXMLElement>> pending{Ref<TQXMLElement>(this)};
    while (!pending.empty()) {
        Ref<TQXMLElement> element = std::move(pending.back());
        pending.pop_back();
        function(element, context);
        if (!element->_children)
            continue;
        // Read only after the function has run, so children it added to or removed from this
        // element are taken into account.
        const std::vector<id>& children = element->_children->objects();
        // Pushed last to first, because the stack hands back the newest entry first.
        for (auto child = children.rbegin(); child != children.rend(); ++child) {
            if (auto* childElement = cast<TQXMLElement>(*child))
                pending.emplace_back(childElement);
        }
    }
}

// Only the top element takes the new name; copied descendants keep theirs. Plain elements are
// copied at each level, while strings, frozen elements and other nodes are shared with the source.
Ref<TQXMLElement> TQXMLElement::deepCopyWithName(NSString* name) {
    // The cached name array is not carried over; the copy makes its own when asked, so the two
    // never share one.
    auto shallowCopy = [](TQXMLElement* source, NSString* copyName) {
        auto copy = make<TQXMLElement>(copyName);
        copy->_attributes = source->_attributes;
        copy->_hasAttributeList = source->_hasAttributeList;
        return copy;
    };
    Ref<TQXMLElement> root = shallowCopy(this, name);
    // Plain pointers are enough: a copy is held by the root reference or by its parent before it
    // is queued.
    std::vector<std::pair<TQXMLElement*, TQXMLElement*>> pending{{this, root}};
    while (!pending.empty()) {
        auto [source, copy] = pending.back();
        pending.pop_back();
        if (!source->_children)
            continue;
        for (const id& child : *source->_children) {
            if (TQXMLNodeKindOf(child) == TQXMLNodeKind::Element) {
                auto* childElement = static_cast<TQXMLElement*>(child.get());
                Ref<TQXMLElement> childCopy = shallowCopy(childElement, childElement->_name);
                // Added before its own children are filled in, so the order in which pairs are
                // taken up does not affect the order of children.
                copy->appendChild(childCopy);
                pending.emplace_back(childElement, childCopy);
            } else {
                copy->appendChild(child);
            }
        }
    }
    return root;
}

Ref<TQXMLFrozenElement> TQXMLElement::copyFrozenElement() {
    // Post-order: a frozen element is made once its children are frozen.
    struct Frame {
        // The element being frozen, the index of the child to take next, and the children frozen
        // so far.
        TQXMLElement* source;
        size_t nextChild;
        std::vector<id> frozenChildren;
    };
    // Names and values alternate in one flat array: x="1" y="2" becomes x, 1, y, 2. An absent
    // attribute list stays null and an empty one becomes an empty array, which keeps the two
    // apart. The frame's children are moved out, so the frame is spent afterwards.
    auto freeze = [](Frame& frame) {
        Ref<NSArray> flat;
        if (frame.source->_hasAttributeList) {
            std::vector<id> namesAndValues;
            for (const TQXMLAttribute& attribute : frame.source->_attributes) {
                namesAndValues.emplace_back(attribute.name);
                namesAndValues.emplace_back(attribute.value);
            }
            flat = make<NSArray>(std::move(namesAndValues));
        }
        return make<TQXMLFrozenElement>(frame.source->_name, std::move(frame.frozenChildren), flat);
    };
    std::vector<Frame> stack;
    stack.push_back(Frame{this, 0, {}});
    while (true) {
        // Fetched anew in each round, since pushing or popping a frame makes an earlier reference
        // invalid.
        Frame& frame = stack.back();
        const std::vector<id>* children = frame.source->_children ? &frame.source->_children->objects() : nullptr;
        if (!children || frame.nextChild == children->size()) {
            Ref<TQXMLFrozenElement> frozen = freeze(frame);
            stack.pop_back();
            if (stack.empty())
                return frozen;
            // The finished element goes to its parent, whose index already points past it.
            stack.back().frozenChildren.emplace_back(frozen);
            continue;
        }
        // The index moves on before a frame is pushed, because this reference may not be used
        // after that.
        NSObject* child = (*children)[frame.nextChild++];
        // A plain element gets a frame of its own; any other node goes to the global function,
        // which needs its leading colons because this method has the same name.
        if (TQXMLNodeKindOf(child) == TQXMLNodeKind::Element)
            stack.push_back(Frame{static_cast<TQXMLElement*>(child), 0, {}});
        else
            frame.frozenChildren.push_back(::copyFrozenElement(child));
    }
}

// Compares the trees pair by pair: names, then attributes, then child counts, then the children in
// order. The first difference ends it.
bool TQXMLElement::isEqual(NSObject* other) {
    auto* otherElement = cast<TQXMLElement>(other);
    if (!otherElement)
        return false;
    std::vector<std::pair<TQXMLElement*, TQXMLElement*>> pending{{this, otherElement}};
    while (!pending.empty()) {
        auto [a, b] = pending.back();
        pending.pop_back();
        // The same object on both sides is equal without looking into its subtree.
        if (a == b)
            continue;
        if (!fieldsEqual(a->_name, b->_name) || !attributesEqual(a->_attributes, b->_attributes))
            return false;
        // Equal counts are needed before the loop indexes both lists. With a count of zero the
        // loop does not run, so a missing list is not touched.
        NSUInteger count = a->childrenCount();
        if (count != b->childrenCount())
            return false;
        for (NSUInteger i = 0; i < count; ++i) {
            NSObject* x = a->_children->objects()[i];
            NSObject* y = b->_children->objects()[i];
            auto* xElement = cast<TQXMLElement>(x);
            auto* yElement = cast<TQXMLElement>(y);
            // Two elements are queued for a later round. Any other pair, such as a string against
            // an element, is settled at once by the objects' own isEqual.
            if (xElement && yElement)
                pending.emplace_back(xElement, yElement);
            else if (!fieldsEqual(x, y))
                return false;
        }
    }
    return true;
}

Ref<NSMutableDictionary> TQXMLElement::debugDictionary() {
    Ref<NSMutableDictionary> dictionary = TQObject::debugDictionary();
    // Uses setValue because the name may be null; the entries below are set only when there is
    // something to show.
    dictionary->setValue_forKey(_name, NS("_name"));
    if (_children)
        dictionary->setObject_forKey(_children, NS("_children"));
    if (!_attributes.empty()) {
        // A dictionary does not keep order, so the names are listed separately beside the values.
        auto values = NSMutableDictionary::dictionary();
        for (const TQXMLAttribute& attribute : _attributes)
            values->setObject_forKey(attribute.value, attribute.name);
        dictionary->setObject_forKey(attributeNames(), NS("_attributeOrder"));
        dictionary->setObject_forKey(values, NS("_attributes"));
    }
    return dictionary;
}

// The temporary document exists for its encoding and whitespace behaviour. Its own root, made with
// the same name, is not written; this element is passed to the writer in its place.
Ref<NSData> TQXMLElement::xmlDataAsFragment(Ref<NSError>* outError) {
    auto behavior = make<TQXMLWhitespaceBehavior>();
    behavior->setBehavior_forElementName(TQXMLWhitespaceBehaviorTypeIgnore, _name);
    auto document = make<TQXMLDocument>();
    if (!document->initWithRootElementName_dtdSystemID_dtdPublicID_whitespaceBehavior_stringEncoding_error(
            _name, nullptr, nullptr, behavior, NSUTF8StringEncoding, outError))
        return nullptr;
    return document->xmlDataForElements_asFragment_error(NSArray::arrayWithObject(this), true, outError);
}

Ref<NSString> TQXMLElement::debugDescription() {
    Ref<NSError> error;
    Ref<NSData> data = xmlDataAsFragment(&error);
    if (!data) {
        NSLog(NS("Error converting element to data: %@"), toPropertyList(error));
        // Without data the error's description is the answer, or null if no error was given.
        return error ? error->description() : nullptr;
    }
    // Matches the UTF-8 that xmlDataAsFragment asks for; the two have to change together.
    return NSString::stringWithUTF8String(data->view());
}

bool TQXMLElement::appendXML_withParentWhiteSpaceBehavior_document_level_error(
    TQXMLBuffer* xml, TQXMLWhitespaceBehaviorType parentBehavior, TQXMLDocument* document, unsigned level,
    Ref<NSError>* outError) {
    return TQXMLWriteElementTree(this, xml, parentBehavior, document, level, outError);
}

// Joins the text below a node in document order: a, then an element holding c, then d gives "acd".
// Frozen and unparsed elements add nothing.
Ref<NSMutableString> TQXMLCharacterDataOfElement(NSObject* node) {
    auto text = NSMutableString::string();
    std::vector<NSObject*> pending{node};
    while (!pending.empty()) {
        NSObject* current = pending.back();
        pending.pop_back();
        switch (TQXMLNodeKindOf(current)) {
        case TQXMLNodeKind::String: text->appendString(static_cast<NSString*>(current)); break;
        case TQXMLNodeKind::Element:
            if (NSArray* children = static_cast<TQXMLElement*>(current)->children()) {
                // Reversed for the stack, so the first child is taken up next and its text comes
                // before that of its siblings.
                for (auto child = children->objects().rbegin(); child != children->objects().rend(); ++child)
                    pending.push_back(*child);
            }
            break;
        case TQXMLNodeKind::FrozenElement: break;
        case TQXMLNodeKind::Other:
            // Such a string adds its unquoted text, so the result holds characters and not markup.
            if (auto* string = cast<TQXMLString>(current))
                text->appendString(string->unquotedString());
            break;
        }
    }
    return text;
}

// The common case of a single text child skips the walk. An element without children takes the
// general way and gives an empty string.
Ref<NSString> TQXMLTextOfElement(TQXMLElement* element) {
    if (element->childrenCount() == 1) {
        NSObject* only = element->children()->objectAtIndex(0);
        // Tests for the exact class: only a plain immutable string may be handed out itself,
        // without a copy.
        if (only->objectClass() == NSString::classObject())
            return static_cast<NSString*>(only);
        // A mutable string is copied, since text appended to it later would otherwise show up in
        // the caller's result.
        if (only->objectClass() == NSMutableString::classObject())
            return NSString::stringWithString(static_cast<NSString*>(only));
    }
    return TQXMLCharacterDataOfElement(element);
}
