#pragma once
// Key-value observing with explicit notices. An object announces each change of a key with
// willChangeValueForKey and didChangeValueForKey around it (or the set-mutation pair for a
// change of a set held under the key); the observers of every key path that starts with that
// key then get observeValueForKeyPath_ofObject_change_context with a change dictionary. Nothing
// is announced automatically: setters send the notices themselves.
//
// A key path of several keys ("project.name") is followed: a change of any object along it
// reaches the observer as a change of the whole path on the observed object. Old and new
// values are read by key-value coding; an absent value appears as NSNull. Notices nest, and a
// did-change notice answers the latest will-change notice of the same key.
//
// Observers are not held: an observer removes itself before it goes away, and so does the
// observation of a key path from an object that goes away.
#include "platform/Foundation/NSObject.h"
#include "platform/Foundation/NSString.h"

enum NSKeyValueObservingOptions : NSUInteger {
    NSKeyValueObservingOptionNew = 0x01,
    NSKeyValueObservingOptionOld = 0x02,
    // One notice at once, at registration, with the current value as new value when asked for.
    NSKeyValueObservingOptionInitial = 0x04,
    // A second notice before each change, marked with NSKeyValueChangeNotificationIsPriorKey.
    NSKeyValueObservingOptionPrior = 0x08,
};

inline NSKeyValueObservingOptions operator|(NSKeyValueObservingOptions a, NSKeyValueObservingOptions b) {
    return static_cast<NSKeyValueObservingOptions>(static_cast<NSUInteger>(a) | static_cast<NSUInteger>(b));
}

enum NSKeyValueChange : NSUInteger {
    NSKeyValueChangeSetting = 1,
    NSKeyValueChangeInsertion = 2,
    NSKeyValueChangeRemoval = 3,
    NSKeyValueChangeReplacement = 4,
};

enum NSKeyValueSetMutationKind : NSUInteger {
    NSKeyValueUnionSetMutation = 1,
    NSKeyValueMinusSetMutation = 2,
    NSKeyValueIntersectSetMutation = 3,
    NSKeyValueSetSetMutation = 4,
};

inline constexpr NSString* NSKeyValueChangeKindKey = NS("kind");
inline constexpr NSString* NSKeyValueChangeNewKey = NS("new");
inline constexpr NSString* NSKeyValueChangeOldKey = NS("old");
inline constexpr NSString* NSKeyValueChangeIndexesKey = NS("indexes");
inline constexpr NSString* NSKeyValueChangeNotificationIsPriorKey = NS("notificationIsPrior");

// For a class that keeps its observation information in a field of its own: frees what is
// left there when the object goes away while still observed.
void NSKeyValueObservingDiscardInfo(void* info);
