#pragma once
// Flushing a written file, or a folder after a rename in it, before a save reports success.
#include <string>

#include "platform/Foundation/NSError.h"

// Flushes the file or folder opened with the flags (O_RDONLY, with O_DIRECTORY for a folder); a
// failure to open or flush fills a POSIX error naming the path.
[[nodiscard]] bool XMLSyncPathToDisk(const std::string& path, int flags, Ref<NSError>* outError);
