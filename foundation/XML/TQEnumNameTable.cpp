/*
 * Keeps a two-way mapping between integer values and names, and converts it to and from XML.
 * Registration feeds three maps and an order list together; the lookups read the maps, while
 * stepping from value to value follows the list. The XML constructor checks each entry before
 * registering it through the same setter that code uses. Writing sorts a copy of the list, so a
 * table read back has ascending order whatever order the original was filled in. Lookup by value
 * raises for an unknown value, whereas lookup by name falls back to the default.
 */
#include "foundation/XML/TQEnumNameTable.h"

#include <algorithm>

#include "foundation/Base/KZProgrammerErrors.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSException.h"

VORN_DEFINE_CLASS(TQEnumNameTable, NSObject)

namespace {

NSString* elementTag() { return NS("enum-name-table-element"); }

[[noreturn]] void raiseUnarchiving(NSString* reason) {
    NSException::raise_format(NSInvalidArgumentException, NS("Unable to unarchive TQEnumNameTable: %@"), reason);
}

}  // namespace

TQEnumNameTable::TQEnumNameTable() { KZRaiseAbstract(this, "init"); }

TQEnumNameTable::TQEnumNameTable(int32_t defaultEnumValue) : _defaultEnumValue(defaultEnumValue) {}

// A missing default-value attribute counts as 0, and 0 must then have an entry of its own or the
// check after the loop raises.
TQEnumNameTable::TQEnumNameTable(TQXMLCursor* cursor)
    : _defaultEnumValue(cursor->attributeNamed(NS("default-value"))
                            ? cursor->attributeNamed(NS("default-value"))->intValue()
                            : 0) {
    while (NSObject* child = cursor->nextChild()) {
        auto* element = cast<TQXMLElement>(child);
        if (!element || !element->name()->isEqualToString(elementTag()))
            continue;
        // The attributes are read from the element the cursor has open, so the entry is opened
        // first. Closing it before the checks puts the cursor back among the table's children,
        // where the next step finds the following sibling.
        cursor->openElement();
        NSString* valueText = cursor->attributeNamed(NS("value"));
        int32_t value = valueText ? valueText->intValue() : 0;
        NSString* name = cursor->attributeNamed(NS("name"));
        NSString* displayName = cursor->attributeNamed(NS("display-name"));
        cursor->closeElement();
        // The checks come before registration because the setter overwrites map entries but always
        // appends to the order list; a repeated value would be counted twice.
        if (isEnumValue(value))
            raiseUnarchiving(NS("Duplicate enum value"));
        if (!name)
            raiseUnarchiving(NS("Missing enum name"));
        if (isEnumName(name))
            raiseUnarchiving(NS("Duplicate enum name"));
        // A missing display-name means it equals the name, matching what appendXML leaves out.
        setName_displayName_forEnumValue(name, displayName ? displayName : name, value);
    }
    // Checked only after the loop, since the default's entry may stand anywhere among the
    // children.
    if (!isEnumValue(_defaultEnumValue))
        raiseUnarchiving(NS("Missing definition for default enum value"));
}

void TQEnumNameTable::appendXML(TQXMLDocument* document) {
    document->pushElement(elementNameForXML());
    document->setAttribute_integer(NS("default-value"), _defaultEnumValue);
    // Sorting a copy leaves the registration order alone, which enumForIndex and nextEnum depend
    // on.
    std::vector<int32_t> values = _enumOrder;
    std::sort(values.begin(), values.end());
    for (int32_t value : values) {
        document->pushElement(elementTag());
        document->setAttribute_integer(NS("value"), value);
        NSString* name = nameForEnum(value);
        document->setAttribute_string(NS("name"), name);
        NSString* displayName = displayNameForEnum(value);
        if (!displayName->isEqual(name))
            document->setAttribute_string(NS("display-name"), displayName);
        document->popElement();
    }
    document->popElement();
}

void TQEnumNameTable::setName_forEnumValue(NSString* name, int32_t value) {
    setName_displayName_forEnumValue(name, name, value);
}

// Callers must register each value and each name once; nothing is checked here. The strings are
// copied, so later changes to a mutable argument do not reach the table, and names are keyed by
// their characters, so lookup goes by content and not by object.
void TQEnumNameTable::setName_displayName_forEnumValue(NSString* name, NSString* displayName, int32_t value) {
    _enumToName[value] = cast<NSString>(name->copy());
    _enumToDisplayName[value] = cast<NSString>(displayName->copy());
    _nameToEnum[std::u16string(name->characters())] = value;
    _enumOrder.push_back(value);
}

NSString* TQEnumNameTable::nameForEnum(int32_t value) const {
    auto found = _enumToName.find(value);
    if (found == _enumToName.end())
        NSException::raise_format(NSInvalidArgumentException,
                                  NS("Attempted to get name for unregistered enum value %ld"), value);
    return found->second;
}

NSString* TQEnumNameTable::displayNameForEnum(int32_t value) const {
    auto found = _enumToDisplayName.find(value);
    if (found == _enumToDisplayName.end())
        NSException::raise_format(NSInvalidArgumentException,
                                  NS("Attempted to get display name for unregistered enum value %ld"), value);
    return found->second;
}

// The result alone does not tell an unknown name from the default's own name; isEnumName does.
int32_t TQEnumNameTable::enumForName(NSString* name) const {
    if (!name)
        return _defaultEnumValue;
    auto found = _nameToEnum.find(std::u16string(name->characters()));
    return found == _nameToEnum.end() ? _defaultEnumValue : found->second;
}

bool TQEnumNameTable::isEnumName(NSString* name) const {
    return name && _nameToEnum.count(std::u16string(name->characters())) > 0;
}

// With the order 3, 1, 2, the value 1 gives 2, the last value 2 wraps to 3, and an unregistered 42
// also gives 3. The table must hold at least one value.
int32_t TQEnumNameTable::nextEnum(int32_t value) const {
    auto position = std::find(_enumOrder.begin(), _enumOrder.end(), value);
    if (position == _enumOrder.end() || position + 1 == _enumOrder.end())
        return _enumOrder.front();
    return *(position + 1);
}

bool TQEnumNameTable::isEqual(NSObject* other) {
    if (other == this)
        return true;
    // The classes must match exactly, so a subclass table never equals a base table, whichever
    // side is asked.
    if (!other || other->objectClass() != objectClass())
        return false;
    auto* table = static_cast<TQEnumNameTable*>(other);
    if (table->count() != count() || table->_defaultEnumValue != _defaultEnumValue)
        return false;
    for (int32_t value : _enumOrder) {
        if (table->enumForName(nameForEnum(value)) != value)
            return false;
    }
    return true;
}
