/*
 * Maps an AudioFormat to the device's layout and turns stored PCM bytes into floats. Single
 * samples and whole buffers go through the same decoding helpers, so both give the same values.
 */
#include "platform/AVFoundation/AudioFormat.h"

#include <cstring>

namespace vorn_avfoundation {

vorn_audio::SampleLayout sampleLayout(const AudioFormat& format) {
    using vorn_audio::SampleEncoding;
    // Assumes a format that passed isSupported: any integer depth other than 32 falls through to
    // Int16.
    const SampleEncoding encoding = format.isFloat                  ? SampleEncoding::Float32
                                    : format.bitsPerChannel == 32 ? SampleEncoding::Int32
                                                                    : SampleEncoding::Int16;
    return {static_cast<int>(format.sampleRate), static_cast<int>(format.channels), encoding, format.isBigEndian};
}

namespace {

float sixteenBitSample(const uint8_t* at, bool bigEndian) {
    // Little-endian bytes 00 40 make 0x4000, or 16384, which divided by 32768 is 0.5.
    const uint16_t raw = bigEndian ? static_cast<uint16_t>(at[0] << 8 | at[1]) : static_cast<uint16_t>(at[1] << 8 | at[0]);
    return static_cast<int16_t>(raw) / 32768.0f;
}

// One layout's samples, decoded in a loop the compiler can keep tight.
template <class Decode>
void decodeEach(const uint8_t* bytes, size_t count, size_t sampleBytes, float* samples, Decode decode) {
    for (size_t i = 0; i < count; ++i)
        samples[i] = decode(bytes + i * sampleBytes);
}

}  // namespace

float decodeSample(const uint8_t* at, const AudioFormat& format) {
    const bool big = format.isBigEndian;
    if (format.bitsPerChannel == 16)
        return sixteenBitSample(at, big);
    // The top byte is widened first because shifting a promoted int by 24 could reach the sign
    // bit.
    uint32_t raw = big ? static_cast<uint32_t>(at[0]) << 24 | at[1] << 16 | at[2] << 8 | at[3]
                       : static_cast<uint32_t>(at[3]) << 24 | at[2] << 16 | at[1] << 8 | at[0];
    if (format.isFloat) {
        float value;
        std::memcpy(&value, &raw, sizeof value);
        return value;
    }
    // Divides in double, which holds every 32-bit integer exactly, so rounding happens once, in
    // the cast to float. 0xC0000000 gives -0.5.
    return static_cast<float>(static_cast<int32_t>(raw) / 2147483648.0);
}

void decodeSamples(const uint8_t* bytes, size_t count, const AudioFormat& format, float* samples) {
    // The byte order is a constant in this loop, which spares the format checks decodeSample makes
    // for each sample.
    if (format.bitsPerChannel == 16 && !format.isBigEndian) {
        decodeEach(bytes, count, 2, samples, [](const uint8_t* at) { return sixteenBitSample(at, false); });
        return;
    }
    decodeEach(bytes, count, format.bitsPerChannel / 8, samples,
               [&format](const uint8_t* at) { return decodeSample(at, format); });
}

}  // namespace vorn_avfoundation
