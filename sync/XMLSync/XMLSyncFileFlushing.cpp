/*
 * Each flush opens a path, calls fsync on it and closes it, reporting failure as an errno that the
 * folder and list functions turn into an NSError. Both flush contents first and the folder last,
 * since the folder's own fsync is what makes the names in it durable. They stop at the first
 * failure.
 */
#include "sync/XMLSync/XMLSyncFileFlushing.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "file-store/TQSFileFileManager.h"
#include "foundation/Base/KZError.h"
#include "platform/Foundation/NSPathUtilities.h"

int XMLSyncFsyncPath(const std::string& path, int flags) {
    int descriptor = ::open(path.c_str(), flags | O_CLOEXEC);
    if (descriptor < 0)
        return errno;
    // The errno is taken before close, which may overwrite it.
    int result = ::fsync(descriptor) == 0 ? 0 : errno;
    ::close(descriptor);
    return result;
}

namespace {

bool fail(int error, NSString* path, Ref<NSError>* outError) {
    if (outError)
        *outError = KZErrorWithErrnoObjectsAndKeys(error, "fsync", path, {});
    return false;
}

}  // namespace

bool XMLSyncFlushLocalFolder(NSURL* folderURL, Ref<NSError>* outError) {
    Ref<NSString> path = TQSLocalPathForFileURL(folderURL, outError);
    if (!path)
        return false;
    std::string folder = path->UTF8String();
    DIR* directory = ::opendir(folder.c_str());
    if (!directory)
        return fail(errno, path, outError);
    int error = 0;
    while (dirent* entry = ::readdir(directory)) {
        std::string name = entry->d_name;
        // The assignment inside the condition keeps the errno for after the loop; "." and ".." are
        // skipped, so the folder itself is flushed only below.
        if (name != "." && name != ".." && (error = XMLSyncFsyncPath(folder + "/" + name, O_RDONLY)) != 0)
            break;
    }
    ::closedir(directory);
    if (!error)
        error = XMLSyncFsyncPath(folder, O_RDONLY | O_DIRECTORY);
    return error ? fail(error, path, outError) : true;
}

bool XMLSyncFlushLocalFiles_inFolder(NSArray* fileURLs, NSURL* folderURL, Ref<NSError>* outError) {
    for (const id& item : *fileURLs) {
        Ref<NSString> path = TQSLocalPathForFileURL(cast<NSURL>(item), outError);
        if (!path)
            return false;
        if (int error = XMLSyncFsyncPath(path->UTF8String(), O_RDONLY))
            return fail(error, path, outError);
    }
    Ref<NSString> folder = TQSLocalPathForFileURL(folderURL, outError);
    if (!folder)
        return false;
    // Reached with an empty list too, which then flushes just the folder.
    int error = XMLSyncFsyncPath(folder->UTF8String(), O_RDONLY | O_DIRECTORY);
    return error ? fail(error, folder, outError) : true;
}

void XMLSyncFlushParentFolderOfPath(NSString* path) {
    XMLSyncFsyncPath(stringByDeletingLastPathComponent(path)->UTF8String(), O_RDONLY | O_DIRECTORY);
}
