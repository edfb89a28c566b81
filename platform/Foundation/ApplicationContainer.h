#pragma once
// The application's container: the one folder that holds its documents, preferences, caches and
// temporary files, as the tablet gave each application a folder of its own. It is $VORNIX_HOME
// when that is set, else $XDG_DATA_HOME/vornix (an absolute XDG_DATA_HOME only), else
// ~/.local/share/vornix. Keeping the temporary folder inside it keeps temporary files on the
// file system of the documents, so a finished file moves into place by one rename.
#include "platform/Foundation/NSError.h"
#include "platform/Foundation/NSString.h"

enum class ApplicationContainerFolder {
    Root,         // the container itself
    Documents,    // "Documents"
    Preferences,  // "Library/Preferences"
    Caches,       // "Library/Caches"
    Temporary,    // "tmp", entered by the user alone
};

// The folder's path; nothing is made. The environment is read on every call, so a test can move
// the container by setting VORNIX_HOME.
Ref<NSString> ApplicationContainerPath(ApplicationContainerFolder folder = ApplicationContainerFolder::Root);

// The folder's path, making it and the missing folders above it with mode 0700. The temporary
// folder must moreover be a directory of the user's own (not a symbolic link) that no one else
// may enter: a wider mode is narrowed to 0700 and a folder of another user is refused. Failures
// are errors of NSPOSIXErrorDomain with the path under NSFilePathErrorKey.
[[nodiscard]] Ref<NSString> ApplicationContainerDirectory(ApplicationContainerFolder folder, Ref<NSError>* outError);

// The private temporary folder (ApplicationContainerDirectory of Temporary), or null when it
// cannot be made. Temporary files never go to the shared /tmp, where others can foresee and
// take their names.
Ref<NSString> NSTemporaryDirectory();
