#pragma once
// A binding keeps a destination's key path equal to a source's, one way: it observes the source
// key path with key-value observing and writes each change into the destination. A binding
// observes from the moment it is made until it is disabled or invalidated; it does not write the
// destination before the first change, or before propagateCurrentValue.
//
// TQObjectBinding mirrors a single value, TQArrayBinding an ordered to-many value (insertions and
// removals at indexes), TQSetBinding an unordered to-many value (unions, removals and
// replacements). A change a binding's kind cannot mirror raises NSInvalidArgumentException.
//
// The source is held, the destination is not: its owner keeps it alive while the binding lives,
// and invalidates the binding (or drops it) before the source or destination goes away.
// Bindings belong to the thread that changes their source.
#include "foundation/Bindings/TQBindingPoint.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSKeyValueMutableCollections.h"
#include "platform/Foundation/NSKeyValueObserving.h"

class TQBinding;

// What a binding asks of its source; every operation is optional.
class TQBindingSource {
public:
    virtual ~TQBindingSource() = default;
    // Told before a binding of this source goes.
    virtual void bindingWillInvalidate(TQBinding*) {}
    virtual void reset() {}
    virtual Ref<NSString> humanReadableDescriptionForKeyPath(NSString*) { return nullptr; }
    virtual Ref<NSString> shortHumanReadableDescriptionForKeyPath(NSString*) { return nullptr; }
};

class TQBinding : public NSObject {
    VORN_DECLARE_CLASS(TQBinding)
public:
    // A TQObjectBinding; the subclasses are made directly.
    static Ref<TQBinding> initWithSourceObject_sourceKeyPath_destinationObject_destinationKeyPath(
        NSObject* sourceObject, NSString* sourceKeyPath, NSObject* destinationObject, NSString* destinationKeyPath);
    static Ref<TQBinding> initWithSourcePoint_destinationPoint(TQBindingPoint* sourcePoint,
                                                               TQBindingPoint* destinationPoint);
    ~TQBinding() override;

    // Stops observing, tells the source, and lets go of both ends; the binding is done.
    void invalidate();
    bool isEnabled() const { return _enabledCount > 0; }
    // Enables and disables nest: only the outermost pair starts and stops the observation.
    void enable();
    // Raises NSInternalInconsistencyException without an enable to answer.
    void disable();
    // Asks the source to reset.
    void reset();

    NSObject* sourceObject() const { return _sourceObject; }
    NSString* sourceKeyPath() const { return _sourceKeyPath; }
    NSObject* destinationObject() const { return _nonretained_destinationObject; }
    NSString* destinationKeyPath() const { return _destinationKeyPath; }
    Ref<TQBindingPoint> sourcePoint();
    Ref<TQBindingPoint> destinationPoint();

    id currentValue();
    // Sets the destination to the current value as it is, a null marker included.
    void propagateCurrentValue();

    Ref<NSString> humanReadableDescription();
    Ref<NSString> shortHumanReadableDescription();

    // Same source and source key path; destinations are not compared.
    bool isEqualConsideringSourceAndKeyPath(TQBinding* other);
    // Equality stays identity; the hash is the source key path's.
    NSUInteger hash() override;
    Ref<NSMutableDictionary> debugDictionary();

    void observeValueForKeyPath_ofObject_change_context(NSString* keyPath, NSObject* object, NSDictionary* change,
                                                        void* context) override;

protected:
    TQBinding(NSObject* sourceObject, NSString* sourceKeyPath, NSObject* destinationObject,
              NSString* destinationKeyPath, NSKeyValueObservingOptions options);

    // Mirrors one change of the source; the base class ends in KZRaiseAbstractImplementation.
    virtual void handleChange(NSDictionary* change);
    // Sets the destination's key path to the change's new value, a null marker becoming none.
    void setDestinationToNewValue(NSDictionary* change);
    [[noreturn]] static void raiseUnhandled(NSDictionary* change);

private:
    void registerObservation();
    void deregisterObservation();

    uint32_t _enabledCount = 0;
    bool _registered = false;
    id _sourceObject;
    Ref<NSString> _sourceKeyPath;
    NSObject* _nonretained_destinationObject;
    Ref<NSString> _destinationKeyPath;
    const NSKeyValueObservingOptions _options;
};

class TQObjectBinding : public TQBinding {
    VORN_DECLARE_CLASS(TQObjectBinding)
public:
    TQObjectBinding(NSObject* sourceObject, NSString* sourceKeyPath, NSObject* destinationObject,
                    NSString* destinationKeyPath);

protected:
    void handleChange(NSDictionary* change) override;
};

class TQArrayBinding : public TQBinding {
    VORN_DECLARE_CLASS(TQArrayBinding)
public:
    TQArrayBinding(NSObject* sourceObject, NSString* sourceKeyPath, NSObject* destinationObject,
                   NSString* destinationKeyPath);
    // The source's mutable array proxy at the source key path.
    Ref<NSKeyValueMutableArray> mutableValue();

protected:
    void handleChange(NSDictionary* change) override;
};

class TQSetBinding : public TQBinding {
    VORN_DECLARE_CLASS(TQSetBinding)
public:
    TQSetBinding(NSObject* sourceObject, NSString* sourceKeyPath, NSObject* destinationObject,
                 NSString* destinationKeyPath);
    // The source's mutable set proxy at the source key path.
    Ref<NSKeyValueMutableSet> mutableValue();

protected:
    void handleChange(NSDictionary* change) override;
};
