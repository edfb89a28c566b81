/*
 * Gives outline selections value comparison, a matching hash and two forms for debugging. The
 * shorter constructors and initWithColumn go through the three-argument one and fill what is
 * absent with null or the empty range. Node and column count by identity and the range by value,
 * and equality and hash read the same three fields, so equal selections hash alike. Both debugging
 * forms test a part before they show it.
 */
#include "outline-types/DataTypes/ZWSelection.h"

#include "foundation/Base/NSObject+KZDebuggingExtensions.h"
#include "outline-types/DataTypes/ZWTreeNode.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSMutableString.h"

VORN_DEFINE_CLASS(ZWSelection, TQObject)

namespace {

// This must stay the value that hasRange() compares with, or a selection built without a range
// would claim to have one.
constexpr NSRange noRange{static_cast<NSUInteger>(NSNotFound), 0};

// The platform's text form of a range.
Ref<NSString> rangeText(NSRange range) {
    return NSString::stringWithFormat(NS("{%u, %u}"), range.location, range.length);
}

uint32_t low32(const void* pointer) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer)); }

}  // namespace

ZWSelection::ZWSelection(ZWTreeNode* node, NSObject* column, NSRange range)
    : _node(node), _column(column), _range(range) {}

ZWSelection::ZWSelection(ZWTreeNode* node, NSObject* column) : ZWSelection(node, column, noRange) {}

ZWSelection::ZWSelection(ZWTreeNode* node) : ZWSelection(node, nullptr, noRange) {}

ZWSelection::~ZWSelection() = default;

Ref<ZWSelection> ZWSelection::initWithColumn(NSObject* column) { return make<ZWSelection>(nullptr, column, noRange); }

bool ZWSelection::isEqual(NSObject* other) {
    // The exact class check makes the cast below valid and keeps the comparison symmetric between
    // a class and its subclass.
    if (!other || other->objectClass() != objectClass())
        return false;
    auto* selection = static_cast<ZWSelection*>(other);
    return selection->_node == _node && selection->_column == _column && selection->_range == _range;
}

NSUInteger ZWSelection::hash() {
    // The shift drops the low four address bits, which alignment tends to leave equal. With
    // neither node nor column, {2, 3} hashes to 2 ^ 0 ^ 3 = 1, as does {3, 2}; isEqual settles
    // such collisions.
    return _range.location ^ ((low32(_node.get()) ^ low32(_column.get())) >> 4) ^ _range.length;
}

Ref<NSString> ZWSelection::shortDescription() {
    Ref<NSMutableString> text = NSMutableString::string();
    text->appendFormat(NS("<%s:%p"), objectClass()->name().c_str(), static_cast<void*>(this));
    if (_node)
        text->appendFormat(NS(" node:%@"), _node->shortDescription());
    if (_column)
        text->appendFormat(NS(" column:%@"), ::shortDescription(_column));
    if (hasRange())
        text->appendFormat(NS(" range:%@"), rangeText(_range));
    text->appendString(NS(">"));
    return text;
}

Ref<NSMutableDictionary> ZWSelection::debugDictionary() {
    Ref<NSMutableDictionary> dictionary = TQObject::debugDictionary();
    if (_node)
        dictionary->setObject_forKey(_node, NS("node"));
    if (_column)
        dictionary->setObject_forKey(_column, NS("column"));
    if (hasRange())
        dictionary->setObject_forKey(rangeText(_range), NS("range"));
    return dictionary;
}
