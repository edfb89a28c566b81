/*
 * Stores values in a vector parallel to the template's keys: slot i holds the value of key i, and
 * a null slot means the key is absent. Lookups ask the template for the slot. Iteration as a
 * platform dictionary goes through entries(), which builds an ordered table from the filled slots
 * and caches it. Each method that writes slots of a dictionary already in use must therefore call
 * changed() afterwards, or iteration would show old contents.
 */
#include "foundation/DataStructures/TQMutableKnownKeyDictionary.h"

#include "foundation/DataStructures/TQMutableKnownKeyDictionaryEnumerator.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSMutableArray.h"

VORN_DEFINE_CLASS(TQMutableKnownKeyDictionary, NSMutableDictionary)

TQMutableKnownKeyDictionary::TQMutableKnownKeyDictionary(TQKnownKeyDictionaryTemplate* keyTemplate)
    : _template(keyTemplate), _values(keyTemplate->keyCount()) {}

Ref<TQMutableKnownKeyDictionary> TQMutableKnownKeyDictionary::newWithTemplate(
    TQKnownKeyDictionaryTemplate* keyTemplate) {
    return make<TQMutableKnownKeyDictionary>(keyTemplate);
}

NSUInteger TQMutableKnownKeyDictionary::slotOfKey(NSObject* key) const {
    if (!key)
        NSException::raise(NSInvalidArgumentException, NS("Attempt to access known-key dictionary with nil key."));
    return _template->indexOfKey(key);
}

// Used for writing, where an unknown key has no slot to go to and must raise; objectForKey calls
// slotOfKey and gives null instead.
NSUInteger TQMutableKnownKeyDictionary::knownSlotOfKey(NSObject* key) const {
    NSUInteger slot = slotOfKey(key);
    if (slot == static_cast<NSUInteger>(NSNotFound))
        NSException::raise_format(NSInvalidArgumentException, NS("'%@' is not a known key"), key);
    return slot;
}

// Counted afresh on each call, so the cost grows with the template's keys, not with the filled
// slots.
NSUInteger TQMutableKnownKeyDictionary::count() const {
    NSUInteger filled = 0;
    for (const id& value : _values)
        filled += value ? 1 : 0;
    return filled;
}

NSObject* TQMutableKnownKeyDictionary::objectForKey(NSObject* key) const {
    NSUInteger slot = slotOfKey(key);
    return slot == static_cast<NSUInteger>(NSNotFound) ? nullptr : _values[slot].get();
}

void TQMutableKnownKeyDictionary::setObject_forKey(NSObject* value, NSObject* key) {
    id& slot = _values[knownSlotOfKey(key)];
    // Compares the objects themselves, not their equality. Storing the same object again keeps the
    // cached table, while an equal but different object replaces the old one.
    if (slot == value)
        return;
    slot = value;
    changed();
}

// Goes through the setter, so an unknown key raises here too, and emptying an empty slot changes
// nothing.
void TQMutableKnownKeyDictionary::removeObjectForKey(NSObject* key) { setObject_forKey(nullptr, key); }

void TQMutableKnownKeyDictionary::removeAllObjects() {
    for (id& value : _values)
        value = nullptr;
    changed();
}

Ref<NSEnumerator> TQMutableKnownKeyDictionary::keyEnumerator() {
    // The enumerator gets raw pointers into the slots. They stay in place because the vector keeps
    // the size it got from the template.
    return make<TQMutableKnownKeyDictionaryEnumerator>(_values.data(), _template->keyObjects().data(),
                                                       _template->keyCount(), this);
}

Ref<NSEnumerator> TQMutableKnownKeyDictionary::objectEnumerator() {
    return make<TQMutableKnownKeyDictionaryEnumerator>(_values.data(), _values.data(), _template->keyCount(), this);
}

Ref<NSArray> TQMutableKnownKeyDictionary::copyKeys() const {
    // A full dictionary needs no new array, because the template's keys are already in slot order.
    // Otherwise the filled slots are picked out: with keys a, b, c and b empty, the result is a,
    // c.
    if (count() == _template->keyCount())
        return _template->keys();
    auto keys = NSMutableArray::array();
    for (NSUInteger i = 0; i < _values.size(); ++i) {
        if (_values[i])
            keys->addObject(_template->keyObjects()[i]);
    }
    return keys;
}

Ref<NSArray> TQMutableKnownKeyDictionary::allValues() const {
    auto values = NSMutableArray::array();
    for (const id& value : _values) {
        if (value)
            values->addObject(value);
    }
    return values;
}

Ref<TQMutableKnownKeyDictionary> TQMutableKnownKeyDictionary::mutableKnownKeyCopy() const {
    auto copy = make<TQMutableKnownKeyDictionary>(_template);
    // Copies the references, so both dictionaries hold the same value objects but have their own
    // slots. The copy starts without a cached table and builds its own when needed.
    copy->_values = _values;
    return copy;
}

void TQMutableKnownKeyDictionary::checkSameTemplate(TQMutableKnownKeyDictionary* other) const {
    // Comparing pointers is enough, since templateWithKeys hands out the same template for the
    // same key objects. Shared templates are also what lets the callers pair slots by index alone.
    if (other->_template != _template)
        NSException::raise(NSInvalidArgumentException, NS("The known-key dictionaries have different templates."));
}

void TQMutableKnownKeyDictionary::addLocallyAbsentValuesFromDictionary(TQMutableKnownKeyDictionary* other) {
    if (!other)
        return;
    checkSameTemplate(other);
    // The test runs before the decrement, so three slots are visited as 2, 1, 0, and an empty
    // vector ends at once without the unsigned index wrapping.
    for (size_t i = _values.size(); i-- > 0;) {
        if (!_values[i])
            _values[i] = other->_values[i];
    }
    changed();
}

void TQMutableKnownKeyDictionary::applyFunction_context(void (*function)(NSObject* key, NSObject* value, void* context),
                                                        void* context) const {
    for (size_t i = _values.size(); i-- > 0;) {
        if (_values[i])
            function(_template->keyObjects()[i], _values[i], context);
    }
}

void TQMutableKnownKeyDictionary::applyPairFunction_pairDictionary_context(
    void (*function)(NSObject* key, NSObject* value, NSObject* otherValue, void* context),
    TQMutableKnownKeyDictionary* other, void* context) const {
    if (!other)
        return;
    checkSameTemplate(other);
    for (size_t i = _values.size(); i-- > 0;) {
        // A slot that is empty on both sides is skipped, so the function gets at least one value
        // that is not null.
        if (_values[i] || other->_values[i])
            function(_template->keyObjects()[i], _values[i], other->_values[i], context);
    }
}

const OrderedObjectTable& TQMutableKnownKeyDictionary::entries() const {
    // Built on the first call after a change and reused until the next one. changed() destroys the
    // table, so the returned reference must not be kept across a modification.
    if (!_entries) {
        _entries.emplace();
        for (size_t i = 0; i < _values.size(); ++i) {
            if (_values[i])
                _entries->set(_template->keyObjects()[i], _values[i]);
        }
    }
    return *_entries;
}
