/*
 * Gives the file a second name with a hard link and then drops the first name, trying numbered
 * names until one is free.
 */
#include "platform/Foundation/FileMoveAside.h"

#include <unistd.h>

#include <cerrno>

Ref<NSString> moveFileAside(const std::string& path) {
    for (int attempt = 1; attempt < 1000; ++attempt) {
        std::string aside = path + ".corrupt" + (attempt > 1 ? "-" + std::to_string(attempt) : std::string());
        if (::link(path.c_str(), aside.c_str()) == 0) {
            ::unlink(path.c_str());
            return NSString::stringWithUTF8String(aside);
        }
        // Only a taken name leads to another try.
        if (errno != EEXIST)
            break;
    }
    return nullptr;
}
