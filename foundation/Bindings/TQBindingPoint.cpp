/*
 * Makes one end of a binding from an object and a copied key path, and defines equality and hash
 * to agree.
 */
#include "foundation/Bindings/TQBindingPoint.h"

#include "platform/Foundation/Class.h"

VORN_DEFINE_CLASS(TQBindingPoint, TQObject)

TQBindingPoint::TQBindingPoint(NSObject* object, NSString* keyPath)
    : _object(object), _keyPath(keyPath ? cast<NSString>(keyPath->copy()) : nullptr) {}

bool TQBindingPoint::isEqual(NSObject* other) {
    auto* point = cast<TQBindingPoint>(other);
    // Objects match by address, key paths by content; two null key paths match through the pointer
    // test.
    return point && point->_object == _object &&
           (point->_keyPath == _keyPath || (_keyPath && _keyPath->isEqual(point->_keyPath)));
}

NSUInteger TQBindingPoint::hash() {
    return (_object ? _object->hash() : 0) ^ (_keyPath ? _keyPath->hash() : 0);
}
