/*
 * Keeps a counted set of expression results for a followed set of objects. The binding delivers
 * the source's objects as one whole set, which is split into a removal and an addition. Each of
 * these evaluates the expression for the objects concerned and hands the values to a helper
 * together with the change of membership. Both sets exist from initialization until invalidation,
 * and the methods that change membership do nothing outside that time.
 */
#include "model/TQMLiveExpressionSet.h"

#include <vector>

#include "model/TQMCountedValues.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/KeyValueCoding.h"
#include "platform/Foundation/NSNull.h"

VORN_DEFINE_CLASS(TQMLiveExpressionSet, TQObject)
VORN_PROPERTIES(TQMLiveExpressionSet, VORN_READONLY_PROPERTY(values, &TQMLiveExpressionSet::values),
                VORN_PROPERTY(sourceObjects, &TQMLiveExpressionSet::sourceObjects,
                              &TQMLiveExpressionSet::setSourceObjects))

TQMLiveExpressionSet::~TQMLiveExpressionSet() { invalidate(); }

Ref<TQMLiveExpressionSet> TQMLiveExpressionSet::initWithSourceObject_key_expression(NSObject* sourceObject,
                                                                                   NSString* key,
                                                                                   NSExpression* expression) {
    _expression = cast<NSExpression>(expression->copy());
    // Both sets must exist before the binding passes on its current value, because
    // setSourceObjects returns early without them.
    _sourceObjects = NSMutableSet::set();
    _cachedValues = NSCountedSet::set();
    _sourceBinding = make<TQSetBinding>(sourceObject, key, this, NS("sourceObjects"));
    _sourceBinding->propagateCurrentValue();
    return this;
}

id TQMLiveExpressionSet::valueOf(NSObject* object) {
    id value = _expression->expressionValueWithObject_context(object, nullptr);
    // A collection cannot hold null, so NSNull takes its place.
    return value ? value : id(NSNull::null());
}

Ref<NSSet> TQMLiveExpressionSet::sourceObjects() const { return NSSet::setWithSet(_sourceObjects); }

void TQMLiveExpressionSet::setSourceObjects(NSSet* objects) {
    if (!_sourceObjects)
        return;
    // With a and b followed, a new set of b and c removes a, then adds c, as b is passed over. A
    // null set removes everything.
    Ref<NSMutableSet> removed = NSMutableSet::setWithSet(_sourceObjects);
    if (objects)
        removed->minusSet(objects);
    removeSourceObjects(removed);
    addSourceObjects(objects);
}

void TQMLiveExpressionSet::addSourceObjects(NSSet* added) {
    if (!_sourceObjects || !added)
        return;
    Ref<NSMutableSet> objects = NSMutableSet::setWithSet(added);
    objects->minusSet(_sourceObjects);
    if (!objects->count())
        return;
    // A list, not a set: two objects that both give 5 must count 5 twice, so that it stays when
    // one of them leaves.
    std::vector<id> collected;
    for (const id& object : *objects)
        collected.push_back(valueOf(object));
    TQMAddCountedValues(this, _cachedValues, collected, [&] { _sourceObjects->unionSet(objects); });
}

void TQMLiveExpressionSet::removeSourceObjects(NSSet* removed) {
    if (!_sourceObjects || !removed)
        return;
    // Works on a copy, since intersectSet would otherwise change the caller's set.
    Ref<NSMutableSet> leaving = NSMutableSet::setWithSet(removed);
    leaving->intersectSet(_sourceObjects);
    if (!leaving->count())
        return;
    std::vector<id> collected;
    for (const id& object : *leaving)
        collected.push_back(valueOf(object));
    TQMRemoveCountedValues(this, _cachedValues, collected, [&] { _sourceObjects->minusSet(leaving); });
}

void TQMLiveExpressionSet::addSourceObjectsObject(NSObject* object) {
    if (object)
        addSourceObjects(NSSet::setWithObject(object));
}

void TQMLiveExpressionSet::removeSourceObjectsObject(NSObject* object) {
    if (object)
        removeSourceObjects(NSSet::setWithObject(object));
}

void TQMLiveExpressionSet::invalidate() {
    // The member is cleared before the binding is ended, so a repeated call, such as the
    // destructor's, finds no binding to end again.
    if (Ref<TQSetBinding> binding = std::exchange(_sourceBinding, nullptr))
        binding->invalidate();
    _cachedValues = nullptr;
    _sourceObjects = nullptr;
}
