/*
 * Works out where the application's folders lie and makes them on request. folderPath joins a root
 * chosen from the environment to a fixed relative path and makes nothing; makeFolders then creates
 * what is missing. makeFolders accepts folders that already exist, whatever their mode or owner,
 * so the temporary folder goes through makePrivate afterwards. Failures come back as false or
 * null, with an NSError if the caller gave a place for one.
 */
#include "platform/Foundation/ApplicationContainer.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr mode_t kPrivateMode = 0700;

// An empty HOME counts as unset, and the user's entry in the password database is asked next. With
// neither, the result is an empty string.
std::string homeDirectory() {
    const char* home = std::getenv("HOME");
    if (home && *home)
        return home;
    struct passwd* entry = getpwuid(getuid());
    return entry && entry->pw_dir ? entry->pw_dir : "";
}

std::string containerRoot() {
    const char* explicitHome = std::getenv("VORNIX_HOME");
    if (explicitHome && *explicitHome)
        return explicitHome;
    // Relative values of XDG_DATA_HOME are invalid and ignored.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // The test for a leading slash turns away an empty value as well.
    if (dataHome && dataHome[0] == '/')
        return std::string(dataHome) + "/vornix";
    return homeDirectory() + "/.local/share/vornix";
}

const char* relativePath(ApplicationContainerFolder folder) {
    switch (folder) {
    case ApplicationContainerFolder::Root: return "";
    case ApplicationContainerFolder::Documents: return "Documents";
    case ApplicationContainerFolder::Preferences: return "Library/Preferences";
    case ApplicationContainerFolder::Caches: return "Library/Caches";
    case ApplicationContainerFolder::Temporary: return "tmp";
    }
    return "";
}

std::string folderPath(ApplicationContainerFolder folder) {
    std::string path = containerRoot();
    // "/srv/vornix/" becomes "/srv/vornix", so the join below doesn't double the slash. The size
    // test keeps a lone "/" from being cut to nothing.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const char* relative = relativePath(folder);
    if (*relative)
        path += std::string("/") + relative;
    return path;
}

// The error number comes in as an argument, so calls made in here can't change errno before it is
// put into words.
void fillPOSIXError(Ref<NSError>* outError, int error, const std::string& path, const char* what) {
    if (!outError)
        return;
    Ref<NSString> pathString = NSString::stringWithUTF8String(path);
    auto description = NSString::stringWithFormat(NS("%s %@: %s"), what, pathString.get(), std::strerror(error));
    *outError = NSError::errorWithDomain_code_userInfo(
        NSPOSIXErrorDomain, error,
        NSDictionary::dictionaryWithPairs(
            {{NSFilePathErrorKey, pathString}, {NSLocalizedDescriptionKey, description}}));
}

// Makes every missing folder along the path, outermost first.
bool makeFolders(const std::string& path, Ref<NSError>* outError) {
    // The search starts at 1 to skip the leading slash. "/srv/vornix/tmp" gives "/srv",
    // "/srv/vornix" and, once no slash is left, the whole path, after which the loop ends.
    for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        std::string prefix = path.substr(0, end);
        // EEXIST is also what a plain file in the way gives; the next mkdir below it, or the stat
        // at the end, then reports ENOTDIR.
        if (mkdir(prefix.c_str(), kPrivateMode) != 0 && errno != EEXIST) {
            fillPOSIXError(outError, errno, prefix, "Cannot make the folder");
            return false;
        }
        if (end == std::string::npos)
            break;
    }
    struct stat status;
    int error = stat(path.c_str(), &status) != 0 ? errno : (S_ISDIR(status.st_mode) ? 0 : ENOTDIR);
    if (error)
        fillPOSIXError(outError, error, path, "Cannot use the folder");
    return error == 0;
}

bool makePrivate(const std::string& path, Ref<NSError>* outError) {
    struct stat status;
    // lstat looks at a symbolic link itself, where the stat in makeFolders followed it; a link to
    // a folder therefore fails the next test.
    if (lstat(path.c_str(), &status) != 0) {
        fillPOSIXError(outError, errno, path, "Cannot use the temporary folder");
        return false;
    }
    if (!S_ISDIR(status.st_mode)) {
        fillPOSIXError(outError, ENOTDIR, path, "The temporary folder is not a folder");
        return false;
    }
    if (status.st_uid != geteuid()) {
        fillPOSIXError(outError, EPERM, path, "The temporary folder belongs to another user");
        return false;
    }
    // The mask picks the bits of group and others: 0777 leaves 077 and is narrowed, 0700 leaves 0
    // and needs no chmod.
    if ((status.st_mode & 077) != 0 && chmod(path.c_str(), kPrivateMode) != 0) {
        fillPOSIXError(outError, errno, path, "Cannot make the temporary folder private");
        return false;
    }
    return true;
}

}  // namespace

Ref<NSString> ApplicationContainerPath(ApplicationContainerFolder folder) {
    return NSString::stringWithUTF8String(folderPath(folder));
}

Ref<NSString> ApplicationContainerDirectory(ApplicationContainerFolder folder, Ref<NSError>* outError) {
    std::string path = folderPath(folder);
    if (!makeFolders(path, outError))
        return nullptr;
    if (folder == ApplicationContainerFolder::Temporary && !makePrivate(path, outError))
        return nullptr;
    return NSString::stringWithUTF8String(path);
}

// The reason for a failure is dropped here; a caller who needs it asks
// ApplicationContainerDirectory.
Ref<NSString> NSTemporaryDirectory() {
    return ApplicationContainerDirectory(ApplicationContainerFolder::Temporary, nullptr);
}
