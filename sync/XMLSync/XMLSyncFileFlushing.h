#pragma once
// Flushing local files to disk before other state names them: a folder that goes live, pulled
// transactions before the client file registers their tails.
#include <string>

#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSError.h"
#include "platform/Foundation/NSURL.h"

// Flushes one file or folder opened with the flags (O_RDONLY, or with O_DIRECTORY); answers 0 or
// the errno of the failure.
int XMLSyncFsyncPath(const std::string& path, int flags);

// Every file directly in the local folder, then the folder itself.
[[nodiscard]] bool XMLSyncFlushLocalFolder(NSURL* folderURL, Ref<NSError>* outError);
// The files (local URLs), then the folder that holds them.
[[nodiscard]] bool XMLSyncFlushLocalFiles_inFolder(NSArray* fileURLs, NSURL* folderURL, Ref<NSError>* outError);
// The folder holding the local path, after a rename in it; failures are ignored.
void XMLSyncFlushParentFolderOfPath(NSString* path);
