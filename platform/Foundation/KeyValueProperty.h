#pragma once
// One entry of a class's key-value coding table: a property name with the functions that read
// and set it on an object of the class. Tables are filled at load time by VORN_PROPERTIES
// (KeyValueCoding.h) and only read afterwards.
#include <string>

#include "platform/Foundation/Ref.h"

class NSObject;
class NSString;

struct KeyValueProperty {
    using Getter = Ref<NSObject> (*)(NSObject* object);
    // The key is passed on so that a scalar setter can report a null value for it.
    using Setter = void (*)(NSObject* object, NSObject* value, NSString* key);

    std::u16string name;
    Getter get = nullptr;
    // Null for a read-only property.
    Setter set = nullptr;
};
