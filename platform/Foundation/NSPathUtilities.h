#pragma once
// Paths as strings: splitting into components and joining them. A leading "/" is a component
// of its own, so "/tmp/a" has the components "/", "tmp" and "a"; empty components from doubled
// or trailing slashes are dropped.
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSString.h"

Ref<NSArray> pathComponents(NSString* path);
Ref<NSString> NSString_pathWithComponents(NSArray* components);
Ref<NSString> stringByAppendingPathComponent(NSString* path, NSString* component);
// "/tmp/a" gives "/tmp", "/a" gives "/", "a" gives "".
Ref<NSString> stringByDeletingLastPathComponent(NSString* path);
bool isAbsolutePath(NSString* path);
