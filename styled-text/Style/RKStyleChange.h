#pragma once
// What one change did to one style: the style's effective values (defaults included) and
// inherited styles taken before the change, and, once the change is finalised, one entry per key
// whose effective value changed plus one for the inherited styles when they changed.
#include <vector>

#include "foundation/Base/TQObject.h"
#include "foundation/DataStructures/TQMutableKnownKeyDictionary.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSSet.h"

class RKNamedStyle;
class RKStyle;

struct _RKStyleChangeEntry {
    Ref<NSString> key;
    id oldValue;
    id newValue;
};

inline constexpr NSString* RKInheritedStylesChangeKey = NS("RKInheritedStyles");

class RKStyleChange : public TQObject {
    VORN_DECLARE_CLASS(RKStyleChange)
public:
    // initWithStyle: takes the snapshot.
    explicit RKStyleChange(RKStyle* style);
    ~RKStyleChange() override;

    RKStyle* style() const { return _style; }
    // Compares the style's values now with the snapshot and records the differences.
    void finalizeChange();
    NSUInteger entryCount() const { return NSUIntegerFromSize(_entries.size()); }
    const std::vector<_RKStyleChangeEntry>& entries() const { return _entries; }
    // The last entry of the key, or null.
    const _RKStyleChangeEntry* entryForKey(NSString* key) const;
    bool hasEntryForAnyKeyInSet(NSSet* keys) const;
    // Its key is null while the inherited styles are unchanged.
    const _RKStyleChangeEntry& inheritedNamedStylesEntry() const { return _inheritedNamedStylesEntry; }

    Ref<NSMutableDictionary> debugDictionary() override;

private:
    Ref<NSArray> preChangeInheritedStylesArray() const;

    RKStyle* _style;
    Ref<TQMutableKnownKeyDictionary> _preChangeAttributeValues;
    std::vector<Ref<RKNamedStyle>> _preChangeInheritedStyles;
    std::vector<_RKStyleChangeEntry> _entries;
    _RKStyleChangeEntry _inheritedNamedStylesEntry;
};

// Equal values: the same object, both absent or null, or equal by value.
bool RKStyleValuesEqual(NSObject* a, NSObject* b);
