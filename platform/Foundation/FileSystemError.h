#pragma once
// The errors of the file-system stand-ins: NSCocoaErrorDomain with the code for the kind of
// failure (no such file, no permission, anything else; read and write codes apart) and the
// POSIX error underneath.
#include "platform/Foundation/NSError.h"

class NSString;

Ref<NSError> NSFileSystemError(int errorNumber, NSString* path, bool writing);
Ref<NSError> NSFileSystemErrorWithCode(NSInteger code, int errorNumber, NSString* path);
// The code the platform gives that failure regardless of the path.
NSInteger NSFileSystemErrorCode(int errorNumber, bool writing);
