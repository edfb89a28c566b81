#include "file-store/Zip/YJUnzipWindowedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace {

// Holds a small zip's directory whole and the headers around any place in a large one; larger
// reads, as of entry data, go straight to the caller. Small enough that filling it copies little
// and that freeing it never makes the allocator consolidate its heap.
constexpr size_t kWindowBytes = 8 * 1024;

struct WindowedFile {
    int descriptor = -1;
    uint64_t size = 0;
    uint64_t position = 0;
    uint8_t window[kWindowBytes];
    uint64_t windowStart = 0;
    size_t windowLength = 0;
    bool failed = false;

    // Reads at the position until the length is read or the file ends; -1 on an error.
    ssize_t readAt(uint64_t offset, uint8_t* into, size_t length) {
        size_t done = 0;
        while (done < length) {
            ssize_t read = pread(descriptor, into + done, length - done, static_cast<off_t>(offset + done));
            if (read < 0 && errno == EINTR)
                continue;
            if (read < 0) {
                failed = true;
                return -1;
            }
            if (read == 0)
                break;
            done += static_cast<size_t>(read);
        }
        return static_cast<ssize_t>(done);
    }

    uLong read(uint8_t* into, uLong length) {
        if (length >= kWindowBytes) {
            ssize_t read = readAt(position, into, length);
            if (read < 0)
                return 0;
            position += static_cast<uint64_t>(read);
            return static_cast<uLong>(read);
        }
        if (position < windowStart || position + length > windowStart + windowLength) {
            ssize_t read = readAt(position, window, kWindowBytes);
            if (read < 0)
                return 0;
            windowStart = position;
            windowLength = static_cast<size_t>(read);
        }
        size_t available = static_cast<size_t>(windowStart + windowLength - position);
        size_t copied = std::min<size_t>(length, available);
        std::copy_n(window + (position - windowStart), copied, into);
        position += copied;
        return static_cast<uLong>(copied);
    }
};

WindowedFile* fileOf(voidpf stream) { return static_cast<WindowedFile*>(stream); }

// The last closed file's memory, taken by the thread's next open: a log is read as thousands of
// small archives one after the other, and a fresh window each time costs more than the reading.
std::unique_ptr<WindowedFile>& spareFile() {
    thread_local std::unique_ptr<WindowedFile> perThread;
    return perThread;
}

WindowedFile* takeFile() {
    if (!spareFile())
        return new WindowedFile;
    WindowedFile* file = spareFile().release();
    file->position = 0;
    file->windowStart = 0;
    file->windowLength = 0;
    file->failed = false;
    return file;
}

// What the system said when this thread's last open failed.
int& openSystemError() {
    thread_local int error = 0;
    return error;
}

voidpf ZCALLBACK openFile(voidpf, const void* path, int mode) {
    if (!path || (mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ)
        return nullptr;
    int descriptor = ::open(static_cast<const char*>(path), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        openSystemError() = errno;
        return nullptr;
    }
    struct stat status {};
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return nullptr;
    }
    WindowedFile* file = takeFile();
    file->descriptor = descriptor;
    file->size = static_cast<uint64_t>(status.st_size);
    return file;
}

uLong ZCALLBACK readFile(voidpf, voidpf stream, void* into, uLong length) {
    return fileOf(stream)->read(static_cast<uint8_t*>(into), length);
}

uLong ZCALLBACK writeFile(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK tellFile(voidpf, voidpf stream) { return fileOf(stream)->position; }

long ZCALLBACK seekFile(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    WindowedFile* file = fileOf(stream);
    switch (origin) {
        case ZLIB_FILEFUNC_SEEK_SET: file->position = offset; return 0;
        case ZLIB_FILEFUNC_SEEK_CUR: file->position += offset; return 0;
        case ZLIB_FILEFUNC_SEEK_END: file->position = file->size + offset; return 0;
        default: return -1;
    }
}

int ZCALLBACK closeFile(voidpf, voidpf stream) {
    WindowedFile* file = fileOf(stream);
    int result = ::close(file->descriptor);
    spareFile().reset(file);
    return result;
}

int ZCALLBACK errorOfFile(voidpf, voidpf stream) { return fileOf(stream)->failed ? 1 : 0; }

}  // namespace

unzFile YJUnzipOpenWindowed(const char* path, int* outSystemError) {
    zlib_filefunc64_def functions{openFile, readFile, writeFile, tellFile, seekFile, closeFile, errorOfFile, nullptr};
    openSystemError() = 0;
    unzFile file = unzOpen2_64(path, &functions);
    if (!file && outSystemError)
        *outSystemError = openSystemError();
    return file;
}
