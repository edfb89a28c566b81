/*
 * Writes and reads sound files as big-endian chunks. The writer goes from open through append to
 * finish, keeping the offset of the data size so that finish can replace the unknown-size mark
 * with the real count. The reader walks the chunks in order, needs a valid description before the
 * data, and stops at the data chunk. Reader and writer share the header constants, so a change to
 * one layout must be matched in the other.
 */
#include "platform/AVFoundation/CAFFile.h"

#include <cerrno>
#include <cstring>

namespace vorn_avfoundation {

namespace {

constexpr uint32_t LinearPCM = 0x6C70636D;  // 'lpcm'
constexpr uint32_t FlagIsFloat = 1;
constexpr uint32_t FlagIsLittleEndian = 2;
constexpr int64_t UnknownSize = -1;
constexpr size_t FileHeaderLength = 8, ChunkHeaderLength = 12, DescriptionLength = 32, EditCountLength = 4;

// Sends the highest byte first whatever the host's byte order: the value 1 in two bytes becomes 00
// 01.
void putBig(std::vector<uint8_t>& out, uint64_t value, int bytes) {
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

uint64_t getBig(const uint8_t* in, int bytes) {
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = value << 8 | in[i];
    return value;
}

// Copies the bit pattern rather than converting the value, so a sample rate can go through putBig
// as an integer.
uint64_t bitsOf(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

}  // namespace

// Closes without patching the size, so a file that was never finished keeps its unknown-size mark
// and readCAF takes it to the end.
CAFWriter::~CAFWriter() {
    if (_file)
        std::fclose(_file);
}

bool CAFWriter::open(const std::string& path, const AudioFormat& format) {
    // Refuses a second open while a file is still held, which would otherwise lose the handle.
    // errno is set by hand because no system call has failed here.
    if (_file || !format.isSupported()) {
        errno = EINVAL;
        return false;
    }
    _file = std::fopen(path.c_str(), "wb");
    if (!_file)
        return false;
    _dataBytes = 0;
    std::vector<uint8_t> header;
    putBig(header, 0x63616666, 4);  // 'caff'
    putBig(header, 1, 2);
    putBig(header, 0, 2);
    putBig(header, 0x64657363, 4);  // 'desc'
    putBig(header, DescriptionLength, 8);
    putBig(header, bitsOf(format.sampleRate), 8);
    putBig(header, LinearPCM, 4);
    // The format flag is for little-endian, the reverse of isBigEndian: little-endian integers
    // give 2, big-endian floats give 1.
    putBig(header, (format.isFloat ? FlagIsFloat : 0) | (format.isBigEndian ? 0 : FlagIsLittleEndian), 4);
    putBig(header, format.bytesPerFrame(), 4);
    putBig(header, 1, 4);
    putBig(header, format.channels, 4);
    putBig(header, format.bitsPerChannel, 4);
    putBig(header, 0x64617461, 4);  // 'data'
    // Remembered for finish to seek to: 8 bytes of file header, 32 + 12 of description chunk and 4
    // of chunk type put it at 56.
    _dataSizeOffset = static_cast<long>(header.size());
    putBig(header, static_cast<uint64_t>(UnknownSize), 8);
    putBig(header, 0, 4);  // edit count
    // Flushed at once so that the header reaches the file before any samples do.
    if (std::fwrite(header.data(), 1, header.size(), _file) != header.size() || std::fflush(_file) != 0) {
        std::fclose(_file);
        _file = nullptr;
        return false;
    }
    return true;
}

bool CAFWriter::append(const void* frames, size_t byteCount) {
    if (!_file)
        return false;
    if (std::fwrite(frames, 1, byteCount, _file) != byteCount)
        return false;
    _dataBytes += byteCount;
    return true;
}

bool CAFWriter::flush() {
    return _file && std::fflush(_file) == 0;
}

bool CAFWriter::finish() {
    if (!_file)
        return false;
    std::vector<uint8_t> size;
    // The chunk's size covers the edit count too, so 10 bytes of samples are recorded as 14.
    putBig(size, _dataBytes + EditCountLength, 8);
    bool written = std::fflush(_file) == 0 && std::fseek(_file, _dataSizeOffset, SEEK_SET) == 0 &&
                   std::fwrite(size.data(), 1, size.size(), _file) == size.size();
    // fclose stands first so that the file is closed even when an earlier step failed. Its own
    // failure counts, as buffered bytes may be written only then.
    written = std::fclose(_file) == 0 && written;
    _file = nullptr;
    return written;
}

float CAFContents::sample(size_t index) const {
    // Counts samples, not frames, and checks no bounds: in stereo, frame 3's right channel is
    // index 7.
    return decodeSample(data.data() + index * (format.bitsPerChannel / 8), format);
}

// On failure contents may already hold the refused description's format, so use it only when the
// result is true.
bool readCAF(const uint8_t* bytes, size_t length, CAFContents* contents, std::string* reason) {
    auto fail = [&](const char* why) {
        *reason = why;
        return false;
    };
    if (length < FileHeaderLength || getBig(bytes, 4) != 0x63616666 || getBig(bytes + 4, 2) != 1)
        return fail("not a sound file of this format");
    bool described = false;
    // Requiring a whole chunk header here keeps the subtraction for remaining from wrapping below
    // zero.
    for (size_t at = FileHeaderLength; at + ChunkHeaderLength <= length;) {
        const uint64_t type = getBig(bytes + at, 4);
        const int64_t declared = static_cast<int64_t>(getBig(bytes + at + 4, 8));
        const size_t body = at + ChunkHeaderLength, remaining = length - body;
        if (type == 0x64617461) {  // 'data': what was recorded, to the end when its size is unknown
            if (!described)
                return fail("the samples come before their description");
            // The unknown size is let through first, being negative. A known one must hold at
            // least the edit count and fit in what is left of the file.
            if (declared != UnknownSize && (declared < static_cast<int64_t>(EditCountLength) ||
                                            static_cast<uint64_t>(declared) > remaining))
                return fail("the data chunk runs past the end of the file");
            if (remaining < EditCountLength)
                return fail("the data chunk is cut short");
            size_t size = (declared == UnknownSize ? remaining : static_cast<size_t>(declared)) - EditCountLength;
            // Cuts a partial last frame: 10 bytes of 4-byte frames become 8. The divisor cannot be
            // zero, because a description was accepted before this point.
            size -= size % contents->format.bytesPerFrame();
            contents->data.assign(bytes + body + EditCountLength, bytes + body + EditCountLength + size);
            return true;
        }
        // An unknown size is allowed for the data chunk alone. The bound also keeps the step to
        // the next chunk inside the file.
        if (declared < 0 || static_cast<uint64_t>(declared) > remaining)
            return fail("a chunk runs past the end of the file");
        if (type == 0x64657363) {  // 'desc'
            if (declared < static_cast<int64_t>(DescriptionLength))
                return fail("the description is too short");
            const uint8_t* d = bytes + body;
            uint64_t rateBits = getBig(d, 8);
            AudioFormat& format = contents->format;
            std::memcpy(&format.sampleRate, &rateBits, sizeof format.sampleRate);
            const uint32_t flags = static_cast<uint32_t>(getBig(d + 12, 4));
            format.isFloat = flags & FlagIsFloat;
            format.isBigEndian = !(flags & FlagIsLittleEndian);
            format.channels = static_cast<uint32_t>(getBig(d + 24, 4));
            format.bitsPerChannel = static_cast<uint32_t>(getBig(d + 28, 4));
            // A rate that is not a number fails isSupported too, since its comparisons are false.
            // The stored frame size must agree with channels and depth: stereo 16-bit needs 4.
            if (getBig(d + 8, 4) != LinearPCM || getBig(d + 20, 4) != 1 || !format.isSupported() ||
                getBig(d + 16, 4) != format.bytesPerFrame())
                return fail("the samples are not linear PCM of a layout that plays");
            described = true;
        }
        at = body + static_cast<size_t>(declared);
    }
    return fail("the file has no samples");
}

}  // namespace vorn_avfoundation
