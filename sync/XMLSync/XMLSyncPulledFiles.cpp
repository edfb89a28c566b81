/*
 * Pulled data passes through two stages: each write creates a temporary file and records it in
 * _staged, then one move flushes them all on several threads and renames them in order. _placed
 * divides the list into renamed files and those still temporary, which is what the destructor
 * relies on to clean up after a failure or an abandoned batch.
 */
#include "sync/XMLSync/XMLSyncPulledFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <thread>

#include "file-store/TQSFileFileManager.h"
#include "foundation/Base/KZError.h"
#include "platform/Foundation/NewFileMode.h"
#include "sync/XMLSync/XMLSyncFileFlushing.h"

namespace {

bool fail(int error, const char* function, const std::string& path, Ref<NSError>* outError) {
    if (outError)
        *outError = KZErrorWithErrnoObjectsAndKeys(error, function, NSString::stringWithUTF8String(path), {});
    return false;
}

// 0 or the errno of the failure.
int writeWhole(int descriptor, const uint8_t* bytes, size_t length) {
    // A write may take fewer bytes than asked: of 10 bytes, if 4 are written, the loop goes on
    // with the remaining 6.
    while (length > 0) {
        ssize_t written = ::write(descriptor, bytes, length);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        bytes += written;
        length -= static_cast<size_t>(written);
    }
    return 0;
}

}  // namespace

XMLSyncPulledFiles::~XMLSyncPulledFiles() {
    for (size_t index = _placed; index < _staged.size(); ++index)
        ::unlink(_staged[index].temporary.c_str());
}

bool XMLSyncPulledFiles::writeData_toURL_error(NSData* data, NSURL* url, Ref<NSError>* outError) {
    Ref<NSString> path = TQSLocalPathForFileURL(url, outError);
    if (!path)
        return false;
    std::string target = path->UTF8String();
    std::string temporary = target + ".XXXXXX";
    // mkostemp replaces the X's inside the string itself, so temporary holds the real name
    // afterwards. Being in the target's folder, the file can later be renamed without crossing
    // file systems.
    int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0)
        return fail(errno, "mkostemp", target, outError);
    // mkostemp creates the file readable and writable by its owner alone, so the mode is set
    // explicitly.
    int error = ::fchmod(descriptor, NSNewFileMode()) == 0 ? 0 : errno;
    if (!error && data)
        error = writeWhole(descriptor, static_cast<const uint8_t*>(data->bytes()), data->length());
    // The disk starts on this file while the next one downloads.
    if (!error)
        ::sync_file_range(descriptor, 0, 0, SYNC_FILE_RANGE_WRITE);
    if (::close(descriptor) != 0 && !error)
        error = errno;
    // The file is not in _staged yet, so the destructor would not remove it.
    if (error) {
        ::unlink(temporary.c_str());
        return fail(error, "write", temporary, outError);
    }
    _staged.push_back({temporary, target});
    return true;
}

bool XMLSyncPulledFiles::moveIntoPlaceInFolder_error(NSURL* folderURL, Ref<NSError>* outError) {
    // Flushes issued together share the file system's journal commits.
    std::vector<int> errors(_staged.size(), 0);
    std::atomic<size_t> next = 0;
    auto flush = [&] {
        // The atomic increment hands each index to one thread, which writes only its own slot of
        // errors, so no lock is needed.
        for (size_t index; (index = next++) < _staged.size();)
            errors[index] = XMLSyncFsyncPath(_staged[index].temporary, O_RDONLY);
    };
    std::vector<std::thread> flushers;
    // This thread flushes as well: 3 files start 2 threads, 20 files start 7, one or none starts
    // none.
    for (size_t count = std::min<size_t>(8, _staged.size()); count > 1; --count)
        flushers.emplace_back(flush);
    flush();
    for (std::thread& flusher : flushers)
        flusher.join();
    // Checked before the first rename, so a failed flush puts no further file under its final
    // name.
    for (size_t index = 0; index < _staged.size(); ++index)
        if (errors[index])
            return fail(errors[index], "fsync", _staged[index].temporary, outError);

    // _placed advances only after a successful rename, so a failed one leaves that file and the
    // later ones to the destructor.
    for (; _placed < _staged.size(); ++_placed)
        if (::rename(_staged[_placed].temporary.c_str(), _staged[_placed].target.c_str()) != 0)
            return fail(errno, "rename", _staged[_placed].target, outError);
    return XMLSyncFlushLocalFiles_inFolder(NSArray::array(), folderURL, outError);
}
