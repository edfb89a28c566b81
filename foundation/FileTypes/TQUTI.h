#pragma once
// The uniform type identifier of a file. The types the application bundle declares (exported,
// then imported) come before the system's, and among the system's the core-services bundle's
// come before those of other bundles. Extensions are compared without regard to case, as the
// bundle's declared tags are. Safe on any thread.
#include <optional>

#include "platform/Foundation/NSError.h"
#include "platform/Foundation/NSURL.h"

// The type of the item at the file URL (a final symbolic link is not followed), or null with
// the file manager's error when its attributes cannot be read. Raises NSInvalidArgumentException
// for a URL that is not a file URL.
Ref<NSString> TQUTIForFileURL(NSURL* fileURL, Ref<NSError>* outError);
// The first known type of the extension that conforms to the directory type (true), to the data
// type (false) or to anything (no flag); null when there is none.
Ref<NSString> TQUTIForFileExtensionIsDirectory(NSString* extension, std::optional<bool> isDirectory);
