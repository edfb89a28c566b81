#pragma once
// One open device of SDL's audio: a microphone handing samples to the callback or a speaker
// taking them from it, on SDL's audio thread, in the sample layout asked for (SDL converts for
// the hardware). Which driver SDL uses is its own choice, or SDL_AUDIODRIVER's: the disk driver
// reads a capture from a file and writes playback to one, so tests run without a sound card.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/AVFoundation/AudioFormat.h"

namespace vorn_avfoundation {

class SDLAudioDevice {
public:
    using Callback = std::function<void(uint8_t* buffer, size_t length)>;

    // Starts SDL's audio for the process, once; false with SDL's reason.
    static bool startAudio(std::string* reason);
    // Devices of capture the driver offers (0 before startAudio).
    static int captureDeviceCount();

    SDLAudioDevice() = default;
    ~SDLAudioDevice() { close(); }
    SDLAudioDevice(const SDLAudioDevice&) = delete;
    SDLAudioDevice& operator=(const SDLAudioDevice&) = delete;

    // Opens the default device, paused.
    bool open(bool capture, const AudioFormat& format, Callback callback, std::string* reason);
    void setRunning(bool running);
    // Waits for a callback under way to return.
    void close();
    bool isOpen() const { return _device != 0; }

private:
    static void deliver(void* self, uint8_t* stream, int length);

    uint32_t _device = 0;
    Callback _callback;
};

}  // namespace vorn_avfoundation
