/*
 * Mirrors changes at one object's key path into another object's key path through key-value
 * observing. A binding observes from construction on; each notice with its own context goes to
 * handleChange, where the object, array and set kinds write the whole new value or, for
 * collections, apply just the inserted and removed members. Observation follows a count of enable
 * and disable calls, and invalidate ends it for good by dropping both ends.
 */
#include "foundation/Bindings/TQBinding.h"

#include "foundation/Base/KZProgrammerErrors.h"
#include "foundation/Base/NSObject+KZDebuggingExtensions.h"
#include "foundation/Base/TQNull.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSIndexSet.h"
#include "platform/Foundation/NSNumber.h"

VORN_DEFINE_CLASS(TQBinding, NSObject)
VORN_DEFINE_CLASS(TQObjectBinding, TQBinding)
VORN_DEFINE_CLASS(TQArrayBinding, TQBinding)
VORN_DEFINE_CLASS(TQSetBinding, TQBinding)

namespace {

// Tells the bindings' own notices from any other the binding may receive.
int bindingContext;

// Copying keeps later edits of a mutable string from altering the path, which must be the same
// when the observer is added and removed.
Ref<NSString> copied(NSString* string) { return string ? cast<NSString>(string->copy()) : nullptr; }

// A missing kind gives 0, which is none of the change kinds (they start at 1), so the handlers end
// in raiseUnhandled.
NSKeyValueChange kindOf(NSDictionary* change) {
    auto* kind = cast<NSNumber>(change->objectForKey(NSKeyValueChangeKindKey));
    return static_cast<NSKeyValueChange>(kind ? kind->unsignedIntValue() : 0);
}

}  // namespace

// Observation begins before the derived part exists. The options must therefore not request an
// initial notice: it would reach the base handleChange, which raises.
TQBinding::TQBinding(NSObject* sourceObject, NSString* sourceKeyPath, NSObject* destinationObject,
                     NSString* destinationKeyPath, NSKeyValueObservingOptions options)
    : _sourceObject(sourceObject),
      _sourceKeyPath(copied(sourceKeyPath)),
      _nonretained_destinationObject(destinationObject),
      _destinationKeyPath(copied(destinationKeyPath)),
      _options(options) {
    enable();
}

// Unless invalidate ran earlier, the source is notified here with a binding whose derived part is
// already destroyed.
TQBinding::~TQBinding() { invalidate(); }

Ref<TQBinding> TQBinding::initWithSourceObject_sourceKeyPath_destinationObject_destinationKeyPath(
    NSObject* sourceObject, NSString* sourceKeyPath, NSObject* destinationObject, NSString* destinationKeyPath) {
    return make<TQObjectBinding>(sourceObject, sourceKeyPath, destinationObject, destinationKeyPath);
}

Ref<TQBinding> TQBinding::initWithSourcePoint_destinationPoint(TQBindingPoint* sourcePoint,
                                                               TQBindingPoint* destinationPoint) {
    return initWithSourceObject_sourceKeyPath_destinationObject_destinationKeyPath(
        sourcePoint->object(), sourcePoint->keyPath(), destinationPoint->object(), destinationPoint->keyPath());
}

void TQBinding::registerObservation() {
    if (_registered || !_sourceObject)
        return;
    _sourceObject->addObserver_forKeyPath_options_context(this, _sourceKeyPath, _options, &bindingContext);
    _registered = true;
}

void TQBinding::deregisterObservation() {
    if (!_registered)
        return;
    _sourceObject->removeObserver_forKeyPath_context(this, _sourceKeyPath, &bindingContext);
    _registered = false;
}

// The order matters: the observer is removed while the source and path are still known, the source
// is notified while both ends can still be read, and only then are they cleared. With no source
// left, a later enable registers nothing and a second call notifies nobody.
void TQBinding::invalidate() {
    deregisterObservation();
    if (auto* source = dynamic_cast<TQBindingSource*>(_sourceObject.get()))
        source->bindingWillInvalidate(this);
    _sourceObject = nullptr;
    _sourceKeyPath = nullptr;
    _nonretained_destinationObject = nullptr;
    _destinationKeyPath = nullptr;
}

// Calls nest. A new binding has count 1; one disable takes it to 0 and stops observation, and the
// next enable resumes it. Changes made in between are not replayed, so propagateCurrentValue is
// needed to catch up.
void TQBinding::enable() {
    if (_enabledCount++ == 0)
        registerObservation();
}

void TQBinding::disable() {
    if (_enabledCount == 0)
        NSException::raise(NSInternalInconsistencyException, NS("a binding was disabled more often than enabled"));
    if (--_enabledCount == 0)
        deregisterObservation();
}

void TQBinding::reset() {
    if (auto* source = dynamic_cast<TQBindingSource*>(_sourceObject.get()))
        source->reset();
}

Ref<TQBindingPoint> TQBinding::sourcePoint() { return make<TQBindingPoint>(_sourceObject, _sourceKeyPath); }

Ref<TQBindingPoint> TQBinding::destinationPoint() {
    return make<TQBindingPoint>(_nonretained_destinationObject, _destinationKeyPath);
}

id TQBinding::currentValue() { return _sourceObject ? _sourceObject->valueForKeyPath(_sourceKeyPath) : nullptr; }

void TQBinding::propagateCurrentValue() {
    if (_nonretained_destinationObject)
        _nonretained_destinationObject->setValue_forKeyPath(currentValue(), _destinationKeyPath);
}

Ref<NSString> TQBinding::humanReadableDescription() {
    auto* source = dynamic_cast<TQBindingSource*>(_sourceObject.get());
    return source ? source->humanReadableDescriptionForKeyPath(_sourceKeyPath) : nullptr;
}

Ref<NSString> TQBinding::shortHumanReadableDescription() {
    auto* source = dynamic_cast<TQBindingSource*>(_sourceObject.get());
    return source ? source->shortHumanReadableDescriptionForKeyPath(_sourceKeyPath) : nullptr;
}

// Destinations are ignored. An invalidated binding equals nothing, not even itself, since its
// source is gone.
bool TQBinding::isEqualConsideringSourceAndKeyPath(TQBinding* other) {
    return other && _sourceObject && _sourceObject->isEqual(other->_sourceObject) && _sourceKeyPath &&
           _sourceKeyPath->isEqual(other->_sourceKeyPath);
}

// Agrees with the comparison above, as equal source paths hash alike. Invalidation changes the
// result to 0.
NSUInteger TQBinding::hash() { return _sourceKeyPath ? _sourceKeyPath->hash() : 0; }

Ref<NSMutableDictionary> TQBinding::debugDictionary() {
    // The :: is needed because this member hides the free function. A binding is no KZObject, so
    // that function returns its default dictionary and does not call back here.
    Ref<NSMutableDictionary> dictionary = ::debugDictionary(this);
    dictionary->setValue_forKey(_sourceObject, NS("sourceObject"));
    dictionary->setValue_forKey(_sourceKeyPath, NS("sourceKeyPath"));
    dictionary->setValue_forKey(_nonretained_destinationObject, NS("destinationObject"));
    dictionary->setValue_forKey(_destinationKeyPath, NS("destinationKeyPath"));
    return dictionary;
}

void TQBinding::observeValueForKeyPath_ofObject_change_context(NSString* keyPath, NSObject* object,
                                                               NSDictionary* change, void* context) {
    if (context != &bindingContext) {
        NSObject::observeValueForKeyPath_ofObject_change_context(keyPath, object, change, context);
        return;
    }
    // A destination that drops the binding while it is being updated must not free it here.
    Ref<TQBinding> keptAlive(this);
    handleChange(change);
}

void TQBinding::handleChange(NSDictionary*) { KZRaiseAbstract(this, "observeValueForKeyPath:ofObject:change:context:"); }

void TQBinding::setDestinationToNewValue(NSDictionary* change) {
    // Key-value observing reports a null value as NSNull, because a dictionary cannot hold null;
    // the destination gets a real null again.
    NSObject* value = change->objectForKey(NSKeyValueChangeNewKey);
    _nonretained_destinationObject->setValue_forKeyPath(isNull(value) ? nullptr : value, _destinationKeyPath);
}

void TQBinding::raiseUnhandled(NSDictionary* change) {
    NSException::raise_format(NSInvalidArgumentException, NS("Don't know how to handle change %@"), change);
}

TQObjectBinding::TQObjectBinding(NSObject* sourceObject, NSString* sourceKeyPath, NSObject* destinationObject,
                                 NSString* destinationKeyPath)
    : TQBinding(sourceObject, sourceKeyPath, destinationObject, destinationKeyPath, NSKeyValueObservingOptionNew) {}

void TQObjectBinding::handleChange(NSDictionary* change) {
    if (kindOf(change) != NSKeyValueChangeSetting)
        raiseUnhandled(change);
    setDestinationToNewValue(change);
}

TQArrayBinding::TQArrayBinding(NSObject* sourceObject, NSString* sourceKeyPath, NSObject* destinationObject,
                               NSString* destinationKeyPath)
    : TQBinding(sourceObject, sourceKeyPath, destinationObject, destinationKeyPath, NSKeyValueObservingOptionNew) {}

// The proxy edits the source, whose notice then makes handleChange repeat the edit on the
// destination.
Ref<NSKeyValueMutableArray> TQArrayBinding::mutableValue() {
    return mutableArrayValueForKeyPath(sourceObject(), sourceKeyPath());
}

void TQArrayBinding::handleChange(NSDictionary* change) {
    // The indexes are positions in the source and are applied unchanged, so both arrays must match
    // before the change. Inserting X at 1 into [A, B] gives [A, X, B] on both sides only if the
    // destination also held [A, B].
    auto* indexes = cast<NSIndexSet>(change->objectForKey(NSKeyValueChangeIndexesKey));
    switch (kindOf(change)) {
    case NSKeyValueChangeSetting:
        setDestinationToNewValue(change);
        return;
    case NSKeyValueChangeInsertion:
    case NSKeyValueChangeRemoval:
        break;
    // A replacement of elements ends here too.
    default:
        raiseUnhandled(change);
    }
    Ref<NSKeyValueMutableArray> destination = mutableArrayValueForKeyPath(destinationObject(), destinationKeyPath());
    if (!destination)
        return;
    if (kindOf(change) == NSKeyValueChangeInsertion)
        destination->insertObjects_atIndexes(cast<NSArray>(change->objectForKey(NSKeyValueChangeNewKey)), indexes);
    else
        destination->removeObjectsAtIndexes(indexes);
}

// Set members have no index, so a removal can be repeated only by knowing the objects themselves;
// hence the old values are requested as well.
TQSetBinding::TQSetBinding(NSObject* sourceObject, NSString* sourceKeyPath, NSObject* destinationObject,
                           NSString* destinationKeyPath)
    : TQBinding(sourceObject, sourceKeyPath, destinationObject, destinationKeyPath,
                NSKeyValueObservingOptionNew | NSKeyValueObservingOptionOld) {}

Ref<NSKeyValueMutableSet> TQSetBinding::mutableValue() {
    return mutableSetValueForKeyPath(sourceObject(), sourceKeyPath());
}

void TQSetBinding::handleChange(NSDictionary* change) {
    auto* added = cast<NSSet>(change->objectForKey(NSKeyValueChangeNewKey));
    auto* removed = cast<NSSet>(change->objectForKey(NSKeyValueChangeOldKey));
    NSKeyValueChange kind = kindOf(change);
    if (kind == NSKeyValueChangeSetting) {
        setDestinationToNewValue(change);
        return;
    }
    if (kind != NSKeyValueChangeInsertion && kind != NSKeyValueChangeRemoval && kind != NSKeyValueChangeReplacement)
        raiseUnhandled(change);
    Ref<NSKeyValueMutableSet> destination = mutableSetValueForKeyPath(destinationObject(), destinationKeyPath());
    if (!destination)
        return;
    // Removal comes first so that a member in both sets survives. With old {a, b} and new {b, c},
    // a destination {a, b, d} becomes {d}, then {b, c, d}; the reverse order would lose b.
    if (kind != NSKeyValueChangeInsertion && removed && removed->count())
        destination->minusSet(removed);
    if (kind != NSKeyValueChangeRemoval && added && added->count())
        destination->unionSet(added);
}
