#include "platform/Foundation/NSSortDescriptor.h"

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSArray.h"

VORN_DEFINE_CLASS(NSSortDescriptor, NSObject)

NSSortDescriptor::NSSortDescriptor(NSString* key, bool ascending, SEL selector)
    : _key(key ? cast<NSString>(key->copy()) : nullptr), _ascending(ascending), _selector(selector) {}

Ref<NSSortDescriptor> NSSortDescriptor::sortDescriptorWithKey_ascending(NSString* key, bool ascending) {
    return make<NSSortDescriptor>(key, ascending);
}

Ref<NSSortDescriptor> NSSortDescriptor::sortDescriptorWithKey_ascending_selector(NSString* key, bool ascending,
                                                                                 SEL selector) {
    return make<NSSortDescriptor>(key, ascending, selector);
}

Ref<NSSortDescriptor> NSSortDescriptor::reversedSortDescriptor() const {
    return make<NSSortDescriptor>(_key, !_ascending, _selector);
}

NSComparisonResult NSSortDescriptor::compareObject_toObject(NSObject* first, NSObject* second) const {
    id firstValue = _key && first ? first->valueForKeyPath(_key) : id(first);
    id secondValue = _key && second ? second->valueForKeyPath(_key) : id(second);
    // A missing value sorts before every value, and two missing values are equal: the comparison
    // selector is never sent with nothing to compare against.
    NSComparisonResult result = NSOrderedSame;
    if (!firstValue || !secondValue)
        result = !firstValue && !secondValue ? NSOrderedSame : !firstValue ? NSOrderedAscending : NSOrderedDescending;
    else
        result = sendMessage<NSComparisonResult>(firstValue, _selector, secondValue);
    return _ascending ? result : static_cast<NSComparisonResult>(-result);
}

Ref<NSString> NSSortDescriptor::description() {
    return NSString::stringWithFormat(NS("(%@, %s, %s)"), _key, _ascending ? "ascending" : "descending", _selector);
}

bool NSSortDescriptor::isEqual(NSObject* other) {
    auto* descriptor = cast<NSSortDescriptor>(other);
    return descriptor && descriptor->_ascending == _ascending && descriptor->_selector == _selector &&
           (descriptor->_key == _key || (_key && _key->isEqual(descriptor->_key)));
}

NSUInteger NSSortDescriptor::hash() { return _key ? _key->hash() : 0; }

NSComparisonResult NSSortDescriptorsCompare(NSArray* sortDescriptors, NSObject* first, NSObject* second) {
    if (!sortDescriptors)
        return NSOrderedSame;
    for (const id& object : *sortDescriptors) {
        auto* descriptor = cast<NSSortDescriptor>(object);
        NSComparisonResult result = descriptor ? descriptor->compareObject_toObject(first, second) : NSOrderedSame;
        if (result != NSOrderedSame)
            return result;
    }
    return NSOrderedSame;
}
