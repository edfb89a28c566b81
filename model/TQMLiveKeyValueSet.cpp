/*
 * Keeps a counted set of the values that the followed objects give for one key path. Objects
 * arrive and leave through the source binding, which calls setSourceObjects, and that splits the
 * difference into an add and a remove. The map from object to cached value records what each
 * object last contributed, so exactly that can be taken back later. Observed changes replace one
 * contribution with another. A null _sourceObjects marks the set as not yet set up or already
 * invalidated, and the mutators then return at once.
 */
#include "model/TQMLiveKeyValueSet.h"

#include <vector>

#include "model/TQMCountedValues.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/KeyValueCoding.h"
#include "platform/Foundation/NSNull.h"

VORN_DEFINE_CLASS(TQMLiveKeyValueSet, TQObject)
VORN_PROPERTIES(TQMLiveKeyValueSet, VORN_READONLY_PROPERTY(values, &TQMLiveKeyValueSet::values),
                VORN_PROPERTY(sourceObjects, &TQMLiveKeyValueSet::sourceObjects,
                              &TQMLiveKeyValueSet::setSourceObjects))

namespace {

NSString* const kSourceObjectsKey = NS("sourceObjects");
// Tells this class's observations of the followed objects from any other.
char observationContext;

// Observation reports a nil value as NSNull in the change dictionary, while a key path may give a
// null pointer. Folding both into null gives one test for a missing value.
NSObject* orNil(NSObject* value) { return cast<NSNull>(value) ? nullptr : value; }

}  // namespace

TQMLiveKeyValueSet::~TQMLiveKeyValueSet() { invalidate(); }

Ref<TQMLiveKeyValueSet> TQMLiveKeyValueSet::initWithSourceBindingPoint_keyPath(TQBindingPoint* sourcePoint,
                                                                               NSString* keyPath) {
    // The copy keeps the path fixed even if the caller's string is mutable; observers must be
    // removed under the same path they were added with.
    _keyPath = cast<NSString>(keyPath->copy());
    _needsObservations = !keyPath->isEqualToString(NS("modelObject"));
    _sourceObjects = NSMutableSet::set();
    _cachedValues = NSCountedSet::set();
    _sourceBinding = make<TQSetBinding>(sourcePoint->object(), sourcePoint->keyPath(), this, kSourceObjectsKey);
    // The sets must exist by now, because this call ends in setSourceObjects, which ignores
    // everything while _sourceObjects is null.
    _sourceBinding->propagateCurrentValue();
    return this;
}

Ref<NSSet> TQMLiveKeyValueSet::values() const { return NSSet::setWithSet(_cachedValues); }

Ref<NSSet> TQMLiveKeyValueSet::sourceObjects() const { return NSSet::setWithSet(_sourceObjects); }

void TQMLiveKeyValueSet::setSourceObjects(NSSet* objects) {
    if (!_sourceObjects)
        return;
    // Following {a, b} and given {b, c}, this adds {c} and removes {a}; a null argument removes
    // all.
    Ref<NSMutableSet> added = objects ? NSMutableSet::setWithSet(objects) : NSMutableSet::set();
    added->minusSet(_sourceObjects);
    Ref<NSMutableSet> removed = NSMutableSet::setWithSet(_sourceObjects);
    if (objects)
        removed->minusSet(objects);
    // Adding comes first so that a value shared by an arriving and a leaving object never drops to
    // zero. If a leaves and c arrives, both with value 1, the count goes 1, 2, 1 and nothing is
    // announced.
    addSourceObjects(added);
    removeSourceObjects(removed);
}

void TQMLiveKeyValueSet::addSourceObjects(NSSet* added) {
    if (!_sourceObjects || !added)
        return;
    // Dropping the objects already followed prevents counting their values twice and registering a
    // second observer on them.
    Ref<NSMutableSet> objects = NSMutableSet::setWithSet(added);
    objects->minusSet(_sourceObjects);
    if (!objects->count())
        return;
    std::vector<id> collected;
    for (const id& object : *objects) {
        id value = orNil(object->valueForKeyPath(_keyPath));
        // A missing value is stored as null too, so every followed object has an entry, which
        // removal relies on.
        _cachedValueBySourceObject[object] = value;
        if (value)
            collected.push_back(value);
    }
    TQMAddCountedValues(this, _cachedValues, collected, [&] { _sourceObjects->unionSet(objects); });
    if (_needsObservations) {
        // No initial notification is requested, so the value read above is not delivered and
        // counted a second time.
        for (const id& object : *objects)
            object->addObserver_forKeyPath_options_context(this, _keyPath, NSKeyValueObservingOptionNew,
                                                           &observationContext);
    }
}

void TQMLiveKeyValueSet::removeSourceObjects(NSSet* removed) {
    if (!_sourceObjects || !removed)
        return;
    Ref<NSMutableSet> leaving = NSMutableSet::setWithSet(removed);
    leaving->intersectSet(_sourceObjects);
    if (!leaving->count())
        return;
    if (_needsObservations) {
        for (const id& object : *leaving)
            object->removeObserver_forKeyPath_context(this, _keyPath, &observationContext);
    }
    std::vector<id> collected;
    // The cached value is given back instead of reading the key path again, since the cached one
    // is what was counted.
    for (const id& object : *leaving) {
        auto entry = _cachedValueBySourceObject.find(object);
        if (entry->second)
            collected.push_back(entry->second);
        _cachedValueBySourceObject.erase(entry);
    }
    TQMRemoveCountedValues(this, _cachedValues, collected, [&] { _sourceObjects->minusSet(leaving); });
}

void TQMLiveKeyValueSet::addSourceObjectsObject(NSObject* object) {
    if (object)
        addSourceObjects(NSSet::setWithObject(object));
}

void TQMLiveKeyValueSet::removeSourceObjectsObject(NSObject* object) {
    if (object)
        removeSourceObjects(NSSet::setWithObject(object));
}

void TQMLiveKeyValueSet::observeValueForKeyPath_ofObject_change_context(NSString* keyPath, NSObject* object,
                                                                        NSDictionary* change, void* context) {
    // A superclass may have observations of its own, so notifications with another context are
    // passed on.
    if (context != &observationContext) {
        TQObject::observeValueForKeyPath_ofObject_change_context(keyPath, object, change, context);
        return;
    }
    auto entry = _cachedValueBySourceObject.find(id(object));
    if (entry == _cachedValueBySourceObject.end())
        return;
    id newValue = orNil(change->objectForKey(NSKeyValueChangeNewKey));
    id oldValue = entry->second;
    // The pointer comparison also covers two missing values; isEqual is asked only when both
    // exist.
    if (newValue == oldValue || (newValue && oldValue && newValue->isEqual(oldValue)))
        return;
    // The map is updated first, so a later removal gives back the new value. The new value is then
    // added before the old one goes: moving from 3 to 5 while another object holds 5 raises 5 from
    // 1 to 2 silently, and only 3 vanishes.
    entry->second = newValue;
    if (newValue)
        TQMAddCountedValues(this, _cachedValues, {newValue});
    if (oldValue)
        TQMRemoveCountedValues(this, _cachedValues, {oldValue});
}

void TQMLiveKeyValueSet::invalidate() {
    // Taking the binding out of the field first means a repeated call finds null. Ending it before
    // the loop also keeps the source from changing the followed objects meanwhile.
    if (Ref<TQSetBinding> binding = std::exchange(_sourceBinding, nullptr))
        binding->invalidate();
    if (_needsObservations && _sourceObjects) {
        for (const id& object : *_sourceObjects)
            object->removeObserver_forKeyPath_context(this, _keyPath, &observationContext);
    }
    // The observers above needed the key path and the objects, so the fields are cleared only now.
    // Later add and remove calls then stop at their null checks.
    _cachedValues = nullptr;
    _sourceObjects = nullptr;
    _cachedValueBySourceObject.clear();
    _keyPath = nullptr;
}
