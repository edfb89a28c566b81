#pragma once
// NSFileWrapper(WJExtensions): a file wrapper made in one step, and a child that takes the place
// of another of its name without losing it.
#include "platform/Foundation/NSFileWrapper.h"

struct NSFileWrapper_WJExtensions {
    // A regular file of the data whose file name and preferred file name are both the name.
    static Ref<NSFileWrapper> fileWrapperWithFilename_contents(NSString* filename, NSData* contents);
};

// Adds the wrapper to a directory under its preferred name; a child already there under that
// name stays in the directory under a new name of its own.
void addFileWrapperMovingAsidePreviousWrapper(NSFileWrapper* self, NSFileWrapper* wrapper);

// Whether the item at the URL holds what the wrapper holds: the same bytes for a regular file,
// the same destination for a link, the same members, each matching, for a folder.
bool matchesContentsOfURL(NSFileWrapper* self, NSURL* url);
