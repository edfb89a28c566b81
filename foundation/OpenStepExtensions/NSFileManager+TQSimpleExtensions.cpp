/*
 * Looks up item attributes, through symbolic links if asked, and builds missing directories with
 * plain stat and mkdir calls. The directory tests are one attribute lookup with its error dropped.
 * Creation ends in createPathComponents_attributes_error, which walks up from the full path to an
 * existing directory and then makes the collected paths on the way back down. A null file manager
 * makes the calls answer false or null without setting an error.
 */
#include "foundation/OpenStepExtensions/NSFileManager+TQSimpleExtensions.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <vector>

#include "foundation/Base/KZError.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/Foundation/NSURL.h"

namespace {

// The system follows at most this many links while resolving one path.
constexpr int kMaximumLinks = 40;

// A failed lookup arrives as null and counts as no directory.
bool isDirectory(NSDictionary* attributes) {
    return attributes && attributes->objectForKey(NSFileType) == NSFileTypeDirectory;
}

// path is the component that failed and goes into the failure reason; fullPath is what the caller
// asked for and goes under NSFilePathErrorKey.
Ref<NSError> directoryError(int error, const char* function, NSString* path, NSString* fullPath) {
    return KZErrorWithErrnoObjectsAndKeys(error, function, path, NS("Could not create directory"),
                                          {id(fullPath), id(NSFilePathErrorKey)});
}

}  // namespace

Ref<NSDictionary> attributesOfItemAtPath_traverseLink_error(NSFileManager* self, NSString* path, bool traverseLink,
                                                            Ref<NSError>* outError) {
    if (!self)
        return nullptr;
    Ref<NSString> current = path;
    for (int links = 0;; ++links) {
        Ref<NSDictionary> attributes = self->attributesOfItemAtPath_error(current, outError);
        if (!attributes || !traverseLink || attributes->objectForKey(NSFileType) != NSFileTypeSymbolicLink)
            return attributes;
        // Reached with 40 links followed and the current item still a link: a chain of 40
        // resolves, one of 41 or a loop ends here. The error names the path first asked for, not
        // the link reached.
        if (links == kMaximumLinks) {
            if (outError)
                *outError = KZErrorWithErrnoObjectsAndKeys(ELOOP, "stat", path, nullptr, {id(path), id(NSFilePathErrorKey)});
            return nullptr;
        }
        Ref<NSString> target = self->destinationOfSymbolicLinkAtPath_error(current, outError);
        if (!target)
            return nullptr;
        // A link /t/relative to "real" leads to /t/real.
        current = isAbsolutePath(target)
                      ? target
                      : stringByAppendingPathComponent(stringByDeletingLastPathComponent(current), target);
    }
}

bool directoryExistsAtPath_traverseLink(NSFileManager* self, NSString* path, bool traverseLink) {
    return isDirectory(attributesOfItemAtPath_traverseLink_error(self, path, traverseLink, nullptr));
}

bool directoryExistsAtPath(NSFileManager* self, NSString* path) {
    return directoryExistsAtPath_traverseLink(self, path, false);
}

bool createPathToFile_attributes_error(NSFileManager* self, NSString* path, NSDictionary* attributes,
                                       Ref<NSError>* outError) {
    if (!self)
        return false;
    Ref<NSArray> components = pathComponents(path);
    // A bare name such as "file.txt" has one component, so there is no folder to make.
    if (components->count() < 2)
        return true;
    return createPathComponents_attributes_error(
        self, components->subarrayWithRange(NSMakeRange(0, components->count() - 1)), attributes, outError);
}

bool createPathComponents_attributes_error(NSFileManager* self, NSArray* components, NSDictionary* attributes,
                                           Ref<NSError>* outError) {
    if (!self)
        return false;
    Ref<NSString> fullPath = NSString_pathWithComponents(components);
    NSDictionary* applied = attributes && attributes->count() ? attributes : nullptr;

    std::vector<Ref<NSString>> missing;
    Ref<NSString> path = fullPath;
    // The count bounds the walk: the relative path a/b is looked up as a/b and then as a, and the
    // loop ends there instead of asking about an empty path forever.
    for (NSUInteger i = 0; components && i < components->count(); ++i) {
        struct stat status;
        // stat follows links, so a link to a directory counts as a directory.
        if (stat(path->UTF8String().c_str(), &status) == 0) {
            if (S_ISDIR(status.st_mode))
                break;
            if (outError)
                *outError = directoryError(ENOTDIR, "mkdir", path, fullPath);
            return false;
        }
        // Below a file the lookup answers ENOTDIR; walking on up finds the file and reports it.
        if (errno != ENOENT && errno != ENOTDIR) {
            if (outError)
                *outError = directoryError(errno, "stat", path, fullPath);
            return false;
        }
        // Deepest first: with /t present, /t/a/b gathers /t/a/b and then /t/a. The loop below runs
        // in reverse because mkdir needs the parent to exist.
        missing.push_back(path);
        path = stringByDeletingLastPathComponent(path);
    }

    mode_t mode = 0777;
    if (auto* permissions = cast<NSNumber>(applied ? applied->objectForKey(NSFilePosixPermissions) : nullptr)) {
        mode = static_cast<mode_t>(permissions->unsignedIntValue() & 0xFFFF);
        // A mode on its own is left to mkdir, which takes the umask off it. With other entries the
        // whole dictionary, permissions included, is applied after mkdir.
        if (applied->count() == 1)
            applied = nullptr;
    }
    for (auto directory = missing.rbegin(); directory != missing.rend(); ++directory) {
        if (mkdir((*directory)->UTF8String().c_str(), mode) != 0) {
            if (outError)
                *outError = directoryError(errno, "mkdir", *directory, fullPath);
            return false;
        }
        // The directory stands even where its attributes cannot be set.
        if (applied)
            (void)self->setAttributes_ofItemAtPath_error(applied, *directory, nullptr);
    }
    return true;
}

bool touchItemAtURL_error(NSFileManager* self, NSURL* url, Ref<NSError>* outError) {
    if (!self)
        return false;
    auto attributes = NSDictionary::dictionaryWithObject_forKey(NSDate::date(), NSFileModificationDate);
    return self->setAttributes_ofItemAtPath_error(attributes, url ? url->path() : nullptr, outError);
}
