#pragma once
// Sound files in the core audio format: a header, a description of linear PCM samples and the
// data chunk, which comes last. A writer opens the data chunk with its size "unknown" (-1),
// which a reader takes as "to the end of the file", and writes the real size only when it
// finishes: a recording cut short by a crash or an interruption still reads back, up to its
// last whole frame.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/AVFoundation/AudioFormat.h"

namespace vorn_avfoundation {

class CAFWriter {
public:
    CAFWriter() = default;
    ~CAFWriter();
    CAFWriter(const CAFWriter&) = delete;
    CAFWriter& operator=(const CAFWriter&) = delete;

    // Creates or truncates the file and writes its header; errno tells a failure.
    bool open(const std::string& path, const AudioFormat& format);
    // Appends frames already in the file's sample layout.
    bool append(const void* frames, size_t byteCount);
    // Hands what was appended to the file system, so a process that dies later leaves it.
    bool flush();
    // Writes the data size and closes the file.
    bool finish();
    bool isOpen() const { return _file != nullptr; }

private:
    FILE* _file = nullptr;
    long _dataSizeOffset = 0;
    uint64_t _dataBytes = 0;
};

struct CAFContents {
    AudioFormat format;
    // The data chunk's sample bytes, as stored.
    std::vector<uint8_t> data;
    uint64_t frameCount() const { return data.size() / format.bytesPerFrame(); }
    // Sample i (frame-major) as a float in [-1, 1].
    float sample(size_t index) const;
};

// False (with the reason) for a file that is not a linear PCM sound file we can play, whose
// chunks run past its end, or whose data chunk is missing.
bool readCAF(const uint8_t* bytes, size_t length, CAFContents* contents, std::string* reason);

}  // namespace vorn_avfoundation
