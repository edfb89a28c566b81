#pragma once
// Keeping a file that cannot be read out of the way, for someone to look at, so that a fresh one
// can take its place.
#include <string>

#include "platform/Foundation/NSString.h"

// Moves the file to the first free name "<path>.corrupt", "<path>.corrupt-2", ...; the new
// name, or null when the file could not be moved. The name is taken with link, which never
// replaces an existing file.
Ref<NSString> moveFileAside(const std::string& path);
