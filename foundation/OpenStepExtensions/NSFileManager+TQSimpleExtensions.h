#pragma once
// NSFileManager(TQSimpleExtensions): directory tests that may follow symbolic links, creation
// of the missing directories along a path with POSIX errors, and touching a file.
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSFileManager.h"

class NSURL;

// With traverseLink, the attributes of the item at the end of a chain of symbolic links (a
// relative target is taken from the link's folder); a chain longer than the system's limit
// on links fails with ELOOP.
[[nodiscard]]
Ref<NSDictionary> attributesOfItemAtPath_traverseLink_error(NSFileManager* self, NSString* path, bool traverseLink,
                                                            Ref<NSError>* outError);
bool directoryExistsAtPath_traverseLink(NSFileManager* self, NSString* path, bool traverseLink);
// A final symbolic link is not followed.
bool directoryExistsAtPath(NSFileManager* self, NSString* path);
// Creates the missing directories above the file (every component but the last).
[[nodiscard]] bool createPathToFile_attributes_error(NSFileManager* self, NSString* path, NSDictionary* attributes,
                                       Ref<NSError>* outError);
// Creates every missing directory along the components, outermost first, with the mode under
// NSFilePosixPermissions (0777 without it) and the other attributes set on each new directory.
// Errors are POSIX errors described "Could not create directory" with the full path under
// NSFilePathErrorKey; directories made before a failure stay.
[[nodiscard]]
bool createPathComponents_attributes_error(NSFileManager* self, NSArray* components, NSDictionary* attributes,
                                           Ref<NSError>* outError);
// Sets the item's modification date to now.
[[nodiscard]] bool touchItemAtURL_error(NSFileManager* self, NSURL* url, Ref<NSError>* outError);
