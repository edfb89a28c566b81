#include "platform/Foundation/ApplicationContainer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/Foundation/NSDictionary.h"

namespace {

std::string containerLocation() {
    if (const char* home = std::getenv("VORNIX_HOME"); home && *home)
        return home;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/')
        return std::string(data) + "/vornix";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/") + "/.local/share/vornix";
}

Ref<NSString> failure(Ref<NSError>* outError, int error, const std::string& path) {
    if (outError)
        *outError = NSError::errorWithDomain_code_userInfo(
            NSPOSIXErrorDomain, error,
            NSDictionary::dictionaryWithObject_forKey(NSString::stringWithUTF8String(path), NSFilePathErrorKey));
    return nullptr;
}

// Makes the folder and any missing parent with mode 0700; an existing folder is left as it is
// unless it must be private.
Ref<NSString> folder(const std::string& path, bool mustBePrivate, Ref<NSError>* outError) {
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        std::string prefix = path.substr(0, slash);
        if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST)
            return failure(outError, errno, prefix);
        if (slash == std::string::npos)
            break;
    }
    struct stat status;
    if (lstat(path.c_str(), &status) != 0)
        return failure(outError, errno, path);
    if (!S_ISDIR(status.st_mode))
        return failure(outError, ENOTDIR, path);
    if (mustBePrivate && (status.st_mode & 077) != 0) {
        if (status.st_uid != geteuid())
            return failure(outError, EACCES, path);
        if (chmod(path.c_str(), 0700) != 0)
            return failure(outError, errno, path);
    }
    return NSString::stringWithUTF8String(path);
}

}  // namespace

Ref<NSString> ApplicationContainer::containerPath(Ref<NSError>* outError) {
    return folder(containerLocation(), false, outError);
}

Ref<NSString> ApplicationContainer::preferencesPath(Ref<NSError>* outError) {
    return folder(containerLocation() + "/Preferences", false, outError);
}

Ref<NSString> ApplicationContainer::cachesPath(Ref<NSError>* outError) {
    return folder(containerLocation() + "/Caches", false, outError);
}

Ref<NSString> ApplicationContainer::temporaryPath(Ref<NSError>* outError) {
    return folder(containerLocation() + "/tmp", true, outError);
}
