/*
 * Deflates bytes into gzip members or bare deflate streams, inflates gzip members, and offers a
 * data object as a stdio stream. zlib runs in raw mode both ways, so the gzip header, CRC and
 * trailer are written and checked here. A run pairs a ZStream with an OutputBuffer: each step
 * takes room from the buffer, makes one zlib call, updates the CRC and advances the buffer, and
 * the caller repeats while the status is Z_OK. Decompression parses the header through the stdio
 * stream, then checks the trailer's declared length against the limit before it inflates.
 */
#include "foundation/OpenStepExtensions/NSData+TQCompression.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "foundation/Base/KZError.h"
#include "foundation/Base/TQErrors.h"
#include "platform/Foundation/NSException.h"

namespace {

constexpr NSInteger kCompressionErrorCode = 18;
// The most one zlib call may write.
constexpr size_t kChunk = 131072;
// Negative window bits make zlib handle bare deflate data, with no header or trailer of its own.
constexpr int kRawDeflateWindowBits = -15;
constexpr int kMemoryLevel = 9;

constexpr uint8_t kGzipMagic[] = {0x1F, 0x8B};
constexpr uint8_t kGzipHeader[] = {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 3, 0};
constexpr uint8_t kXzMagic[] = {0xFD, 0x37, 0x7A, 0x58, 0x5A, 0x00};

// Bits of header byte 3. The optional fields follow the header as name, comment, CRC, which is not
// the order of the bit values.
enum GzipFlags : uint8_t { FHCRC = 2, FEXTRA = 4, FNAME = 8, FCOMMENT = 16 };

// The growing output of one zlib run, handed over as the result without a copy.
class OutputBuffer {
public:
    explicit OutputBuffer(size_t limit = SIZE_MAX) : _limit(limit) {}

    // Room for the next zlib call. With fewer than kChunk bytes free, the buffer grows to the
    // larger of twice its size and twice the bytes used plus kChunk, but never past the limit.
    std::pair<Bytef*, uInt> room() {
        // From empty, the first call grows to 2 * 131072 = 262144 bytes; once those are used, the
        // next grows to 2 * (262144 + 131072) = 786432. Near the limit the room handed out can be
        // less than kChunk.
        if (_bytes.size() - _used < kChunk && _bytes.size() < _limit)
            grow(std::min(std::max(2 * _bytes.size(), 2 * (_used + kChunk)), _limit));
        return {_bytes.data() + _used, static_cast<uInt>(std::min(_bytes.size() - _used, kChunk))};
    }
    // The count must not exceed the size room() gave, or _used would pass the buffer's size and
    // the subtractions above would wrap.
    void advance(size_t count) { _used += count; }
    void append(const void* bytes, size_t count) {
        if (_bytes.size() - _used < count)
            grow(_used + count);
        std::memcpy(_bytes.data() + _used, bytes, count);
        _used += count;
    }
    size_t used() const { return _used; }
    // Cuts off the unused tail and moves the storage out, so this has to be the last use of the
    // buffer.
    Ref<NSData> finish() {
        _bytes.resize(_used);
        return make<NSData>(std::move(_bytes));
    }

private:
    // Resizing may move the storage, so a pointer from an earlier room() is invalid afterwards.
    void grow(size_t size) {
        try {
            _bytes.resize(size);
        } catch (const std::bad_alloc&) {
            NSException::raise(NSMallocException, NS("Unable to resize buffer"));
        }
    }

    std::vector<uint8_t> _bytes;
    size_t _used = 0;
    size_t _limit;
};

// A zlib stream that is ended however its run finishes.
class ZStream {
public:
    explicit ZStream(bool deflating) : _deflating(deflating) {}
    ~ZStream() {
        if (_open)
            _deflating ? deflateEnd(&stream) : inflateEnd(&stream);
    }
    // A copy would end the same zlib state a second time.
    ZStream(const ZStream&) = delete;
    ZStream& operator=(const ZStream&) = delete;

    int open(int level) {
        int status = _deflating ? deflateInit2(&stream, level, Z_DEFLATED, kRawDeflateWindowBits, kMemoryLevel,
                                               Z_DEFAULT_STRATEGY)
                                : inflateInit2(&stream, kRawDeflateWindowBits);
        // Only a successful init leaves something for the destructor to end.
        _open = status == Z_OK;
        return status;
    }
    void setInput(const uint8_t* bytes, size_t length) {
        stream.next_in = const_cast<Bytef*>(bytes);
        stream.avail_in = static_cast<uInt>(length);
    }
    // Runs one call into the output's free room, adding the bytes it consumed (deflating) or
    // produced (inflating) to the CRC when there is one to keep.
    int step(OutputBuffer& output, uLong* crc) {
        auto [room, size] = output.room();
        stream.next_out = room;
        stream.avail_out = size;
        // zlib moves next_in forward, so the old position is needed to tell which input this call
        // consumed.
        const Bytef* input = stream.next_in;
        int status = _deflating ? deflate(&stream, Z_FINISH) : inflate(&stream, Z_SYNC_FLUSH);
        size_t produced = size - stream.avail_out;
        // The CRC covers the uncompressed side in both directions: the input when deflating, the
        // output when inflating.
        if (crc) {
            *crc = _deflating ? crc32(*crc, input, static_cast<uInt>(stream.next_in - input))
                              : crc32(*crc, room, static_cast<uInt>(produced));
        }
        output.advance(produced);
        return status;
    }
    const char* message() const { return stream.msg; }

    // Zeroed, because zlib's init reads the allocator fields (null selects its own) and, for
    // inflating, next_in.
    z_stream stream{};

private:
    bool _deflating;
    bool _open = false;
};

Ref<NSData> fail(Ref<NSError>* outError, bool compressing, NSString* suggestion) {
    KZFillError(
        outError, TQErrorDomain, kCompressionErrorCode,
        {{NSLocalizedDescriptionKey, compressing ? NS("Unable to compress data.") : NS("Unable to decompress data.")},
         {NSLocalizedRecoverySuggestionErrorKey, suggestion}});
    // The null result lets callers report the failure and leave in one return statement.
    return nullptr;
}

Ref<NSString> zlibSuggestion(int status, const char* message) {
    if (message)
        return NSString::stringWithFormat(NS("zlib returned error code %d. %s."), status, message);
    return NSString::stringWithFormat(NS("zlib returned error code %d."), status);
}

uint32_t littleEndian32(const uint8_t* bytes) {
    // The bytes 2C 01 00 00 give 0x12C = 300. Widening before the shift keeps the top byte out of
    // the sign bit of an int.
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

void appendLittleEndian32(OutputBuffer& output, uint32_t value) {
    const uint8_t bytes[] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    output.append(bytes, sizeof bytes);
}

bool startsWith(NSData* data, const uint8_t* prefix, size_t length) {
    return data->length() >= length && std::memcmp(data->bytes(), prefix, length) == 0;
}

// Skips a NUL-terminated field of the header, adding its bytes to the header CRC.
bool skipField(FILE* stream, uLong& crc) {
    // The int keeps EOF apart from a 0xFF byte. Reaching the end before the NUL makes the header
    // invalid.
    for (int c; (c = std::fgetc(stream)) != EOF;) {
        const Bytef byte = static_cast<Bytef>(c);
        crc = crc32(crc, &byte, 1);
        if (byte == 0)
            return true;
    }
    return false;
}

// The length of the member's header, or nothing when the header is invalid.
std::optional<long> gzipHeaderLength(FILE* stream) {
    uint8_t header[10];
    if (std::fread(header, 1, sizeof header, stream) != sizeof header || header[0] != 0x1F || header[1] != 0x8B ||
        header[2] != 8)
        return std::nullopt;
    uLong crc = crc32(crc32(0, nullptr, 0), header, sizeof header);
    const uint8_t flags = header[3];
    if (flags & FEXTRA)
        return std::nullopt;
    // Each optional field must be consumed in stream order, since the position after the last one
    // is the result: a plain header gives 10, one with the name "a.txt" 10 + 6 = 16, and a header
    // CRC adds 2 more.
    if ((flags & FNAME) && !skipField(stream, crc))
        return std::nullopt;
    if ((flags & FCOMMENT) && !skipField(stream, crc))
        return std::nullopt;
    // The stored value is the low 16 bits of the CRC over all header bytes before it, which is why
    // skipField keeps the CRC going.
    if (flags & FHCRC) {
        uint8_t stored[2];
        if (std::fread(stored, 1, 2, stream) != 2 || uLong(stored[0] | stored[1] << 8) != (crc & 0xFFFF))
            return std::nullopt;
    }
    return std::ftell(stream);
}

// The read-only stream's state: the data it keeps alive and the position.
struct DataCookie {
    Ref<NSData> data;
    NSUInteger position = 0;
};

ssize_t readData(void* cookie, char* buffer, size_t size) {
    auto* state = static_cast<DataCookie*>(cookie);
    // Relies on the position not passing the length, which seekData sees to. A count of 0 tells
    // stdio that the end is reached.
    size_t count = std::min<size_t>(size, state->data->length() - state->position);
    if (count == 0)
        return 0;
    std::memcpy(buffer, state->data->bytes() + state->position, count);
    state->position += static_cast<NSUInteger>(count);
    return static_cast<ssize_t>(count);
}

int seekData(void* cookie, off64_t* offset, int whence) {
    auto* state = static_cast<DataCookie*>(cookie);
    off64_t base;
    switch (whence) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = state->position; break;
    case SEEK_END: base = state->data->length(); break;
    default: return -1;
    }
    // Compared by subtraction so that a huge offset cannot overflow. With 10 bytes, SEEK_END and
    // -8 lands on 2, while +1 is refused. On success the new position must also go back through
    // the offset, as fopencookie requires.
    if (*offset > static_cast<off64_t>(state->data->length()) - base || *offset < -base)
        return -1;
    state->position = static_cast<NSUInteger>(base + *offset);
    *offset = state->position;
    return 0;
}

int closeData(void* cookie) {
    // Runs on fclose and drops the reference that kept the data alive.
    delete static_cast<DataCookie*>(cookie);
    return 0;
}

}  // namespace

// Looks only at the leading bytes, so true does not promise that decompressing works:
// decompressedData refuses xz, which passes here.
bool mightBeCompressed(NSData* self) {
    if (!self || self->length() < 10)
        return false;
    if (startsWith(self, kGzipMagic, sizeof kGzipMagic))
        return true;
    const uint8_t* bytes = self->bytes();
    return self->length() >= 22 && startsWith(self, kXzMagic, sizeof kXzMagic) && bytes[6] == 0 &&
           (bytes[7] & 0xF0) == 0;
}

Ref<NSData> compressedData(NSData* self, Ref<NSError>* outError) {
    return compressedDataWithGzipHeader_compressionLevel_error(self, true, 9, outError);
}

Ref<NSData> compressedDataWithGzipHeader_compressionLevel_error(NSData* self, bool gzipHeader, int level,
                                                                Ref<NSError>* outError) {
    if (!self)
        return nullptr;
    OutputBuffer output;
    if (gzipHeader)
        output.append(kGzipHeader, sizeof kGzipHeader);
    ZStream stream(true);
    // A level above 9 goes to zlib as it is, and its refusal becomes the error below.
    int status = stream.open(level < 0 ? Z_DEFAULT_COMPRESSION : level);
    if (status != Z_OK)
        return fail(outError, true, zlibSuggestion(status, stream.message()));
    stream.setInput(self->bytes(), self->length());
    // A bare stream has no trailer to carry the CRC.
    uLong crc = crc32(0, nullptr, 0);
    // With Z_FINISH, Z_OK means that the output room ran out before the stream was complete, so
    // another step is due.
    do
        status = stream.step(output, gzipHeader ? &crc : nullptr);
    while (status == Z_OK);
    if (status != Z_STREAM_END)
        return fail(outError, true, zlibSuggestion(status, stream.message()));
    if (gzipHeader) {
        // The trailer's order is fixed: CRC first, then the uncompressed length.
        appendLittleEndian32(output, static_cast<uint32_t>(crc));
        appendLittleEndian32(output, self->length());
    }
    return output.finish();
}

Ref<NSData> decompressedData(NSData* self, Ref<NSError>* outError) {
    if (!self)
        return nullptr;
    if (self->length() >= 10 && startsWith(self, kGzipMagic, sizeof kGzipMagic))
        return decompressedGzipData(self, outError);
    return fail(outError, false, NS("unrecognized compression format."));
}

Ref<NSData> decompressedGzipData(NSData* self, Ref<NSError>* outError) {
    return decompressedGzipData_maximumLength_error(self, TQDecompressionDefaultMaximumLength, outError);
}

Ref<NSData> decompressedGzipData_maximumLength_error(NSData* self, NSUInteger maximumLength, Ref<NSError>* outError) {
    if (!self)
        return nullptr;
    FILE* header = TQDataOpenForReading(self, outError);
    if (!header)
        return nullptr;
    std::optional<long> headerLength = gzipHeaderLength(header);
    // Closed before the result is examined, so neither outcome leaks the stream.
    std::fclose(header);
    if (!headerLength)
        return fail(outError, false, NS("Unable to decompress gzip data: invalid header"));
    const size_t start = static_cast<size_t>(*headerLength);
    const size_t length = self->length() - start;
    // The trailer alone takes 8 bytes; with fewer left, it would overlap the header.
    if (length <= 7)
        return fail(outError, false, NS("zlib stream is too short"));
    const uint8_t* trailer = self->bytes() + self->length() - 8;
    const uint32_t storedCRC = littleEndian32(trailer), storedLength = littleEndian32(trailer + 4);
    Ref<NSString> tooLong =
        NSString::stringWithFormat(NS("Gzip error: decompressed length exceeds the limit of %lu bytes"), maximumLength);
    // The declared length comes from the input and may be too small, so the loop below checks the
    // real output as well.
    if (storedLength > maximumLength)
        return fail(outError, false, tooLong);

    // One byte past the limit is room enough to see that the limit is passed.
    OutputBuffer output(size_t(maximumLength) + 1);
    ZStream stream(false);
    int status = stream.open(0);
    if (status != Z_OK)
        return fail(outError, false, zlibSuggestion(status, stream.message()));
    // The input still includes the trailer; inflate stops by itself where the deflate data ends.
    stream.setInput(self->bytes() + start, length);
    uLong crc = crc32(0, nullptr, 0);
    do {
        status = stream.step(output, &crc);
        // Checking after every step also means the next one has at least one byte of room.
        if (output.used() > maximumLength)
            return fail(outError, false, tooLong);
    } while (status == Z_OK);
    // Truncated data ends up here: once the input is used up, inflate makes no progress and
    // returns Z_BUF_ERROR instead of Z_OK.
    if (status != Z_STREAM_END)
        return fail(outError, false, zlibSuggestion(status, stream.message()));
    if (storedCRC != crc) {
        return fail(outError, false,
                    NSString::stringWithFormat(NS("CRC error: stored CRC (%08X) does not match computed CRC (%08lX)"),
                                               storedCRC, static_cast<uint32_t>(crc)));
    }
    if (storedLength != output.used()) {
        return fail(
            outError, false,
            NSString::stringWithFormat(NS("Gzip error: stored length (%lu) does not match decompressed length (%lu)"),
                                       storedLength, static_cast<uint32_t>(output.used())));
    }
    return output.finish();
}

FILE* TQDataOpenForReading(NSData* data, Ref<NSError>* outError) {
    auto* state = new DataCookie{data, 0};
    cookie_io_functions_t functions{readData, nullptr, seekData, closeData};
    FILE* stream = data ? fopencookie(state, "r", functions) : nullptr;
    if (!stream) {
        // Read before the delete, which could change errno. The state is deleted by hand because
        // closeData runs only for a stream that was opened.
        int error = data ? errno : EINVAL;
        delete state;
        if (outError)
            *outError = NSError::errorWithDomain_code_userInfo(NSPOSIXErrorDomain, error, nullptr);
    }
    return stream;
}
