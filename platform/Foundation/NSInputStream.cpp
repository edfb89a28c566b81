/*
 * Reads bytes from memory or from a file behind one interface, with the status deciding what each
 * call may do. A factory only records the source; open moves the stream to the open status, reads
 * advance it to the end or to an error, and close releases the descriptor. Whether _data is set
 * selects the source throughout.
 */
#include "platform/Foundation/NSInputStream.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/Foundation/Class.h"

VORN_DEFINE_CLASS(NSInputStream, NSObject)

namespace {
Ref<NSError> posixError(int errorNumber, const std::string& path) {
    return NSError::errorWithDomain_code_userInfo(
        NSPOSIXErrorDomain, errorNumber,
        NSDictionary::dictionaryWithPairs({{NSFilePathErrorKey, NSString::stringWithUTF8String(path)}}));
}
}  // namespace

NSInputStream::~NSInputStream() {
    if (_descriptor >= 0)
        ::close(_descriptor);
}

Ref<NSInputStream> NSInputStream::inputStreamWithData(NSData* data) {
    auto stream = make<NSInputStream>();
    // Null data becomes empty data, since an unset _data would mean a file.
    stream->_data = data ? Ref<NSData>(data) : NSData::data();
    return stream;
}

Ref<NSInputStream> NSInputStream::inputStreamWithURL(NSURL* url) {
    return url && url->isFileURL() ? inputStreamWithFileAtPath(url->path()) : nullptr;
}

Ref<NSInputStream> NSInputStream::inputStreamWithFileAtPath(NSString* path) {
    if (!path)
        return nullptr;
    auto stream = make<NSInputStream>();
    stream->_path = path->UTF8String();
    return stream;
}

void NSInputStream::open() {
    // Only a new stream can be opened; a closed or failed one stays as it is.
    if (_status != NSStreamStatusNotOpen)
        return;
    if (!_data) {
        _descriptor = ::open(_path.c_str(), O_RDONLY | O_CLOEXEC);
        if (_descriptor < 0) {
            setError(posixError(errno, _path));
            return;
        }
    }
    _status = NSStreamStatusOpen;
}

void NSInputStream::close() {
    if (_descriptor >= 0) {
        ::close(_descriptor);
        _descriptor = -1;
    }
    _status = NSStreamStatusClosed;
}

NSInteger NSInputStream::read_maxLength(uint8_t* buffer, NSUInteger maxLength) {
    if (_status != NSStreamStatusOpen && _status != NSStreamStatusReading)
        return _status == NSStreamStatusAtEnd ? 0 : -1;
    // Capped so that the count fits the signed result and cannot be mistaken for -1.
    size_t wanted = std::min<size_t>(maxLength, static_cast<size_t>(NSIntegerMax));
    size_t count = 0;
    if (_data) {
        count = std::min(wanted, _data->byteVector().size() - _position);
        if (count > 0)
            std::memcpy(buffer, _data->bytes() + _position, count);
        _position += count;
    } else {
        ssize_t got;
        // A read interrupted by a signal before it got any bytes is tried again.
        do {
            got = ::read(_descriptor, buffer, wanted);
        } while (got < 0 && errno == EINTR);
        if (got < 0) {
            setError(posixError(errno, _path));
            return -1;
        }
        count = static_cast<size_t>(got);
    }
    // A short read is not the end; only a read of nothing is. A request for 0 bytes leaves the
    // stream open.
    _status = count == 0 && wanted > 0 ? NSStreamStatusAtEnd : NSStreamStatusOpen;
    return static_cast<NSInteger>(count);
}
