#pragma once
// One open device of SDL's audio, the one wrapper of it that system sounds, recorders and players
// share. A microphone hands its samples to the callback; a speaker takes them from the callback
// or, opened without one, plays what was queued. Callbacks run on SDL's audio thread, in buffers
// of BufferFrames frames, in the sample layout asked for (SDL converts for the hardware). Which
// driver SDL uses is its own choice, or SDL_AUDIODRIVER's: the disk driver reads a capture from a
// file and writes playback to one, so tests run without a sound card.
#include <cstdint>
#include <functional>
#include <string>

namespace vorn_audio {

enum class SampleEncoding { Int16, Int32, Float32 };

struct SampleLayout {
    int rate = 44100;
    int channels = 1;
    SampleEncoding encoding = SampleEncoding::Int16;
    bool bigEndian = false;
};

class SDLAudioDevice {
public:
    using Callback = std::function<void(uint8_t* buffer, size_t length)>;
    // About 23 ms at 44.1 kHz: meters read 30 times a second find new samples at every reading.
    static constexpr int BufferFrames = 1024;

    // Starts SDL's audio for the process, once; false with SDL's reason.
    static bool startAudio(std::string* reason);
    // Devices of capture the driver offers (0 before startAudio).
    static int captureDeviceCount();

    SDLAudioDevice() = default;
    ~SDLAudioDevice() { close(); }
    SDLAudioDevice(const SDLAudioDevice&) = delete;
    SDLAudioDevice& operator=(const SDLAudioDevice&) = delete;

    // Opens the default device, paused. A capture device needs a callback.
    bool open(bool capture, const SampleLayout& layout, Callback callback, std::string* reason);
    void setRunning(bool running);
    // For a speaker opened without a callback: appends samples to what it plays, and how many of
    // the bytes queued it has not taken yet.
    bool queue(const void* bytes, size_t length, std::string* reason);
    size_t queuedSize() const;
    // Waits for a callback under way to return; a speaker first plays what it took.
    void close();
    bool isOpen() const { return _device != 0; }

private:
    static void deliver(void* self, uint8_t* stream, int length);

    uint32_t _device = 0;
    Callback _callback;
};

}  // namespace vorn_audio
