#pragma once
// NSFileManager(Extensions): marking a file that backups should leave out, as a file that is
// made again when missing (an identifier of this machine, a cache) should be.
#include "platform/Foundation/NSFileManager.h"

// Sets the common extended attribute "user.xdg.robots.backup" to "false", which backup tools
// read as "leave this out". A file system without user extended attributes answers an error of
// NSPOSIXErrorDomain (ENOTSUP); the file itself is untouched.
[[nodiscard]] bool addExcludedFromBackupAttributeToItemAtPath_error(NSFileManager* self, NSString* path,
                                                                    Ref<NSError>* outError);
