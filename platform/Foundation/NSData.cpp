/*
 * Keeps a run of bytes in a vector and moves it to and from files through POSIX calls. The
 * factories and copies give each new object a vector of its own, while the file functions work
 * through helpers that cope with partial and interrupted transfers. Writing goes either straight
 * into the target or through a temporary file that is renamed over it. The mutable class edits the
 * inherited vector in place.
 */
#include "platform/Foundation/NSData.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSError.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSString.h"
#include "platform/Foundation/RangeCheck.h"
#include "platform/Foundation/NewFileMode.h"

VORN_DEFINE_CLASS(NSData, NSObject)
VORN_DEFINE_CLASS(NSMutableData, NSData)

namespace {

// A zero length returns before bytes is looked at, so null is accepted only together with length
// zero.
std::vector<uint8_t> copyBytes(const void* bytes, NSUInteger length) {
    if (length == 0)
        return {};
    if (!bytes)
        NSException::raise(NSInvalidArgumentException, NS("-[NSData initWithBytes:length:]: null bytes"));
    auto* start = static_cast<const uint8_t*>(bytes);
    return std::vector<uint8_t>(start, start + length);
}

bool writeAll(int descriptor, const std::vector<uint8_t>& bytes) {
    size_t written = 0;
    while (written < bytes.size()) {
        // write may take fewer bytes than asked, so each pass resumes after those already taken; a
        // call interrupted by a signal is repeated.
        ssize_t count = ::write(descriptor, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        written += static_cast<size_t>(count);
    }
    return true;
}

// The file's bytes in one read of its size when it stays as large as it was; files that report
// no size (those of /proc) or grow are read on to their end.
std::optional<std::vector<uint8_t>> readAll(int descriptor, size_t expectedSize) {
    // The spare byte lets the end be found without growing: a 10000-byte file gets a buffer of
    // 10001, the first read can fill 10000, and the next, with one byte of room, returns 0. The
    // minimum of 4096 serves files that report no size.
    std::vector<uint8_t> bytes(std::max<size_t>(expectedSize + 1, 4096));
    size_t used = 0;
    while (true) {
        if (used == bytes.size())
            bytes.resize(2 * bytes.size());
        ssize_t count = ::read(descriptor, bytes.data() + used, bytes.size() - used);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return std::nullopt;
        if (count == 0)
            break;
        used += static_cast<size_t>(count);
    }
    bytes.resize(used);
    return bytes;
}

bool failWrite(NSString* path, int errorNumber, Ref<NSError>* outError) {
    if (outError) {
        Ref<NSError> posix = NSError::errorWithDomain_code_userInfo(NSPOSIXErrorDomain, errorNumber, nullptr);
        *outError = NSError::errorWithDomain_code_userInfo(
            NSCocoaErrorDomain, 512,
            NSDictionary::dictionaryWithPairs({{NSFilePathErrorKey, path}, {NSUnderlyingErrorKey, posix}}));
    }
    return false;
}

}  // namespace

Ref<NSData> NSData::data() { return make<NSData>(); }

Ref<NSData> NSData::dataWithContentsOfFile(NSString* path) {
    if (!path)
        return nullptr;
    int descriptor = ::open(path->UTF8String().c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return nullptr;
    struct stat status;
    std::optional<std::vector<uint8_t>> bytes;
    // A directory can be opened for reading, so it is ruled out here. In that case bytes stays
    // unset and the result is null.
    if (fstat(descriptor, &status) == 0 && !S_ISDIR(status.st_mode))
        bytes = readAll(descriptor, static_cast<size_t>(std::max<off_t>(status.st_size, 0)));
    ::close(descriptor);
    return bytes ? make<NSData>(std::move(*bytes)) : nullptr;
}

bool NSData::writeToFile_options_error(NSString* path, NSUInteger options, Ref<NSError>* outError) {
    std::string target = path->UTF8String();
    if (!(options & NSDataWritingAtomic)) {
        int descriptor = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (descriptor < 0)
            return failWrite(path, errno, outError);
        bool written = writeAll(descriptor, _bytes);
        // Saved before close, which may overwrite errno.
        int errorNumber = errno;
        ::close(descriptor);
        return written || failWrite(path, errorNumber, outError);
    }
    // Placed in the target's own directory, so the rename stays within one file system and
    // replaces the target in a single step.
    std::string temporary = target + ".XXXXXX";
    int descriptor = mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0)
        return failWrite(path, errno, outError);
    // mkostemp gives access to the owner alone, hence the change of mode. fsync comes before the
    // rename so that the target's name is not moved to contents that have yet to reach the disk.
    bool written = fchmod(descriptor, NSNewFileMode()) == 0 && writeAll(descriptor, _bytes) && fsync(descriptor) == 0;
    int errorNumber = errno;
    // A failing close counts as a failed write, but an earlier error keeps its own number.
    if (::close(descriptor) != 0 && written) {
        written = false;
        errorNumber = errno;
    }
    if (written && ::rename(temporary.c_str(), target.c_str()) == 0)
        return true;
    if (written)
        errorNumber = errno;
    ::unlink(temporary.c_str());
    return failWrite(path, errorNumber, outError);
}

Ref<NSData> NSData::dataWithBytes_length(const void* bytes, NSUInteger length) {
    return make<NSData>(copyBytes(bytes, length));
}

Ref<NSData> NSData::dataWithData(NSData* other) { return make<NSData>(other ? other->_bytes : std::vector<uint8_t>()); }

Ref<NSData> NSData::subdataWithRange(NSRange range) {
    NSCheckRange(this, "subdataWithRange:", range, length());
    return make<NSData>(std::vector<uint8_t>(_bytes.begin() + range.location, _bytes.begin() + NSMaxRange(range)));
}

Ref<NSString> NSData::description() {
    static const char digits[] = "0123456789abcdef";
    std::u16string text = u"<";
    // Each byte gives two digits, high half first, so 0x1f becomes "1f". The space goes before
    // bytes 4, 8 and so on, so none trails the last group.
    for (size_t i = 0; i < _bytes.size(); ++i) {
        if (i > 0 && i % 4 == 0)
            text.push_back(u' ');
        text.push_back(static_cast<char16_t>(digits[_bytes[i] >> 4]));
        text.push_back(static_cast<char16_t>(digits[_bytes[i] & 15]));
    }
    text.push_back(u'>');
    return NSString::stringWithUTF16(std::move(text));
}

bool NSData::isEqual(NSObject* other) {
    if (other == this)
        return true;
    auto* data = cast<NSData>(other);
    return data && isEqualToData(data);
}

NSUInteger NSData::hash() {
    // Hashing the first 80 bytes keeps large attachments cheap to put in sets.
    uint32_t hash = 2166136261u;
    size_t limit = std::min<size_t>(_bytes.size(), 80);
    for (size_t i = 0; i < limit; ++i) {
        hash ^= _bytes[i];
        hash *= 16777619u;
    }
    // Mixing in the length separates data that share their first 80 bytes but differ in size. With
    // equal sizes they collide, and isEqual has to tell them apart.
    return hash ^ NSUIntegerFromSize(_bytes.size());
}

// Shared, as NSData has no method that changes its bytes; NSMutableData overrides this to take a
// snapshot.
id NSData::copy() { return this; }

id NSData::mutableCopy() { return make<NSMutableData>(_bytes); }

Ref<NSMutableData> NSMutableData::data() { return make<NSMutableData>(); }

Ref<NSMutableData> NSMutableData::dataWithLength(NSUInteger length) {
    return make<NSMutableData>(std::vector<uint8_t>(length, 0));
}

Ref<NSMutableData> NSMutableData::dataWithData(NSData* other) {
    // Read through byteVector because a derived class may not reach the protected _bytes of an
    // object typed as plain NSData.
    return make<NSMutableData>(other ? other->byteVector() : std::vector<uint8_t>());
}

void NSMutableData::appendBytes_length(const void* bytes, NSUInteger length) {
    if (length == 0)
        return;
    auto* start = static_cast<const uint8_t*>(bytes);
    _bytes.insert(_bytes.end(), start, start + length);
}

void NSMutableData::appendData(NSData* other) {
    if (other)
        _bytes.insert(_bytes.end(), other->byteVector().begin(), other->byteVector().end());
}

void NSMutableData::increaseLengthBy(NSUInteger extra) { _bytes.resize(_bytes.size() + extra); }

void NSMutableData::replaceBytesInRange_withBytes(NSRange range, const void* bytes) {
    NSCheckRange(this, "replaceBytesInRange:withBytes:", range, length());
    if (range.length)
        std::memcpy(_bytes.data() + range.location, bytes, range.length);
}

void NSMutableData::replaceBytesInRange_withBytes_length(NSRange range, const void* bytes, NSUInteger length) {
    // The length parameter hides the method of that name, so the call is qualified.
    NSCheckRange(this, "replaceBytesInRange:withBytes:length:", range, NSData::length());
    auto* start = static_cast<const uint8_t*>(bytes);
    // Copied out before the erase, which shifts the buffer, so bytes may point into this same
    // object. Replacing 2 bytes with 5 makes the data 3 longer.
    std::vector<uint8_t> replacement = length ? std::vector<uint8_t>(start, start + length) : std::vector<uint8_t>();
    _bytes.erase(_bytes.begin() + range.location, _bytes.begin() + NSMaxRange(range));
    _bytes.insert(_bytes.begin() + range.location, replacement.begin(), replacement.end());
}

void NSMutableData::setData(NSData* other) { _bytes = other ? other->byteVector() : std::vector<uint8_t>(); }

id NSMutableData::copy() { return make<NSData>(_bytes); }
