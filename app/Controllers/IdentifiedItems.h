#pragma once
// Items with the identifiers they answer for a key, read once, and the identifiers' hashes: what a
// comparison of lists by identifier needs of each list. An identifier is read through its item's
// key-value coding, which for a model object walks through memory far from the list; a list that
// is compared twice, with the build before it and with the one after, is best read once.
#include <cstdint>
#include <vector>

#include "platform/Foundation/NSArray.h"

class IdentifiedItems {
public:
    IdentifiedItems() = default;
    // No items for a null array.
    IdentifiedItems(NSArray* items, NSString* key);

    NSUInteger count() const { return NSUIntegerFromSize(_identifiers.size()); }
    NSObject* item(NSUInteger position) const { return _items->objects()[position].get(); }
    // Null where the item answers none.
    NSObject* identifier(NSUInteger position) const { return _identifiers[position].get(); }
    // 0 where there is no identifier.
    uint32_t hash(NSUInteger position) const { return _hashes[position]; }

private:
    Ref<NSArray> _items;
    std::vector<id> _identifiers;
    std::vector<uint32_t> _hashes;
};

// An item that keeps its children read with their identifiers, for the comparisons of its
// children with those of the builds before and after it.
class KeepsIdentifiedChildren {
public:
    // The children under the key with their identifiers under the other key; null when the item
    // keeps them under other keys.
    virtual const IdentifiedItems* identifiedChildren(NSString* childKey, NSString* identifierKey) = 0;

protected:
    ~KeepsIdentifiedChildren() = default;
};
