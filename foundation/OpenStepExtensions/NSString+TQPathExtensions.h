#pragma once
// NSString(TQPathExtensions): paths for display, common roots, relative paths, and a trailing
// counter split off a name.
#include <cstdint>

#include "platform/Foundation/NSString.h"

struct NSString_TQPathExtensions {
    // The first character of the root folder's path.
    static unichar pathSeparator();
    // The leading components that the first path and the second (standardized) share; null when
    // they share none.
    [[nodiscard]] static Ref<NSString> commonRootPathOfFilename_andFilename(NSString* first, NSString* second);
};

// "notes.txt — /Users/a/docs": the last component, an em dash and the rest; the receiver when
// either part is empty.
Ref<NSString> prettyPathString(NSString* self);
// The path from the receiver, taken as a folder, to the argument ("/a/b/c" to "/a/d/e" gives
// "../../d/e"); the standardized argument when they share no root; null when the receiver climbs
// out of the shared part with "..".
Ref<NSString> relativePathToFilename(NSString* self, NSString* filename);
// "Copy 2" gives "Copy" and 2: a space and decimal digits at the end are split off. Otherwise
// the whole text and 0.
void splitName_andCounter(NSString* self, Ref<NSString>* name, NSInteger* counter);
