#pragma once
// Hashing and equality of objects as keys of standard containers, as the platform's dictionaries
// compare their keys (hash and isEqual), with null as a key of its own.
#include <cstddef>

#include "platform/Foundation/NSObject.h"

struct TQMObjectKeyHash {
    size_t operator()(const id& object) const { return object ? object->hash() : 0; }
};

struct TQMObjectKeyEqual {
    bool operator()(const id& a, const id& b) const { return a == b || (a && b && a->isEqual(b)); }
};
