#pragma once
// NSObject(ZWRankExtensions): whether an object takes part in repairing the rank order of an
// array under a key. Every object does unless its class registers its own "canByRankedByKey:"
// operation (taking the key, answering a bool) in its method table.
#include "platform/Foundation/NSString.h"

bool canByRankedByKey(NSObject* self, NSString* key);
