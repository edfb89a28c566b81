/*
 * Makes a system sound for one playing: the completion callback, not the caller, removes itself
 * and disposes of the sound.
 */
#include "app/Settings/PlaySystemSoundAtURL.h"

#include "platform/AudioToolbox/AudioServices.h"

namespace {
void disposeWhenPlayed(SystemSoundID sound, void*) {
    AudioServicesRemoveSystemSoundCompletion(sound);
    AudioServicesDisposeSystemSoundID(sound);
}
}  // namespace

void PlaySystemSoundAtURL(NSURL* url) {
    SystemSoundID sound = 0;
    if (!url || AudioServicesCreateSystemSoundID(url, &sound) != kAudioServicesNoError)
        return;
    // Added before playing, so that the end cannot be missed.
    AudioServicesAddSystemSoundCompletion(sound, nullptr, nullptr, &disposeWhenPlayed, nullptr);
    AudioServicesPlaySystemSound(sound);
    AudioServicesPlaySystemSound(kSystemSoundID_Vibrate);
}
