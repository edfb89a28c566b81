#include "platform/AudioToolbox/SDLAudioDevice.h"

#include <SDL.h>
#include <sys/prctl.h>

#include <cstdint>
#include <mutex>

namespace vorn_audio {

namespace {

SDL_AudioFormat sdlFormat(const SampleLayout& layout) {
    switch (layout.encoding) {
    case SampleEncoding::Float32: return layout.bigEndian ? AUDIO_F32MSB : AUDIO_F32LSB;
    case SampleEncoding::Int32: return layout.bigEndian ? AUDIO_S32MSB : AUDIO_S32LSB;
    case SampleEncoding::Int16:
    default: return layout.bigEndian ? AUDIO_S16MSB : AUDIO_S16LSB;
    }
}

// SDL's audio thread is made by the thread that opens the device and takes its timer slack. A
// driver that paces itself by sleeping (the disk driver sleeps between buffers) would otherwise
// oversleep by the default slack of 50 µs at every buffer, several times what handling a buffer
// costs; the thread that opens gets its own slack back at once.
class PreciseTimersForNewThreads {
public:
    PreciseTimersForNewThreads() : _saved(prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0)) {
        if (_saved > 0)
            prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
    }
    ~PreciseTimersForNewThreads() {
        if (_saved > 0)
            prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(_saved), 0, 0, 0);
    }
    PreciseTimersForNewThreads(const PreciseTimersForNewThreads&) = delete;
    PreciseTimersForNewThreads& operator=(const PreciseTimersForNewThreads&) = delete;

private:
    int _saved;
};

}  // namespace

bool SDLAudioDevice::startAudio(std::string* reason) {
    static std::once_flag once;
    static std::string failure;
    std::call_once(once, [] {
        if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            failure = SDL_GetError();
    });
    if (!failure.empty() && reason)
        *reason = failure;
    return failure.empty();
}

int SDLAudioDevice::captureDeviceCount() {
    if (!SDL_WasInit(SDL_INIT_AUDIO))
        return 0;
    int count = SDL_GetNumAudioDevices(1);
    // A driver that names no devices (-1) still may have a default one.
    return count < 0 ? 1 : count;
}

bool SDLAudioDevice::open(bool capture, const SampleLayout& layout, Callback callback, std::string* reason) {
    close();
    if (!startAudio(reason))
        return false;
    if (capture && !callback) {
        if (reason)
            *reason = "a microphone needs a callback";
        return false;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = layout.rate;
    wanted.format = sdlFormat(layout);
    wanted.channels = static_cast<Uint8>(layout.channels);
    wanted.samples = BufferFrames;
    if (callback) {
        wanted.callback = &SDLAudioDevice::deliver;
        wanted.userdata = this;
    }
    _callback = std::move(callback);
    {
        PreciseTimersForNewThreads precise;
        _device = SDL_OpenAudioDevice(nullptr, capture ? 1 : 0, &wanted, nullptr, 0);
    }
    if (_device == 0) {
        if (reason)
            *reason = SDL_GetError();
        _callback = nullptr;
        return false;
    }
    return true;
}

void SDLAudioDevice::setRunning(bool running) {
    if (_device)
        SDL_PauseAudioDevice(_device, running ? 0 : 1);
}

bool SDLAudioDevice::queue(const void* bytes, size_t length, std::string* reason) {
    if (!_device || _callback) {
        if (reason)
            *reason = "no speaker that plays a queue is open";
        return false;
    }
    if (length > UINT32_MAX) {
        if (reason)
            *reason = "more samples than one queueing takes";
        return false;
    }
    if (length > 0 && SDL_QueueAudio(_device, bytes, static_cast<Uint32>(length)) != 0) {
        if (reason)
            *reason = SDL_GetError();
        return false;
    }
    return true;
}

size_t SDLAudioDevice::queuedSize() const { return _device ? SDL_GetQueuedAudioSize(_device) : 0; }

void SDLAudioDevice::close() {
    if (!_device)
        return;
    SDL_CloseAudioDevice(_device);
    _device = 0;
    _callback = nullptr;
}

void SDLAudioDevice::deliver(void* self, uint8_t* stream, int length) {
    static_cast<SDLAudioDevice*>(self)->_callback(stream, static_cast<size_t>(length));
}

}  // namespace vorn_audio
