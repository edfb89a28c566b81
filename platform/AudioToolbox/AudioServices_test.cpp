/*
 * Checks what can be checked without playing a sound: files and URLs that must be refused, and the
 * counting of vibrations.
 */
#include "platform/AudioToolbox/AudioServices.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/Foundation/NSURL.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"

namespace {

TEST(AudioServices, RefusesWhatIsNoSoundAndVibratesForAlerts) {
    vorn_test::TemporaryFolder folder{"vornix-sounds"};
    std::ofstream(folder.path("text.wav")) << "not a sound";
    // A marker that shows the failed calls leave the result untouched; it also lies below the
    // first number given out, so it names no sound.
    SystemSoundID sound = 77;
    for (const std::string& path : {folder.path("text.wav"), folder.path("missing.wav")})
        EXPECT_EQ(AudioServicesCreateSystemSoundID(NSURL::fileURLWithPath(NSString::stringWithUTF8String(path)).get(), &sound),
                  kAudioServicesSystemSoundUnspecifiedError) << path;
    EXPECT_EQ(AudioServicesCreateSystemSoundID(NSURL::URLWithString(NS("http://127.0.0.1/a.wav")).get(), &sound),
              kAudioServicesSystemSoundUnspecifiedError);
    EXPECT_EQ(sound, 77u);
    EXPECT_EQ(AudioServicesAddSystemSoundCompletion(sound, nullptr, nullptr, nullptr, nullptr),
              kAudioServicesSystemSoundUnspecifiedError);

    // The count is shared by the whole process, so the difference is compared.
    const uint32_t before = AudioServicesVibrationCount();
    AudioServicesPlaySystemSound(kSystemSoundID_Vibrate);
    AudioServicesPlayAlertSound(kSystemSoundID_Vibrate);
    // Two and not three: an alert with the vibrate sound vibrates once.
    EXPECT_EQ(AudioServicesVibrationCount(), before + 2);
}

}  // namespace
