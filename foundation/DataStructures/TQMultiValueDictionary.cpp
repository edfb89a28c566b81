/*
 * Maps each key to a mutable array of values, held in a Core Foundation style dictionary whose key
 * callbacks decide which keys count as the same. The adding methods reach the array through
 * arrayForKey_alloc, which makes it on first use, and the removing ones go through removeFromList,
 * which drops the key along with its last value. Readers get the stored arrays themselves or
 * arrays newly joined from them. Null keys and values are checked before an adding method touches
 * the table, so a rejected call leaves no new key behind.
 */
#include "foundation/DataStructures/TQMultiValueDictionary.h"

#include "foundation/Base/KZProgrammerErrors.h"
#include "foundation/CoreFoundationExtensions/TQCFCallbacks.h"
#include "foundation/CoreFoundationExtensions/TQCaseInsensitiveStrings.h"
#include "platform/Foundation/NSEnumerator.h"

VORN_DEFINE_CLASS(TQMultiValueDictionary, TQObject)

namespace {

// The table deals in untyped const pointers; this turns its keys and values back into objects.
NSObject* objectOf(const void* pointer) { return static_cast<NSObject*>(const_cast<void*>(pointer)); }

}  // namespace

TQMultiValueDictionary::TQMultiValueDictionary()
    : TQMultiValueDictionary(static_cast<const CFDictionaryKeyCallBacks*>(nullptr)) {}

TQMultiValueDictionary::TQMultiValueDictionary(bool caseInsensitiveKeys)
    : TQMultiValueDictionary(caseInsensitiveKeys ? &TQCaseInsensitiveStringKeyDictionaryCallbacks : nullptr) {}

// The other constructors end here, so this is the one place where the key behaviour is chosen. It
// is fixed for the life of the dictionary.
TQMultiValueDictionary::TQMultiValueDictionary(const CFDictionaryKeyCallBacks* keyCallBacks)
    : _dictionary(CFMutableDictionary::create(keyCallBacks ? keyCallBacks : &TQCopiedObjectKeyCallBacks,
                                              &TQCountedObjectValueCallBacks)) {}

// The unchecked cast relies on every stored value being a mutable array, so code that writes
// through dictionary() has to store nothing else.
NSMutableArray* TQMultiValueDictionary::arrayForKey(NSObject* key) const {
    return key ? static_cast<NSMutableArray*>(objectOf(_dictionary->getValue(key))) : nullptr;
}

// With a capacity of 0 this is a plain lookup that may return null. Callers pass 1 or the count of
// a non-empty array, which is why they use the result without a check.
NSMutableArray* TQMultiValueDictionary::arrayForKey_alloc(NSObject* key, NSUInteger capacity) {
    NSMutableArray* list = arrayForKey(key);
    if (!list && capacity != 0) {
        Ref<NSMutableArray> made = NSMutableArray::array();
        _dictionary->setValue(key, made.get());
        // The dictionary's own reference keeps the list alive once made goes out of scope.
        list = made;
    }
    return list;
}

bool TQMultiValueDictionary::removeFromList(NSMutableArray* list, NSUInteger index, NSObject* key) {
    if (index == static_cast<NSUInteger>(NSNotFound))
        return false;
    list->removeObjectAtIndex(index);
    // Removing the key can release the list, so the count is read first and the list is not
    // touched afterwards.
    if (list->count() == 0)
        _dictionary->removeValue(key);
    return true;
}

NSObject* TQMultiValueDictionary::firstObjectForKey(NSObject* key) const {
    NSMutableArray* list = arrayForKey(key);
    return list ? list->firstObject() : nullptr;
}

NSObject* TQMultiValueDictionary::lastObjectForKey(NSObject* key) const {
    NSMutableArray* list = arrayForKey(key);
    return list ? list->lastObject() : nullptr;
}

void TQMultiValueDictionary::addObject_forKey(NSObject* value, NSObject* key) {
    if (!key)
        KZRaiseInvalidCall(this, "addObject:forKey:", __FILE__, __LINE__, NS("Attempt to insert nil key"));
    if (!value)
        KZRaiseInvalidCall(this, "addObject:forKey:", __FILE__, __LINE__, NS("Attempt to insert nil value"));
    arrayForKey_alloc(key, 1)->addObject(value);
}

void TQMultiValueDictionary::addObjects_forKey(NSArray* values, NSObject* key) {
    // This comes before the key check, so an empty array with a null key is no error, and no empty
    // list is made for the key.
    if (!values || values->count() == 0)
        return;
    if (!key)
        KZRaiseInvalidCall(this, "addObjects:forKey:", __FILE__, __LINE__, NS("Attempt to insert nil key"));
    arrayForKey_alloc(key, values->count())->addObjectsFromArray(values);
}

void TQMultiValueDictionary::addObjects_keyedBySelector(NSArray* values, SEL selector) {
    if (!values)
        return;
    for (const id& value : *values) {
        id key = sendMessage<id>(value, selector);
        // The check runs element by element: when one answers no key, those before it have already
        // been added.
        if (!key)
            KZRaiseInvalidCall(this, "addObjects:keyedBySelector:", __FILE__, __LINE__,
                               NS("Attempt to insert value with nil key"));
        arrayForKey_alloc(key, 1)->addObject(value);
    }
}

void TQMultiValueDictionary::setObjects_forKey(NSArray* values, NSObject* key) {
    if (!values || values->count() == 0) {
        _dictionary->removeValue(key);
        return;
    }
    // The array is copied before the old list is replaced, so the caller may pass the key's own
    // list, and later changes to the passed array do not show here.
    Ref<NSMutableArray> list = NSMutableArray::arrayWithArray(values);
    _dictionary->setValue(key, list.get());
}

void TQMultiValueDictionary::insertObject_forKey_atIndex(NSObject* value, NSObject* key, NSUInteger index) {
    if (!key)
        KZRaiseInvalidCall(this, "insertObject:forKey:atIndex:", __FILE__, __LINE__, NS("Attempt to insert nil key"));
    if (!value)
        KZRaiseInvalidCall(this, "insertObject:forKey:atIndex:", __FILE__, __LINE__, NS("Attempt to insert nil value"));
    NSMutableArray* list = arrayForKey_alloc(key, 1);
    list->insertObject_atIndex(value, index);
}

bool TQMultiValueDictionary::removeObject_forKey(NSObject* value, NSObject* key) {
    NSMutableArray* list = arrayForKey(key);
    // indexOfObject gives NSNotFound for a missing value, which removeFromList turns into false.
    return list && removeFromList(list, list->indexOfObject(value), key);
}

bool TQMultiValueDictionary::removeObjectIdenticalTo_forKey(NSObject* value, NSObject* key) {
    NSMutableArray* list = arrayForKey(key);
    return list && removeFromList(list, list->indexOfObjectIdenticalTo(value), key);
}

void TQMultiValueDictionary::removeAllObjects() { _dictionary->removeAllValues(); }

// The enumerator walks an array built at this moment, so keys added or removed later do not change
// what it returns.
Ref<NSEnumerator> TQMultiValueDictionary::keyEnumerator() const { return NSEnumerator::enumeratorWithArray(allKeys()); }

Ref<NSArray> TQMultiValueDictionary::allKeys() const {
    auto keys = NSMutableArray::array();
    _dictionary->forEach([&](const CFMutableDictionary::Entry& entry) { keys->addObject(objectOf(entry.key)); });
    return keys;
}

Ref<NSArray> TQMultiValueDictionary::allValues() const {
    auto values = NSMutableArray::array();
    _dictionary->forEach([&](const CFMutableDictionary::Entry& entry) {
        values->addObjectsFromArray(static_cast<NSArray*>(objectOf(entry.value)));
    });
    return values;
}

id TQMultiValueDictionary::mutableCopy() {
    // The instance is made from the runtime class, so copying a subclass gives that subclass; the
    // plain class is the fallback when no such instance comes back.
    Ref<TQMultiValueDictionary> copy = cast<TQMultiValueDictionary>(objectClass()->createInstance());
    if (!copy)
        copy = make<TQMultiValueDictionary>();
    _dictionary->forEach([&](const CFMutableDictionary::Entry& entry) {
        // setObjects_forKey copies each list, so the two dictionaries share the values but not the
        // arrays.
        copy->setObjects_forKey(static_cast<NSArray*>(objectOf(entry.value)), objectOf(entry.key));
    });
    return copy;
}

bool TQMultiValueDictionary::isEqual(NSObject* other) {
    if (other == this)
        return true;
    auto* dictionary = cast<TQMultiValueDictionary>(other);
    // With equal counts, finding each of this dictionary's keys in the other is enough; the
    // other's keys need no pass of their own.
    if (!dictionary || dictionary->_dictionary->count() != _dictionary->count())
        return false;
    bool equal = true;
    _dictionary->forEach([&](const CFMutableDictionary::Entry& entry) {
        // The other dictionary does the lookup, so its key comparison decides whether a key
        // matches.
        NSMutableArray* theirs = dictionary->arrayForKey(objectOf(entry.key));
        // The walk has no early exit, but after the first mismatch the short-circuit skips the
        // list comparisons.
        equal = equal && theirs && theirs->isEqualToArray(static_cast<NSArray*>(objectOf(entry.value)));
    });
    return equal;
}

Ref<NSMutableDictionary> TQMultiValueDictionary::debugDictionary() {
    Ref<NSMutableDictionary> debug = TQObject::debugDictionary();
    debug->setObject_forKey(_dictionary, NS("dictionary"));
    return debug;
}
