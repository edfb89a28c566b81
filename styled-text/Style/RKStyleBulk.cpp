// Operations on a style as a whole: copying, merging, comparing and clearing values.
#include "foundation/OpenStepExtensions/NSUndoManager+TQExtensions.h"
#include "styled-text/Style/RKNamedStyle.h"
#include "styled-text/Style/RKStyleAttributeRegistry.h"
#include "styled-text/Style/RKStyleChange.h"
#include "styled-text/Style/RKStyleContext.h"

namespace {

Ref<NSArray> arrayOfKeys(const std::vector<id>& keys) { return make<NSArray>(keys); }

}  // namespace

// Returns a reference to the registry's own key list, not a copy, so don't keep it beyond a change
// of the registry.
const std::vector<id>& RKStyle::registeredKeys() const { return registry()->styleDictionaryTemplate()->keyObjects(); }

// Writes the other style's effective values, inherited ones and defaults included, as local values
// and then lets removeRedundantValues drop those this style would have anyway. With a parent
// giving size 20, a 20 is first stored locally and then removed. The inherited styles must be set
// first, as the clean-up compares against them. The result reports value writes only, not a new
// list of inherited styles.
bool RKStyle::setStyle_ignoringInternalAttributes(RKStyle* style, bool ignoreInternal) {
    setInheritedStyles(style->inheritedStylesArray());
    bool changed = false;
    for (const id& key : registeredKeys()) {
        if (ignoreInternal && registry()->attributeWithKey(key)->internal())
            continue;
        // The compound assignment always evaluates its right side, so later keys are still set
        // once changed is true.
        changed |= setValue_forAttributeKey(style->valueForAttributeKey(key), key);
    }
    removeRedundantValues();
    return changed;
}

bool RKStyle::mergeStyle_onlyMissing_onlyLocal(RKStyle* style, bool onlyMissing, bool onlyLocal) {
    bool changed = false;
    // With onlyMissing the inherited styles count as one thing: they are taken over only if this
    // style has none.
    if (!onlyMissing || _inheritedStyles.empty()) {
        std::vector<id> merged(_inheritedStyles.begin(), _inheritedStyles.end());
        for (const Ref<RKNamedStyle>& inherited : style->inheritedStyles()) {
            if (std::find(_inheritedStyles.begin(), _inheritedStyles.end(), inherited) == _inheritedStyles.end())
                merged.push_back(inherited);
        }
        // merged starts as a copy and can only grow, so a different size means something was
        // added. Own [A] and other [A, B] give [A, B], size 2 against 1.
        if (merged.size() != _inheritedStyles.size()) {
            setInheritedStylesFromVector(std::move(merged));
            changed = true;
        }
    }
    const std::vector<id>& keys = registeredKeys();
    // Counts down with an unsigned index: the test reads i before the decrement, so index 0 is
    // visited and an empty list ends at once.
    for (size_t i = keys.size(); i-- > 0;) {
        NSObject* key = keys[i];
        NSObject* value = onlyLocal ? style->localValueForAttributeKey(key) : style->valueForAttributeKey(key);
        if (!value)
            continue;
        // Asked after the inherited styles were merged, so styles just gained count as defining a
        // key.
        if (onlyMissing && associatedStyleDefiningAttributeKey(key))
            continue;
        changed |= setValue_forAttributeKey(value, key);
    }
    if (!_allowsRedundantValues)
        removeRedundantValues();
    return changed;
}

// Despite the name, effective values are compared, so a local value equals the same value
// inherited by the other style. The inherited styles must match too, in the same order.
bool RKStyle::hasLocalAttributesValuesEqualToStyle(RKStyle* style) {
    if (style == this)
        return true;
    if (!style)
        return false;
    for (const id& key : registeredKeys()) {
        if (!RKStyleValuesEqual(valueForAttributeKey(key), style->valueForAttributeKey(key)))
            return false;
    }
    return _inheritedStyles == style->inheritedStyles();
}

// Drops local values that repeat what the style would show without them: the value of the style
// that defines the key or, if there is none, the attribute's default. With a default size of 12
// and no such style, a local 12 goes and a 13 stays.
void RKStyle::removeRedundantValues() {
    NSUndoManager* undo = undoManager();
    TQUndoLogBeginGroup(undo, this, "removeRedundantValues");
    if (hasLocallyDefinedAttributeKeys()) {
        std::vector<id> redundant;
        // The loop runs over a copy of the keys and removal waits until it is done, so _values
        // does not change during the walk.
        Ref<NSArray> keys = _values->copyKeys();
        for (const id& key : *keys) {
            RKStyle* holder = associatedStyleDefiningAttributeKey(key);
            RKStyleAttribute* attribute = registry()->attributeWithKey(key);
            // A key with neither a defining style nor a registered attribute has nothing to be
            // compared with and is kept. This also guards the defaultValue call below.
            if (!holder && !attribute)
                continue;
            NSObject* inherited = holder ? holder->localValueForAttributeKey(key) : attribute->defaultValue();
            // A missing inherited value must not count as a match: RKStyleValuesEqual takes null
            // and the null object as equal, so a local null object would otherwise be removed.
            if (inherited && RKStyleValuesEqual(inherited, localValueForAttributeKey(key)))
                redundant.push_back(key);
        }
        removeValuesForKeys(arrayOfKeys(redundant));
    }
    TQUndoLogEndGroup(undo);
}

void RKStyle::removeLocallyDefinedAttributes() {
    std::vector<id> removable;
    Ref<NSArray> keys = copyLocallyDefinedAttributeKeys();
    for (const id& key : *keys) {
        RKStyleAttribute* attribute = registry()->attributeWithKey(key);
        // Keys unknown to the registry are removed as well; only attributes registered as internal
        // stay.
        if (!attribute || !attribute->internal())
            removable.push_back(key);
    }
    removeValuesForKeys(arrayOfKeys(removable));
}

void RKStyle::removeLocallyDefinedAttributesAndInheritedNamedStyles() {
    if (!_inheritedStyles.empty())
        setInheritedStyles(NSArray::array());
    removeLocallyDefinedAttributes();
}

// The counterpart for internal attributes: it clears those whose local value differs from the
// default and leaves a local value equal to the default in place.
void RKStyle::removeLocalInternalValues() {
    const std::vector<id>& keys = registeredKeys();
    for (size_t i = keys.size(); i-- > 0;) {
        RKStyleAttribute* attribute = registry()->attributeWithKey(keys[i]);
        NSObject* local = localValueForAttributeKey(keys[i]);
        if (attribute->internal() && local && !RKStyleValuesEqual(local, attribute->defaultValue()))
            _setValue_key_discardDuplicateValues(nullptr, keys[i], true);
    }
}

// RKStyleKeepShared keeps what both styles have in common; any other comparison removes it. If
// both have size 12, the first keeps it and the second drops it. The style must not be null, as
// its context is read at once.
void RKStyle::removeAttributesBasedOnStyle_comparison(RKStyle* style, uint32_t comparison) {
    if (style->context() != context())
        NSException::raise(NSInvalidArgumentException, NS("Style must be in the same context"));
    bool sameInherited = _inheritedStyles == style->inheritedStyles();
    bool keepShared = comparison == RKStyleKeepShared;
    if (keepShared ? !sameInherited : sameInherited)
        setInheritedStyles(NSArray::array());
    // Keys are gathered first and removed in one call, so no comparison sees the effect of an
    // earlier removal.
    std::vector<id> collected;
    const std::vector<id>& keys = registeredKeys();
    for (size_t i = keys.size(); i-- > 0;) {
        bool equal = RKStyleValuesEqual(valueForAttributeKey(keys[i]), style->valueForAttributeKey(keys[i]));
        if (keepShared ? !equal : equal)
            collected.push_back(keys[i]);
    }
    removeValuesForKeys(arrayOfKeys(collected));
}
