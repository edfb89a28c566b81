// A style's values: local values, the lookup walk and effective values.
#include "styled-text/Style/RKStyle.h"

#include "foundation/Base/TQNull.h"
#include "platform/Foundation/NSUndoManager.h"
#include "styled-text/Style/RKStyleAttributeKinds.h"
#include "styled-text/Style/RKStyleAttributeRegistry.h"
#include "styled-text/Style/RKStyleChange.h"
#include "styled-text/Style/RKStyleContext.h"
#include "styled-text/Style/RKStyleStrings.h"
#include "styled-text/Style/RKStyleWalk.h"

VORN_DEFINE_CLASS(RKStyle, TQObject)

RKStyle::RKStyle() = default;

// Construction and setup are separate steps; the new style is already held by a reference when it
// starts adding itself as a listener to the cascade styles.
Ref<RKStyle> RKStyle::styleWithContext(RKStyleContext* context, NSArray* cascadeStyles) {
    auto style = make<RKStyle>();
    style->initWithContext_cascadeStyles(context, cascadeStyles);
    return style;
}

// Keeps the cascade styles in the given order and listens to each one. Every addListener here is
// matched by a detachListener in the destructor, so a change to one side needs the same change to
// the other. A null array leaves the style with a context and no cascade.
void RKStyle::initWithContext_cascadeStyles(RKStyleContext* context, NSArray* cascadeStyles) {
    _context = context;
    if (!cascadeStyles)
        return;
    for (const id& object : *cascadeStyles) {
        auto* cascade = cast<RKStyle>(object.get());
        _cascadeStyles.push_back(cascade);
        cascade->addListener(this);
    }
}

RKStyle::~RKStyle() {
    // NSUndoManager does not retain its targets, so the actions recorded by the setter must be
    // removed before this object goes. An invalidated context is not asked for its undo manager.
    if (_undoEnabled && _context && !_context->isInvalidated()) {
        if (NSUndoManager* undoManager = _context->undoManager())
            undoManager->removeAllActionsWithTarget(this);
    }
    for (const Ref<RKStyle>& cascade : _cascadeStyles)
        cascade->detachListener(this);
    for (const Ref<RKNamedStyle>& inherited : _inheritedStyles)
        inherited->detachListener(this);
}

RKStyleAttributeRegistry* RKStyle::registry() const { return _context ? _context->registry() : nullptr; }

// Null when undo is off or there is no context. The setter tests for this and then stores the
// value without recording an undo action.
NSUndoManager* RKStyle::undoManager() const { return _undoEnabled && _context ? _context->undoManager() : nullptr; }

void RKStyle::setOwner_containerKey(NSObject* owner, NSString* containerKey) {
    if (owner != _owner) {
        NSObject* old = _owner;
        // The owner is cleared before the old one is removed as a listener and set before the new
        // one is added, so code reached from either call never sees the outgoing owner as current.
        _owner = nullptr;
        if (old)
            removeListener(old);
        _owner = owner;
        if (owner)
            addListener(owner);
    }
    // Updated even when the owner stays the same, so a call can change just the key. A new string
    // is made, so later edits to a mutable argument do not show here.
    _ownerContainerKey = containerKey ? NSString::stringWithString(containerKey) : nullptr;
}

void RKStyle::setSelectionRelativeName(NSString* name) {
    _selectionRelativeName = name ? NSString::stringWithString(name) : nullptr;
}

Ref<NSString> RKStyle::shortDescription() {
    return NSString::stringWithFormat(NS("<%@:%p %@>"), objectClass()->nameString(), static_cast<const void*>(this),
                                      selectionRelativeName());
}

Ref<NSMutableDictionary> RKStyle::debugDictionary() {
    Ref<NSMutableDictionary> dictionary = TQObject::debugDictionary();
    if (hasLocallyDefinedAttributeKeys())
        dictionary->setObject_forKey(_values->mutableKnownKeyCopy(), NS("_values"));
    if (!_inheritedStyles.empty())
        dictionary->setObject_forKey(inheritedStylesArray(), NS("_inheritedStyles"));
    if (!_cascadeStyles.empty())
        dictionary->setObject_forKey(make<NSArray>(std::vector<id>(_cascadeStyles.begin(), _cascadeStyles.end())),
                                     NS("_cascadeStyles"));
    if (_selectionRelativeName)
        dictionary->setObject_forKey(_selectionRelativeName, NS("_selectionRelativeName"));
    return dictionary;
}

// Looks at this style only, with no inheritance or default. Null covers a null key, a style that
// has stored nothing yet and a key without a local value.
NSObject* RKStyle::localValueForAttributeKey(NSObject* key) const {
    return key && _values ? _values->objectForKey(key) : nullptr;
}

// Tries this style, then the associated styles, then the registered default. With no font size set
// anywhere, the answer is the attribute's default of 12. A key that no style holds and that is not
// registered raises an exception.
NSObject* RKStyle::valueForAttributeKey(NSObject* key) {
    if (RKStyle* holder = styleDefiningAttributeKey(key))
        return holder->localValueForAttributeKey(key);
    RKStyleAttribute* attribute = registry()->attributeWithKey(key);
    if (!attribute)
        RKStyleRaise(NSInternalInconsistencyException,
                     NS("Attempted to look up the value for an unregistered style attribute '%@'"), key);
    return attribute->defaultValue();
}

NSObject* RKStyle::valueForAttribute(RKStyleAttribute* attribute) { return valueForAttributeKey(attribute->key()); }

RKStyle* RKStyle::styleDefiningAttributeKey(NSObject* key) {
    if (localValueForAttributeKey(key))
        return this;
    return associatedStyleDefiningAttributeKey(key);
}

// Searches without this style itself, which is the false passed to the walk. The first style met
// with a value wins, so the walk's visiting order decides precedence.
RKStyle* RKStyle::associatedStyleDefiningAttributeKey(NSObject* key) {
    if (!key)
        return nullptr;
    RKStyle* holder = nullptr;
    RKStyleWalk(this, false, true, [&](RKStyle* style) {
        if (!style->localValueForAttributeKey(key))
            return RKStyleWalkContinue;
        holder = style;
        return RKStyleWalkStop;
    });
    return holder;
}

// Gives the value this style would have without its own local one, which is what the setter
// compares against. Unlike valueForAttributeKey, it answers null for an unregistered key instead
// of raising.
NSObject* RKStyle::inheritedValueForKey(NSObject* key) {
    if (RKStyle* holder = associatedStyleDefiningAttributeKey(key))
        return holder->localValueForAttributeKey(key);
    RKStyleAttribute* attribute = registry()->attributeWithKey(key);
    return attribute ? attribute->defaultValue() : nullptr;
}

// Null removes the local value and is accepted even for an unregistered key; any other value needs
// a registered attribute. If validation turns a value into null, that acts as a removal too. The
// result tells whether the local value changed.
bool RKStyle::setValue_forAttributeKey(NSObject* value, NSObject* key) {
    RKStyleAttribute* attribute = key ? registry()->attributeWithKey(key) : nullptr;
    if (value && !attribute)
        RKStyleRaise(NSInternalInconsistencyException, NS("Attempted to set value for an unregistered attribute key of '%@'"),
                     key);
    id valid = value ? attribute->validValueForValue(value) : nullptr;
    return _setValue_key_discardDuplicateValues(valid, key, true);
}

bool RKStyle::setValue_forAttribute(NSObject* value, RKStyleAttribute* attribute) {
    return setValue_forAttributeKey(value, attribute->key());
}

// Created on first use, so a style without local values carries no dictionary. Removing a value
// checks _values directly and does not create one.
TQMutableKnownKeyDictionary* RKStyle::values() {
    if (!_values)
        _values = registry()->newRegisteredValueDictionary();
    return _values;
}

void RKStyle::storeLocalValue(NSObject* value, NSObject* key) {
    if (value)
        values()->setObject_forKey(value, key);
    else if (_values)
        _values->removeObjectForKey(key);
}

bool RKStyle::_setValue_key_discardDuplicateValues(NSObject* value, NSObject* key, bool discardDuplicates) {
    if (!key)
        return false;
    id stored = value;
    // A value the style would get anyway is not kept locally.
    if (discardDuplicates && !_allowsRedundantValues && RKStyleValuesEqual(stored, inheritedValueForKey(key)))
        stored = nullptr;
    // Compared after the duplicate check, so a call that would leave the local value as it is
    // sends no change notice and records no undo.
    if (RKStyleValuesEqual(stored, localValueForAttributeKey(key)))
        return false;
    id keyObject = key;
    performChange_withAction(RKStyleChangeValues, [this, stored, keyObject] {
        // Read before the store, which would otherwise have replaced the value that undo needs.
        id old = localValueForAttributeKey(keyObject);
        storeLocalValue(stored, keyObject);
        if (NSUndoManager* undo = undoManager()) {
            // Restores with duplicate removal off, so the exact earlier local state returns even
            // if it now equals the inherited value. The restoring call passes through this same
            // function and registers its own action, which NSUndoManager records as redo.
            undo->registerUndoWithTarget_handler(this, [old, keyObject](NSObject* target) {
                static_cast<RKStyle*>(target)->_setValue_key_discardDuplicateValues(old, keyObject, false);
            });
        }
    });
    return true;
}

void RKStyle::removeValuesForKeys(NSArray* keys) {
    // Counts down with an unsigned index, testing before the decrement: three keys give 2, 1, 0
    // and an empty array gives no pass. Each key goes through the setter, so each real removal has
    // its own change and undo action.
    for (NSUInteger i = keys->count(); i-- > 0;)
        setValue_forAttributeKey(nullptr, keys->objectAtIndex(i));
}

bool RKStyle::hasLocallyDefinedAttributeKeys() const { return _values && _values->count() > 0; }

Ref<NSArray> RKStyle::copyLocallyDefinedAttributeKeys() const {
    return hasLocallyDefinedAttributeKeys() ? _values->copyKeys() : NSArray::array();
}

// Cascade styles are not considered, but an inherited style makes this false even if it holds no
// values itself.
bool RKStyle::isEmpty() const { return !hasLocallyDefinedAttributeKeys() && _inheritedStyles.empty(); }

// Collects keys without comparing values, so a key stored locally with a value equal to its
// default is still included.
Ref<NSSet> RKStyle::nonDefaultAttributeKeys() {
    Ref<NSMutableSet> keys = NSMutableSet::set();
    iterateStyles([&](RKStyle* style) {
        if (style->hasLocallyDefinedAttributeKeys()) {
            Ref<NSArray> local = style->_values->copyKeys();
            for (const id& key : *local)
                keys->addObject(key);
        }
        return RKStyleWalkContinue;
    });
    return keys;
}

Ref<TQMutableKnownKeyDictionary> RKStyle::copyEffectiveAttributeValuesIncludingDefaultValues(bool includeDefaults) {
    Ref<TQMutableKnownKeyDictionary> effective = registry()->newRegisteredValueDictionary();
    RKStyleWalk(this, true, true, [&](RKStyle* style) {
        // Only absent keys are filled, so the first style met keeps its value: 14 followed by 18
        // for the same key leaves 14. Defaults are added after the walk for the same reason, as
        // they would otherwise block the styles' own values.
        if (style->_values)
            effective->addLocallyAbsentValuesFromDictionary(style->_values);
        return RKStyleWalkContinue;
    });
    if (includeDefaults)
        effective->addLocallyAbsentValuesFromDictionary(registry()->defaultValuesDictionary());
    return effective;
}

bool RKStyle::iterateAssociatedStyles_includeRoot_recursively_context(RKStyleWalkFunction function, bool includeRoot,
                                                                      bool recursively, void* context) {
    return RKStyleWalk(this, includeRoot, recursively, [&](RKStyle* style) { return function(style, context); });
}

bool RKStyle::iterateAssociatedStylesIncludingRoot_recursively_with(
    bool includeRoot, bool recursively, const std::function<RKStyleWalkAnswer(RKStyle*)>& visit) {
    return RKStyleWalk(this, includeRoot, recursively, visit);
}

bool RKStyle::setValue_forAttribute_inStyles(NSObject* value, RKStyleAttribute* attribute, NSArray* styles) {
    bool changed = false;
    // The |= form always calls the setter, so styles after the first changed one are updated too;
    // a short-circuiting || would skip them.
    for (const id& style : *styles)
        changed |= cast<RKStyle>(style.get())->setValue_forAttribute(value, attribute);
    return changed;
}

// Returns the distinct effective values in the order first met: sizes 12, 14, 12 give 12 and 14,
// so a single entry means the styles agree. No styles gives null, while styles without any value
// give an empty array.
Ref<NSArray> RKStyle::valuesForAttribute_inStyles(RKStyleAttribute* attribute, NSArray* styles) {
    if (styles->count() == 0)
        return nullptr;
    Ref<NSMutableArray> values = NSMutableArray::array();
    for (const id& style : *styles) {
        NSObject* value = cast<RKStyle>(style.get())->valueForAttribute(attribute);
        if (!value)
            continue;
        bool seen = false;
        // Each value is compared with those already kept through RKStyleValuesEqual, so the time
        // grows with the number of distinct values.
        for (const id& earlier : *values)
            seen = seen || RKStyleValuesEqual(earlier, value);
        if (!seen)
            values->addObject(value);
    }
    return values;
}

bool RKStyle::setEnumValue_forAttribute_inStyles(int32_t value, RKStyleAttribute* attribute, NSArray* styles) {
    TQEnumNameTable* table = cast<RKEnumStyleAttribute>(attribute)->enumTable();
    // Styles hold an enum as its name, so the number is translated first: 9 in the underline style
    // table is stored as "double".
    return setValue_forAttribute_inStyles(table->nameForEnum(value), attribute, styles);
}

std::vector<int32_t> RKStyle::enumValuesForAttribute_inStyles(RKStyleAttribute* attribute, NSArray* styles) {
    TQEnumNameTable* table = cast<RKEnumStyleAttribute>(attribute)->enumTable();
    std::vector<int32_t> answer;
    // Null here means there were no styles, and the answer is then an empty vector. Otherwise the
    // names are already distinct and keep their order as they are turned back into numbers.
    if (Ref<NSArray> names = valuesForAttribute_inStyles(attribute, styles)) {
        for (const id& name : *names)
            answer.push_back(table->enumForName(cast<NSString>(name.get())));
    }
    return answer;
}
