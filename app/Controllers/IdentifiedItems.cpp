/*
 * Reads each item's identifier and hash into arrays that run parallel to the items.
 */
#include "app/Controllers/IdentifiedItems.h"

IdentifiedItems::IdentifiedItems(NSArray* items, NSString* key) : _items(items) {
    if (!items)
        return;
    _identifiers.reserve(items->objects().size());
    _hashes.reserve(items->objects().size());
    for (const id& item : items->objects()) {
        _identifiers.push_back(item->valueForKey(key));
        // Cut to 32 bits, so equal hashes do not prove equal identifiers. A null identifier still
        // takes a place, which keeps positions aligned.
        _hashes.push_back(_identifiers.back() ? uint32_t(_identifiers.back()->hash()) : 0);
    }
}
