#pragma once
// The layout of linear PCM samples, as a recording's settings and a sound file's description
// give it.
#include <cstddef>
#include <cstdint>

#include "platform/AudioToolbox/SDLAudioDevice.h"

namespace vorn_avfoundation {

struct AudioFormat {
    double sampleRate = 44100;
    uint32_t channels = 1;
    uint32_t bitsPerChannel = 16;
    bool isFloat = false;
    bool isBigEndian = false;

    uint32_t bytesPerFrame() const { return channels * (bitsPerChannel / 8); }
    // 16- and 32-bit integers and 32-bit floats, from one to eight channels.
    bool isSupported() const {
        return sampleRate >= 1000 && sampleRate <= 384000 && channels >= 1 && channels <= 8 &&
               (isFloat ? bitsPerChannel == 32 : (bitsPerChannel == 16 || bitsPerChannel == 32));
    }
};

// The layout an audio device is opened with for samples of the format.
vorn_audio::SampleLayout sampleLayout(const AudioFormat& format);

// The sample at the bytes, as a float in [-1, 1].
float decodeSample(const uint8_t* at, const AudioFormat& format);
// The count samples from the bytes on, as decodeSample gives each: the layout is looked at once,
// not at every sample, for the audio thread's buffers.
void decodeSamples(const uint8_t* bytes, size_t count, const AudioFormat& format, float* samples);

}  // namespace vorn_avfoundation
