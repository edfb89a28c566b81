/*
 * Opens SDL's default microphone or speaker and routes its audio callback to a std::function. open
 * starts the audio subsystem if needed and leaves the device paused until setRunning. close must
 * end SDL's calls before the callback is dropped, since they come on another thread.
 */
#include "platform/AVFoundation/SDLAudioDevice.h"

#include <SDL.h>

#include <mutex>

namespace vorn_avfoundation {

namespace {

SDL_AudioFormat sdlFormat(const AudioFormat& format) {
    if (format.isFloat)
        return format.isBigEndian ? AUDIO_F32MSB : AUDIO_F32LSB;
    if (format.bitsPerChannel == 32)
        return format.isBigEndian ? AUDIO_S32MSB : AUDIO_S32LSB;
    return format.isBigEndian ? AUDIO_S16MSB : AUDIO_S16LSB;
}

}  // namespace

bool SDLAudioDevice::startAudio(std::string* reason) {
    static std::once_flag once;
    static std::string failure;
    // The outcome of the first attempt is kept for the whole process: later calls report the same
    // failure and do not try again.
    std::call_once(once, [] {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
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

bool SDLAudioDevice::open(bool capture, const AudioFormat& format, Callback callback, std::string* reason) {
    // Drops any earlier device first, so a failed open leaves none open.
    close();
    if (!startAudio(reason))
        return false;
    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(format.sampleRate);
    wanted.format = sdlFormat(format);
    wanted.channels = static_cast<Uint8>(format.channels);
    // About 23 ms at 44.1 kHz: meters read 30 times a second find new samples at every reading.
    wanted.samples = 1024;
    wanted.callback = &SDLAudioDevice::deliver;
    wanted.userdata = this;
    // Stored before the device opens, so that it is in place by the time SDL can call deliver.
    _callback = std::move(callback);
    // The null name picks the default device. Allowing no changes makes SDL convert, so the
    // callback sees exactly the wanted layout.
    _device = SDL_OpenAudioDevice(nullptr, capture ? 1 : 0, &wanted, nullptr, 0);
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

void SDLAudioDevice::close() {
    if (!_device)
        return;
    // Must come before the callback is cleared: a call under way would otherwise find it empty.
    SDL_CloseAudioDevice(_device);
    _device = 0;
    _callback = nullptr;
}

void SDLAudioDevice::deliver(void* self, uint8_t* stream, int length) {
    // SDL takes a plain function, so the object travels as userdata and must stay at the same
    // address while the device is open.
    static_cast<SDLAudioDevice*>(self)->_callback(stream, static_cast<size_t>(length));
}

}  // namespace vorn_avfoundation
