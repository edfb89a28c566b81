#pragma once
// System sounds: short sound files (WAV, AIFF, CAF and the other formats libsndfile reads, 30
// seconds at most) played through the desktop's audio (SDL; its disk driver in CI), one after
// another, with a completion for each sound called on the run loop of the thread that played it
// once the sound has left the device. The device cannot vibrate: the vibrate sound is logged and
// counted.
#include <cstdint>

class NSRunLoop;
class NSString;
class NSURL;

using SystemSoundID = uint32_t;
using OSStatus = int32_t;

// The platform's numbers.
inline constexpr SystemSoundID kSystemSoundID_Vibrate = 0x00000FFF;
enum : OSStatus {
    kAudioServicesNoError = 0,
    kAudioServicesSystemSoundUnspecifiedError = -1500,
    kAudioServicesBadSpecifierSizeError = 0x2173697a,
};

using AudioServicesSystemSoundCompletionProc = void (*)(SystemSoundID sound, void* clientData);

// Reads the file; an error when it is no sound file of a readable format, or too long.
OSStatus AudioServicesCreateSystemSoundID(NSURL* url, SystemSoundID* outSound);
// A sound that is playing finishes first, without its completion.
OSStatus AudioServicesDisposeSystemSoundID(SystemSoundID sound);
// The run loop and mode are where the platform would call the completion; here it is called on
// the playing thread's run loop in its common modes.
OSStatus AudioServicesAddSystemSoundCompletion(SystemSoundID sound, NSRunLoop* runLoop, NSString* mode,
                                               AudioServicesSystemSoundCompletionProc completion, void* clientData);
void AudioServicesRemoveSystemSoundCompletion(SystemSoundID sound);
void AudioServicesPlaySystemSound(SystemSoundID sound);
// As a system sound, and the device vibrates as well.
void AudioServicesPlayAlertSound(SystemSoundID sound);

// How often the device was asked to vibrate.
uint32_t AudioServicesVibrationCount();
