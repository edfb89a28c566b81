#pragma once
// The distinct values of one key path over a set of objects held elsewhere. A set binding keeps
// the followed objects ("sourceObjects") equal to the source's set; each followed object is
// observed, so that a change of its value moves the values too. A value read from several
// objects counts once per object and leaves only with its last one; missing values are not
// counted. "values" is observable: changes are announced by hand as set mutations of the values
// that appear or vanish.
//
// The date controllers follow the dates of their tasks this way. Used by the thread that changes
// the source.
#include <unordered_map>

#include "foundation/Base/TQObject.h"
#include "foundation/Bindings/TQBinding.h"
#include "model/TQMObjectKey.h"
#include "platform/Foundation/NSCountedSet.h"

class TQMLiveKeyValueSet : public TQObject {
    VORN_DECLARE_CLASS(TQMLiveKeyValueSet)
public:
    TQMLiveKeyValueSet() = default;
    // Invalidates the set.
    ~TQMLiveKeyValueSet() override;

    // Binds the source point (an object and the key path of a set on it) and takes its current
    // objects at once, so the values are filled on return. The key path "modelObject" names the
    // objects themselves, which are then not observed.
    Ref<TQMLiveKeyValueSet> initWithSourceBindingPoint_keyPath(TQBindingPoint* sourcePoint, NSString* keyPath);

    // A snapshot of the distinct values.
    Ref<NSSet> values() const;

    // A copy of the followed objects; the binding changes them through setSourceObjects.
    Ref<NSSet> sourceObjects() const;
    // Follows the new objects, then lets the objects that are gone go.
    void setSourceObjects(NSSet* objects);
    // Objects already followed, or not followed, are passed over.
    void addSourceObjects(NSSet* added);
    void removeSourceObjects(NSSet* removed);
    void addSourceObjectsObject(NSObject* object);
    void removeSourceObjectsObject(NSObject* object);

    void observeValueForKeyPath_ofObject_change_context(NSString* keyPath, NSObject* object, NSDictionary* change,
                                                        void* context) override;

    // Drops the binding, stops observing every followed object and forgets everything. Runs once.
    void invalidate();

private:
    using ValueMap = std::unordered_map<id, id, TQMObjectKeyHash, TQMObjectKeyEqual>;

    Ref<NSString> _keyPath;
    bool _needsObservations = false;
    Ref<TQSetBinding> _sourceBinding;
    Ref<NSMutableSet> _sourceObjects;
    ValueMap _cachedValueBySourceObject;
    Ref<NSCountedSet> _cachedValues;
};
