#pragma once
// The audio device that system sounds play on: opened at the first sound, fed the sounds one
// after another converted to its own format, and closed again once everything queued has
// played. A run-loop timer notices each sound's end by how much of the queue the device took.
#include <functional>
#include <memory>
#include <vector>

namespace vorn_audio {

// Interleaved 16-bit samples and their format.
struct SoundSamples {
    std::vector<int16_t> samples;
    int rate = 44100;
    int channels = 1;
};

// The device's format.
inline constexpr int OutputRate = 44100;
inline constexpr int OutputChannels = 2;

// Queues the sound; the ending is called on the current thread's run loop once the device has
// played it, or at once when no device can be opened.
void playSound(std::shared_ptr<const SoundSamples> sound, std::function<void()> ended);

}  // namespace vorn_audio
