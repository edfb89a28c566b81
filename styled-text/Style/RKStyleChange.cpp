/*
 * Finds out what happened to a style between two moments. The constructor copies the state, so it
 * must run before the style is modified; finalizeChange then pairs that copy with the present
 * values, and collectChangedValue appends an entry for each pair that differs. The lookups search
 * these entries and find nothing until then. RKStyleValuesEqual decides what counts as a
 * difference, here and in the bulk operations on styles.
 */
#include "styled-text/Style/RKStyleChange.h"

#include "foundation/Base/TQNull.h"
#include "styled-text/Style/RKNamedStyle.h"

VORN_DEFINE_CLASS(RKStyleChange, TQObject)

namespace {

// A null value is shown through the null object, so there is always an object to describe.
Ref<NSString> changeValueDescription(NSObject* value) {
    NSObject* shown = value ? value : TQNull::nullObject();
    if (auto* described = cast<KZObject>(shown))
        return described->shortDescription();
    return shown->description();
}

// Carries the target vector through the untyped context pointer of the pair function.
struct ChangeCollector {
    std::vector<_RKStyleChangeEntry>* entries;
};

void collectChangedValue(NSObject* key, NSObject* oldValue, NSObject* newValue, void* context) {
    auto* collector = static_cast<ChangeCollector*>(context);
    if (RKStyleValuesEqual(oldValue, newValue))
        return;
    // From an empty vector the requests are for 2, then 6, then 14 entries, as long as reserve
    // grants just what is asked.
    std::vector<_RKStyleChangeEntry>& entries = *collector->entries;
    // Room for twice the entries plus two whenever the array fills up.
    if (entries.size() == entries.capacity())
        entries.reserve(entries.size() * 2 + 2);
    entries.push_back({cast<NSString>(key), oldValue, newValue});
}

}  // namespace

// Absent and the null object are the same here, so going from one to the other is no change.
// isEqual is reached only when both sides hold a real value.
bool RKStyleValuesEqual(NSObject* a, NSObject* b) {
    if (a == b)
        return true;
    bool aEmpty = !a || isNull(a), bEmpty = !b || isNull(b);
    if (aEmpty || bEmpty)
        return aEmpty && bEmpty;
    return a->isEqual(b);
}

// The style is kept as a plain pointer and must outlive this object. The inherited styles are
// copied as references, which keeps them alive even if the style drops them.
RKStyleChange::RKStyleChange(RKStyle* style)
    : _style(style),
      _preChangeAttributeValues(style->copyEffectiveAttributeValuesIncludingDefaultValues(true)),
      _preChangeInheritedStyles(style->inheritedStyles()) {}

RKStyleChange::~RKStyleChange() = default;

// Entries are appended without clearing earlier ones, so call this once per change. As defaults
// are included on both sides, removing a local value is recorded with the value the style falls
// back on as the new one.
void RKStyleChange::finalizeChange() {
    Ref<TQMutableKnownKeyDictionary> current = _style->copyEffectiveAttributeValuesIncludingDefaultValues(true);
    ChangeCollector collector{&_entries};
    _preChangeAttributeValues->applyPairFunction_pairDictionary_context(&collectChangedValue, current, &collector);
    // The lists are compared in order, so the same styles in another order are recorded as a
    // change.
    if (_style->inheritedStyles() != _preChangeInheritedStyles)
        _inheritedNamedStylesEntry = {RKInheritedStylesChangeKey, preChangeInheritedStylesArray(),
                                      _style->inheritedStylesArray()};
}

Ref<NSArray> RKStyleChange::preChangeInheritedStylesArray() const {
    return make<NSArray>(std::vector<id>(_preChangeInheritedStyles.begin(), _preChangeInheritedStyles.end()));
}

// The result points into _entries and becomes invalid if more entries are added.
const _RKStyleChangeEntry* RKStyleChange::entryForKey(NSString* key) const {
    for (size_t i = _entries.size(); i-- > 0;) {
        if (_entries[i].key->isEqualToString(key))
            return &_entries[i];
    }
    return nullptr;
}

bool RKStyleChange::hasEntryForAnyKeyInSet(NSSet* keys) const {
    for (const _RKStyleChangeEntry& entry : _entries) {
        if (keys->containsObject(entry.key))
            return true;
    }
    return false;
}

Ref<NSMutableDictionary> RKStyleChange::debugDictionary() {
    Ref<NSMutableDictionary> dictionary = TQObject::debugDictionary();
    // With nothing recorded the snapshot is shown instead. That holds before finalizeChange and
    // also after it when nothing differed.
    if (_entries.empty() && !_inheritedNamedStylesEntry.key) {
        dictionary->setObject_forKey(_preChangeAttributeValues, NS("preChangeAttributeValues"));
        dictionary->setObject_forKey(preChangeInheritedStylesArray(), NS("preChangeInheritedStyles"));
        return dictionary;
    }
    Ref<NSMutableDictionary> entries = NSMutableDictionary::dictionary();
    for (const _RKStyleChangeEntry& entry : _entries) {
        // Each changed key reads like "12 --> 20".
        entries->setObject_forKey(NSString::stringWithFormat(NS("%@ --> %@"), changeValueDescription(entry.oldValue),
                                                             changeValueDescription(entry.newValue)),
                                  entry.key);
    }
    if (_inheritedNamedStylesEntry.key) {
        entries->setObject_forKey(NSArray::arrayWithObjects({changeValueDescription(_inheritedNamedStylesEntry.oldValue),
                                                             changeValueDescription(_inheritedNamedStylesEntry.newValue)}),
                                  RKInheritedStylesChangeKey);
    }
    dictionary->setObject_forKey(entries, NS("entries"));
    return dictionary;
}
