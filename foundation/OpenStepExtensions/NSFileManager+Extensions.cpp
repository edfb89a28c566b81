/*
 * Writes the backup mark through setxattr and, when the caller asks for it, turns a failure into
 * an NSError that carries the path.
 */
#include "foundation/OpenStepExtensions/NSFileManager+Extensions.h"

#include <sys/xattr.h>

#include <cerrno>
#include <string_view>

#include "foundation/Base/KZError.h"

namespace {

constexpr char kBackupAttribute[] = "user.xdg.robots.backup";
constexpr std::string_view kExcluded = "false";

}  // namespace

bool addExcludedFromBackupAttributeToItemAtPath_error(NSFileManager* self, NSString* path, Ref<NSError>* outError) {
    if (!self)
        return false;
    std::string file = path->UTF8String();
    // Flags of 0 create the attribute or overwrite an old one, so a file may be marked twice. The
    // size counts no terminating null.
    if (setxattr(file.c_str(), kBackupAttribute, kExcluded.data(), kExcluded.size(), 0) == 0)
        return true;
    if (outError)
        *outError = KZErrorWithErrnoObjectsAndKeys(errno, "setxattr", path, NS("Could not exclude the file from backups"),
                                                   {id(path), id(NSFilePathErrorKey)});
    return false;
}
