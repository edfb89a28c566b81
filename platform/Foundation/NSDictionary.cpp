/*
 * Keeps keys and values in an insertion-ordered table and builds comparison, description and
 * copying on top of it. Reading goes through count, objectForKey and entries, so a subclass with
 * its own storage is still read correctly. Single insertions end in store, which refuses null and
 * copies the key; the mutable class reaches it through its virtual setter, while the immutable
 * class uses it only in its factories.
 */
#include "platform/Foundation/NSDictionary.h"

#include "platform/Foundation/Class.h"
#include "platform/Foundation/CollectionDescription.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSString.h"

VORN_DEFINE_CLASS(NSDictionary, NSObject)
VORN_DEFINE_CLASS(NSMutableDictionary, NSDictionary)

void NSDictionary::store(NSObject* object, NSObject* key) {
    // With both null the message names the key. raise does not return, so the table never receives
    // a null from here.
    if (!object || !key)
        NSException::raise(NSInvalidArgumentException,
                           NSString::stringWithFormat(NS("-[%s setObject:forKey:]: %s cannot be nil"),
                                                      objectClass()->name(), key ? "object" : "key"));
    // Storing a copy keeps a caller's later edits to a mutable key from changing what the entry is
    // found under. The value is kept as it is.
    _table.set(key->copy(), object);
}

Ref<NSDictionary> NSDictionary::dictionary() { return make<NSDictionary>(); }

Ref<NSDictionary> NSDictionary::dictionaryWithPairs(std::initializer_list<Pair> pairs) {
    auto dictionary = make<NSDictionary>();
    dictionary->_table.reserve(pairs.size());
    // A pair holds the key first, while store takes the object first.
    for (const Pair& pair : pairs)
        dictionary->store(pair.second, pair.first);
    return dictionary;
}

Ref<NSDictionary> NSDictionary::dictionaryWithObject_forKey(NSObject* object, NSObject* key) {
    auto dictionary = make<NSDictionary>();
    dictionary->store(object, key);
    return dictionary;
}

Ref<NSDictionary> NSDictionary::dictionaryWithDictionary(NSDictionary* other) {
    // Copies the whole table through entries(), so a subclass's own storage is honoured and the
    // keys are not copied again. The result is immutable even when the source is mutable.
    return other ? make<NSDictionary>(other->entries()) : make<NSDictionary>();
}

NSObject* NSDictionary::objectForKey(NSObject* key) const {
    const OrderedObjectTable::Entry* entry = _table.find(key);
    // The pointer is borrowed from the entry; hold a Ref to it before changing the dictionary.
    return entry ? entry->value.get() : nullptr;
}

Ref<NSArray> NSDictionary::allKeys() const {
    auto keys = NSMutableArray::array();
    for (const auto& entry : entries())
        keys->addObject(entry.key);
    return keys;
}

Ref<NSArray> NSDictionary::allValues() const {
    auto values = NSMutableArray::array();
    for (const auto& entry : entries())
        values->addObject(entry.value);
    return values;
}

bool NSDictionary::isEqualToDictionary(NSDictionary* other) const {
    // With equal counts, finding each of our keys in the other proves that it has no extra ones.
    if (!other || other->count() != count())
        return false;
    // Dictionaries made alike hold their keys in the same order: where the other's entry in the
    // same place has the very key, its value is the one a lookup would find.
    auto theirs = other->entries().begin();
    const auto theirsEnd = other->entries().end();
    for (const auto& entry : entries()) {
        NSObject* value =
            theirs != theirsEnd && theirs->key == entry.key ? theirs->value.get() : other->objectForKey(entry.key);
        // Steps on even after a mismatch, so both walks stay at the same place. For a, b, c
        // against b, a, c the first two keys are looked up and c is matched directly.
        if (theirs != theirsEnd)
            ++theirs;
        // Null means the key is absent, since store admits no null values.
        if (!value || !entry.value->isEqual(value))
            return false;
    }
    return true;
}

Ref<NSString> NSDictionary::description() { return descriptionWithLocale_indent(nullptr, 0); }

// Members are indented one level deeper than the closing brace and receive that deeper level, so
// nested collections line up. The opening brace gets no indent, because it follows the text of the
// enclosing line.
Ref<NSString> NSDictionary::descriptionWithLocale_indent(NSObject* locale, NSUInteger level) {
    if (count() == 0)
        return NSString::stringWithUTF16(u"{\n" + collectionIndent(level) + u"}");
    std::u16string text = u"{\n";
    for (const auto& entry : entries()) {
        text += collectionIndent(level + 1) + collectionMemberDescription(entry.key, locale, level + 1) + u" = " +
                collectionMemberDescription(entry.value, locale, level + 1) + u";\n";
    }
    text += collectionIndent(level) + u"}";
    return NSString::stringWithUTF16(std::move(text));
}

bool NSDictionary::isEqual(NSObject* other) {
    if (other == this)
        return true;
    auto* dictionary = cast<NSDictionary>(other);
    return dictionary && isEqualToDictionary(dictionary);
}

// Sharing the receiver works only because it cannot change; the mutable class has to override this
// with a snapshot.
id NSDictionary::copy() { return this; }

id NSDictionary::mutableCopy() { return make<NSMutableDictionary>(entries()); }

Ref<NSMutableDictionary> NSMutableDictionary::dictionary() { return make<NSMutableDictionary>(); }

Ref<NSMutableDictionary> NSMutableDictionary::dictionaryWithDictionary(NSDictionary* other) {
    auto dictionary = make<NSMutableDictionary>();
    dictionary->addEntriesFromDictionary(other);
    return dictionary;
}

void NSMutableDictionary::setObject_forKey(NSObject* object, NSObject* key) { store(object, key); }

id NSDictionary::valueForKey(NSString* key) { return objectForKey(key); }

void NSMutableDictionary::setValue_forKey(NSObject* value, NSString* key) {
    if (value)
        setObject_forKey(value, key);
    else
        removeObjectForKey(key);
}

void NSMutableDictionary::addEntriesFromDictionary(NSDictionary* other) {
    // Adding a dictionary to itself would change nothing, yet would write to the table while
    // walking it.
    if (!other || other == this)
        return;
    // Uses the virtual setter, so a subclass that overrides it sees each entry; an equal key
    // already present takes the new value.
    for (const auto& entry : *other)
        setObject_forKey(entry.value, entry.key);
}

id NSMutableDictionary::copy() { return make<NSDictionary>(entries()); }
