#pragma once
// Reads a property-list file in any of the platform's forms.
#include "platform/Foundation/NSError.h"

// The property list in the file at the path, or null with the error: the stream's error when
// the file cannot be opened or read, the reader's error when it holds no property list, and
// NSCocoaErrorDomain code 256 with NSFilePathErrorKey when no stream can be made for the path.
// The options go to the property-list reader.
id TQCreatePropertyListFromFile(NSString* path, NSUInteger options, Ref<NSError>* outError);
