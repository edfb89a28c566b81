#pragma once
// The application's container: one folder that holds its documents, preferences, caches and
// private temporary files. It is $VORNIX_HOME when set, else $XDG_DATA_HOME/vornix, else
// ~/.local/share/vornix. Each folder is made on demand, with mode 0700 for what is made here;
// the temporary folder is always kept private to the user.
#include "platform/Foundation/NSError.h"

struct ApplicationContainer {
    // Null with a POSIX error (its path under NSFilePathErrorKey) when the folder cannot be made.
    static Ref<NSString> containerPath(Ref<NSError>* outError);
    static Ref<NSString> preferencesPath(Ref<NSError>* outError);
    static Ref<NSString> cachesPath(Ref<NSError>* outError);
    static Ref<NSString> temporaryPath(Ref<NSError>* outError);
};
