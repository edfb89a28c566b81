/*
 * Plays sounds one after another through a single speaker device and calls back as each one ends.
 * A sound is converted to the device's layout and appended to its queue, and a running count of
 * bytes marks where it ends there. A repeating timer compares those marks with what the device has
 * taken. When no sound is pending, the device is closed and the timer dropped, and the next sound
 * starts both again.
 */
#include "platform/AudioToolbox/SystemSoundOutput.h"

#include <SDL.h>

#include <bit>
#include <deque>

#include "platform/AudioToolbox/SDLAudioDevice.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/Foundation/NSTimer.h"

namespace vorn_audio {
namespace {

// In seconds; the end of a sound is noticed up to about this much late.
constexpr NSTimeInterval PollInterval = 0.02;
constexpr size_t BytesPerFrame = sizeof(int16_t) * OutputChannels;

// Entries are kept in queue order, so their ends never decrease and poll need look no further than
// the first one not reached.
struct Pending {
    // Where the sound ends among all the bytes queued since the device opened.
    uint64_t end;
    std::function<void()> ended;
};

class Output {
public:
    void play(std::shared_ptr<const SoundSamples> sound, std::function<void()> ended) {
        std::vector<uint8_t> converted;
        if (!open() || !convert(*sound, converted)) {
            // A sound that cannot be played counts as ended at once, before play returns, so the
            // caller is not left waiting.
            ended();
            return;
        }
        std::string reason;
        if (!_device.queue(converted.data(), converted.size(), &reason)) {
            NSLog(NS("Cannot queue a system sound: %s"), reason.c_str());
            ended();
            return;
        }
        // With two channels at 44100 Hz, 0.5 seconds is 22050 frames or 88200 bytes; a sound of
        // 0.3 seconds queued behind it adds 52920 and ends at 141120.
        _queued += converted.size();
        _pending.push_back(Pending{_queued, std::move(ended)});
        _device.setRunning(true);
        // One timer serves all pending sounds. The common modes keep it firing while the run loop
        // is in a tracking mode.
        if (!_timer) {
            _timer = NSTimer::timerWithTimeInterval_repeats_block(PollInterval, true, [this](NSTimer*) { poll(); });
            NSRunLoop::currentRunLoop()->addTimer_forMode(_timer.get(), NSRunLoopCommonModes);
        }
    }

private:
    bool open() {
        if (_device.isOpen())
            return true;
        std::string reason;
        const SampleLayout layout{OutputRate, OutputChannels, SampleEncoding::Int16, std::endian::native == std::endian::big};
        if (!_device.open(false, layout, nullptr, &reason)) {
            NSLog(NS("Cannot open the audio device for system sounds: %s"), reason.c_str());
            return false;
        }
        // A newly opened device has an empty queue, so counting restarts. No older mark is upset,
        // since poll closes the device when nothing is pending.
        _queued = 0;
        return true;
    }

    // SDL's resampler keeps the last stretch of what it was given even when flushed: the sound
    // goes in followed by silence, and what comes out is cut to the sound's own length.
    static bool convert(const SoundSamples& sound, std::vector<uint8_t>& converted) {
        SDL_AudioStream* stream = SDL_NewAudioStream(AUDIO_S16SYS, Uint8(sound.channels), sound.rate, AUDIO_S16SYS,
                                                     OutputChannels, OutputRate);
        if (!stream)
            return false;
        // A tenth of a second of silence, for example 2205 frames at 22050 Hz.
        const std::vector<int16_t> padding(size_t(sound.rate / 10) * size_t(sound.channels), 0);
        bool done = SDL_AudioStreamPut(stream, sound.samples.data(), int(sound.samples.size() * sizeof(int16_t))) == 0 &&
                    SDL_AudioStreamPut(stream, padding.data(), int(padding.size() * sizeof(int16_t))) == 0 &&
                    SDL_AudioStreamFlush(stream) == 0;
        if (done) {
            converted.resize(size_t(SDL_AudioStreamAvailable(stream)));
            const int got = SDL_AudioStreamGet(stream, converted.data(), int(converted.size()));
            done = got >= 0;
            const size_t frames = sound.samples.size() / size_t(sound.channels);
            // The length at the output rate, rounded to the nearest frame: 6615 frames at 22050 Hz
            // become 13230 at 44100 Hz.
            const size_t wanted = (frames * OutputRate + size_t(sound.rate) / 2) / size_t(sound.rate) * BytesPerFrame;
            // Takes no more than the stream delivered, in whole frames, so that the next sound in
            // the queue starts on a frame boundary.
            converted.resize(done ? std::min(wanted, size_t(got) / BytesPerFrame * BytesPerFrame) : 0);
        }
        SDL_FreeAudioStream(stream);
        return done;
    }

    void poll() {
        // Bytes the device has taken from the queue; the last of them may still be in its buffer.
        const uint64_t played = _queued - _device.queuedSize();
        while (!_pending.empty() && _pending.front().end <= played) {
            // Moved out and removed before the call, because the callback may play another sound
            // and so add to the queue of pending ones. That sound then keeps the device and timer
            // going below.
            std::function<void()> ended = std::move(_pending.front().ended);
            _pending.pop_front();
            ended();
        }
        if (_pending.empty()) {
            // Closing waits for the device to play what it took from the queue.
            _device.close();
            _timer->invalidate();
            // Cleared so that the next play makes a new timer, as an invalidated one does not fire
            // again.
            _timer = nullptr;
        }
    }

    SDLAudioDevice _device;
    uint64_t _queued = 0;
    std::deque<Pending> _pending;
    Ref<NSTimer> _timer;
};

Output& output() {
    // Not deleted, so the pointer held by the timer's block stays valid.
    static Output* shared = new Output;
    return *shared;
}

}  // namespace

void playSound(std::shared_ptr<const SoundSamples> sound, std::function<void()> ended) {
    output().play(std::move(sound), std::move(ended));
}

}  // namespace vorn_audio
