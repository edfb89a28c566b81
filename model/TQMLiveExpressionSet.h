#pragma once
// The values of an expression over a set of objects held elsewhere, counted: a set binding keeps
// the followed objects equal to the source's set, and each object's value is computed when it
// joins and again when it leaves. The objects are not observed, so values change only with the
// membership. A missing value counts as NSNull. "values" is observable and announced by hand as
// set mutations of the values that appear or vanish.
#include "foundation/Base/TQObject.h"
#include "foundation/Bindings/TQBinding.h"
#include "platform/Foundation/NSCountedSet.h"
#include "platform/Foundation/NSExpression.h"

class TQMLiveExpressionSet : public TQObject {
    VORN_DECLARE_CLASS(TQMLiveExpressionSet)
public:
    TQMLiveExpressionSet() = default;
    // Invalidates the set.
    ~TQMLiveExpressionSet() override;

    // Binds the object's set under the key and takes its current objects at once.
    Ref<TQMLiveExpressionSet> initWithSourceObject_key_expression(NSObject* sourceObject, NSString* key,
                                                                  NSExpression* expression);

    // The live counted set itself.
    NSCountedSet* values() const { return _cachedValues; }

    // A copy of the followed objects; the binding changes them through setSourceObjects.
    Ref<NSSet> sourceObjects() const;
    // Lets the objects that are gone go, then follows the new ones.
    void setSourceObjects(NSSet* objects);
    // Objects already followed, or not followed, are passed over.
    void addSourceObjects(NSSet* added);
    void removeSourceObjects(NSSet* removed);
    void addSourceObjectsObject(NSObject* object);
    void removeSourceObjectsObject(NSObject* object);

    // Drops the binding and forgets everything. Runs once.
    void invalidate();

private:
    id valueOf(NSObject* object);

    Ref<NSExpression> _expression;
    Ref<TQSetBinding> _sourceBinding;
    Ref<NSMutableSet> _sourceObjects;
    Ref<NSCountedSet> _cachedValues;
};
