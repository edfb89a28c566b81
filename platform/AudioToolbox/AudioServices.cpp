/*
 * Keeps a process-wide table of sounds, decoded whole into memory, and plays them by number.
 * Creating a sound reads its file once and stores the samples under a new number; playing passes
 * the shared samples to the output along with a closure that finds the completion when the sound
 * ends. Vibrating bypasses the table: it is logged and counted. The table has no lock, so its
 * callers must keep to one thread at a time.
 */
#include "platform/AudioToolbox/AudioServices.h"

#include <sndfile.h>

#include <map>

#include "platform/AudioToolbox/SystemSoundOutput.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSURL.h"

namespace {

// The platform plays no system sound longer than this.
constexpr double MaximumSeconds = 30;
// One above kSystemSoundID_Vibrate (0xFFF), so numbers counted up from here do not start on the
// vibrate sound.
constexpr SystemSoundID FirstSound = 0x1000;

struct Completion {
    AudioServicesSystemSoundCompletionProc proc = nullptr;
    void* clientData = nullptr;
};

struct SystemSound {
    // Shared with the output, so disposing of the sound does not take the samples from under a
    // playback in progress.
    std::shared_ptr<const vorn_audio::SoundSamples> samples;
    Completion completion;
};

struct Sounds {
    std::map<SystemSoundID, SystemSound> byID;
    SystemSoundID next = FirstSound;
    uint32_t vibrations = 0;
};

// Made on first use and not deleted, so it is still there for calls made while the process exits.
Sounds& sounds() {
    static Sounds* shared = new Sounds;
    return *shared;
}

std::shared_ptr<vorn_audio::SoundSamples> readSound(const char* path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path, SFM_READ, &info);
    if (!file)
        return nullptr;
    std::shared_ptr<vorn_audio::SoundSamples> sound;
    // Checked before the buffer is sized from the header's frame count. At 44100 Hz the limit is
    // 30 * 44100 = 1323000 frames; a file with no frames passes and gives an empty sound.
    if (info.channels > 0 && info.channels <= 8 && info.samplerate > 0 && info.frames >= 0 &&
        double(info.frames) <= MaximumSeconds * info.samplerate) {
        sound = std::make_shared<vorn_audio::SoundSamples>();
        sound->rate = info.samplerate;
        sound->channels = info.channels;
        sound->samples.resize(size_t(info.frames) * size_t(info.channels));
        const sf_count_t read = sf_readf_short(file, sound->samples.data(), info.frames);
        // The file may hold fewer frames than its header announces, or the read may fail with a
        // negative count; what was not read is cut off.
        sound->samples.resize(size_t(std::max<sf_count_t>(0, read)) * size_t(info.channels));
    }
    sf_close(file);
    return sound;
}

void vibrate() {
    ++sounds().vibrations;
    NSLog(NS("Vibrating (system sound %u)"), unsigned(kSystemSoundID_Vibrate));
}

}  // namespace

OSStatus AudioServicesCreateSystemSoundID(NSURL* url, SystemSoundID* outSound) {
    if (!outSound)
        return kAudioServicesBadSpecifierSizeError;
    if (!url || !url->isFileURL())
        return kAudioServicesSystemSoundUnspecifiedError;
    std::shared_ptr<vorn_audio::SoundSamples> samples = readSound(url->path()->UTF8String().c_str());
    if (!samples)
        return kAudioServicesSystemSoundUnspecifiedError;
    Sounds& all = sounds();
    // The counter moves on even when sounds are disposed of, so a stale number does not turn into
    // the next sound made.
    const SystemSoundID sound = all.next++;
    all.byID[sound] = SystemSound{std::move(samples), {}};
    *outSound = sound;
    return kAudioServicesNoError;
}

OSStatus AudioServicesDisposeSystemSoundID(SystemSoundID sound) {
    return sounds().byID.erase(sound) ? kAudioServicesNoError : kAudioServicesSystemSoundUnspecifiedError;
}

OSStatus AudioServicesAddSystemSoundCompletion(SystemSoundID sound, NSRunLoop*, NSString*,
                                               AudioServicesSystemSoundCompletionProc completion, void* clientData) {
    auto found = sounds().byID.find(sound);
    if (found == sounds().byID.end())
        return kAudioServicesSystemSoundUnspecifiedError;
    // A sound has one completion: a second call replaces the first, and a null procedure means
    // none.
    found->second.completion = Completion{completion, clientData};
    return kAudioServicesNoError;
}

void AudioServicesRemoveSystemSoundCompletion(SystemSoundID sound) {
    if (auto found = sounds().byID.find(sound); found != sounds().byID.end())
        found->second.completion = {};
}

void AudioServicesPlaySystemSound(SystemSoundID sound) {
    if (sound == kSystemSoundID_Vibrate) {
        vibrate();
        return;
    }
    auto found = sounds().byID.find(sound);
    if (found == sounds().byID.end())
        return;
    // The completion named when the sound ends, if the sound is still there then.
    vorn_audio::playSound(found->second.samples, [sound] {
        // Looked up afresh by number, because an iterator kept from the start would dangle once
        // the sound is disposed of. A completion set during playback is therefore called too, and
        // the procedure may dispose of its own sound, as nothing here touches the entry after the
        // call.
        auto playing = sounds().byID.find(sound);
        if (playing != sounds().byID.end() && playing->second.completion.proc)
            playing->second.completion.proc(sound, playing->second.completion.clientData);
    });
}

void AudioServicesPlayAlertSound(SystemSoundID sound) {
    AudioServicesPlaySystemSound(sound);
    // The vibrate sound has already vibrated above and must not count twice. An unknown number
    // plays nothing but still vibrates.
    if (sound != kSystemSoundID_Vibrate)
        vibrate();
}

uint32_t AudioServicesVibrationCount() {
    return sounds().vibrations;
}
