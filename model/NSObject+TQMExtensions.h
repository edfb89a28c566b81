#pragma once
// The operations the task model answers for any object, model object or not.
#include "platform/Foundation/NSError.h"

class Class;
class NSArray;
class NSObject;
class NSString;

// Whether the object manages the key as a property of the model: a model object answers for its
// entity's properties and the keys its class adds, any other persistent object for its entity's
// properties, everything else false. The move operations check with it that a rank can be set.
bool hasManagedProperty(NSObject* object, NSString* name);

// Runs the key's validation, which may replace the value, and sets the value when it passes;
// else answers false with the validation's error. Keys without a validation always pass.
[[nodiscard]] bool setValidatedValue_forKey_error(NSObject* self, NSObject* value, NSString* key,
                                                  Ref<NSError>* outError);

// The statuses an editor offers for objects of the class: "active", "inactive", "done",
// "dropped", unless a model class narrows them.
NSArray* allowedStatuses(Class* cls);
