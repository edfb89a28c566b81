#pragma once
// The description scheme every object answers: a debug dictionary and a short description.
// Objects of the base library (KZObject) refine both; other objects answer the defaults.
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSString.h"

// {"__self__": shortDescription} unless the object refines it.
Ref<NSMutableDictionary> debugDictionary(NSObject* self);
// The object's description unless the object refines it.
Ref<NSString> shortDescription(NSObject* self);
// "<ClassName:0x...>", or null for null.
Ref<NSString> KZClassAndPointerDescription(NSObject* object);
