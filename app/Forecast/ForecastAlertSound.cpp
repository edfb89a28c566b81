/*
 * Plays through a system sound id that nobody has to hold: the completion callback, registered
 * before playback starts, unregisters itself and then disposes of the id. A null URL returns
 * before any id is created.
 */
#include "app/Forecast/ForecastAlertSound.h"

#include "platform/AudioToolbox/AudioServices.h"
#include "platform/Foundation/NSRunLoop.h"

namespace {
void disposeWhenPlayed(SystemSoundID sound, void*) {
    AudioServicesRemoveSystemSoundCompletion(sound);
    AudioServicesDisposeSystemSoundID(sound);
}
}  // namespace

void ForecastPlayAlertSoundAtURL(NSURL* url) {
    SystemSoundID sound = 0;
    if (!url || AudioServicesCreateSystemSoundID(url, &sound) != kAudioServicesNoError)
        return;
    AudioServicesAddSystemSoundCompletion(sound, NSRunLoop::currentRunLoop(), NSRunLoopCommonModes, &disposeWhenPlayed,
                                          nullptr);
    AudioServicesPlaySystemSound(sound);
    AudioServicesPlaySystemSound(kSystemSoundID_Vibrate);
}
