#pragma once
// A two-way table between the values of an enumeration and their names, with a display name per
// value, a default for unknown names and the order of registration. Tables are filled once, at
// set-up, and only read afterwards (from any thread). Their XML form lists the values in
// ascending order, so two tables with the same contents write the same XML.
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/XML/TQXMLCursor.h"

class TQEnumNameTable : public NSObject {
    VORN_DECLARE_CLASS(TQEnumNameTable)
public:
    // init is not to be used: a table needs its default value.
    TQEnumNameTable();
    // initWithDefaultEnumValue:
    explicit TQEnumNameTable(int32_t defaultEnumValue);
    // initFromXML: from a cursor standing on the table's element. Raises NSInvalidArgumentException
    // for a duplicate value or name, or a default value without a definition.
    explicit TQEnumNameTable(TQXMLCursor* cursor);

    static NSString* xmlElementName() { return NS("enum-name-table"); }
    // Writes the table as one element into a document being built.
    void appendXML(TQXMLDocument* document);

    int32_t defaultEnumValue() const { return _defaultEnumValue; }
    // The name is also the display name.
    void setName_forEnumValue(NSString* name, int32_t value);
    void setName_displayName_forEnumValue(NSString* name, NSString* displayName, int32_t value);
    // Both raise NSInvalidArgumentException for an unregistered value.
    NSString* nameForEnum(int32_t value) const;
    NSString* displayNameForEnum(int32_t value) const;
    // The default value for a null or unknown name.
    int32_t enumForName(NSString* name) const;
    bool isEnumValue(int32_t value) const { return _enumToName.count(value) > 0; }
    bool isEnumName(NSString* name) const;
    NSUInteger count() const { return NSUIntegerFromSize(_enumOrder.size()); }
    // The value registered at that position (below count).
    int32_t enumForIndex(NSUInteger index) const { return _enumOrder.at(index); }
    // The value registered after the given one, wrapping; the first for an unregistered value.
    int32_t nextEnum(int32_t value) const;
    NSString* nextName(NSString* name) const { return nameForEnum(nextEnum(enumForName(name))); }

    // Same class, count and default, and every name of this table maps back to its value there.
    bool isEqual(NSObject* other) override;
    NSUInteger hash() override { return count() ^ static_cast<NSUInteger>(_defaultEnumValue); }

protected:
    // The name of the table's element; a subclass may write itself under another.
    virtual NSString* elementNameForXML() const { return xmlElementName(); }

private:
    int32_t _defaultEnumValue = 0;
    std::vector<int32_t> _enumOrder;
    std::unordered_map<int32_t, Ref<NSString>> _enumToName;
    std::unordered_map<int32_t, Ref<NSString>> _enumToDisplayName;
    std::unordered_map<std::u16string, int32_t> _nameToEnum;
};
