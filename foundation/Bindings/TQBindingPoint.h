#pragma once
// One end of a binding: an object and a key path. Equal when they hold the same object and
// equal key paths.
#include "foundation/Base/TQObject.h"

class TQBindingPoint : public TQObject {
    VORN_DECLARE_CLASS(TQBindingPoint)
public:
    TQBindingPoint(NSObject* object, NSString* keyPath);

    NSObject* object() const { return _object; }
    NSString* keyPath() const { return _keyPath; }

    bool isEqual(NSObject* other) override;
    NSUInteger hash() override;

private:
    id _object;
    Ref<NSString> _keyPath;
};
