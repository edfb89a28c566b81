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

// The last component; "/" for the root, "" for an empty path.
Ref<NSString> lastPathComponent(NSString* path);
// The text after the last "." of the last component; "" when there is none, and for a name
// whose only dot leads it (".profile").
Ref<NSString> pathExtension(NSString* path);
Ref<NSString> stringByDeletingPathExtension(NSString* path);
// "~" and "~/..." become the user's home folder, "~name/..." that user's; any other path, and
// a user that does not exist, stay as they are.
Ref<NSString> stringByExpandingTildeInPath(NSString* path);
// Tilde expanded, "." components and empty components dropped, and ".." taken back over the
// component before it in an absolute path; symbolic links are not followed.
Ref<NSString> stringByStandardizingPath(NSString* path);
// The real path of an existing item, with every symbolic link resolved; otherwise the
// standardized path.
Ref<NSString> stringByResolvingSymlinksInPath(NSString* path);
