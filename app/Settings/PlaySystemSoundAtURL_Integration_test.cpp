// The alert sound played through SDL's disk driver, the file it writes measured by sox against
// the sound file, and the vibration that goes with it.
#include "app/Settings/PlaySystemSoundAtURL.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/AudioToolbox/AudioServices.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/Foundation/TestSupport/ScopedEnvironment.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"

namespace {

// -1 marks a figure that sox did not report, as neither a length nor an RMS amplitude can be
// negative.
struct Measure {
    double seconds = -1;
    double rms = -1;
};

// The stat effect reports on standard error, hence the redirection. Each line is split at its
// first colon: "Length (seconds):  1.5" gives the name before it, and stod skips the blanks before
// 1.5. The names, inner spaces included, must match what sox prints.
Measure measure(const std::string& soxInput) {
    std::istringstream lines(vorn_test::commandOutput("sox " + soxInput + " stat 2>&1"));
    Measure figures;
    for (std::string line; std::getline(lines, line);) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        const std::string name = line.substr(0, colon);
        if (name == "Length (seconds)")
            figures.seconds = std::stod(line.substr(colon + 1));
        else if (name.starts_with("RMS     amplitude"))
            figures.rms = std::stod(line.substr(colon + 1));
    }
    return figures;
}

void ended(SystemSoundID, void* clientData) { *static_cast<bool*>(clientData) = true; }

struct PlaySystemSoundAtURL_Integration : testing::Test {
    // SDL reads both variables when audio is opened, so they are set before a test makes its first
    // sound.
    PlaySystemSoundAtURL_Integration() {
        environment.set("SDL_AUDIODRIVER", "disk");
        environment.set("SDL_DISKAUDIOFILE", folder.path("played.raw").c_str());
    }
    vorn_test::TemporaryFolder folder{"vornix-alert-sound"};
    vorn_test::ScopedEnvironment environment;
};

TEST_F(PlaySystemSoundAtURL_Integration, PlaysTheFileWholeVibratesOnceAndDisposesOfTheSound) {
    Ref<NSString> path =
        NSString::stringWithUTF8String(std::string(VORNIX_SOURCE_DIR) + "/resources/LocationAlert-Entering.caf");
    // A silent probe queued after the alert tells when it has played; sounds play in turn.
    vorn_test::commandOutput("sox -n -r 22050 -c 1 -b 16 '" + folder.path("probe.wav") + "' trim 0 0.1");
    SystemSoundID probe = 0;
    ASSERT_EQ(AudioServicesCreateSystemSoundID(
                  NSURL::fileURLWithPath(NSString::stringWithUTF8String(folder.path("probe.wav"))).get(), &probe),
              kAudioServicesNoError);
    const uint32_t vibrations = AudioServicesVibrationCount();
    PlaySystemSoundAtURL(NSURL::fileURLWithPath(path));
    EXPECT_EQ(AudioServicesVibrationCount(), vibrations + 1);
    // The callback writes through this variable's address, so it must live until the probe has
    // ended; the wait below sees to that.
    bool probeEnded = false;
    AudioServicesAddSystemSoundCompletion(probe, nullptr, nullptr, ended, &probeEnded);
    AudioServicesPlaySystemSound(probe);
    // Running the loop lets the completion callbacks arrive; ten seconds without the probe's end
    // fails the test.
    ASSERT_TRUE(NSRunLoop::currentRunLoop()->runMode_untilCondition_beforeDate(
        NSDefaultRunLoopMode, [&] { return probeEnded; }, NSDate::dateWithTimeIntervalSinceNow(10)));
    // The alert's sound was made right after the probe and is gone once played.
    EXPECT_EQ(AudioServicesDisposeSystemSoundID(probe + 1), kAudioServicesSystemSoundUnspecifiedError);
    AudioServicesDisposeSystemSoundID(probe);

    const Measure expected = measure("'" + path->UTF8String() + "' -n");
    // Raw samples carry no header, so their format is spelled out. One channel is kept, then zero
    // samples are cut from the front, and between two reversals from the back. The probe is silent
    // too, so what remains is the alert alone.
    const Measure played = measure("-t raw -r 44100 -e signed -b 16 -c 2 '" + folder.path("played.raw") +
                                   "' -n remix 1 silence 1 1s 0 reverse silence 1 1s 0 reverse");
    EXPECT_NEAR(played.seconds, expected.seconds, 0.02);
    EXPECT_NEAR(played.rms, expected.rms, 0.02);
}

// Covers a file that exists but holds text, a file that does not exist, and a null URL. The count
// is compared with its value at the start, so vibrations from other tests do not matter.
TEST_F(PlaySystemSoundAtURL_Integration, AFileThatIsNoSoundNeitherPlaysNorVibrates) {
    std::ofstream(folder.path("notes.caf")) << "not a sound";
    const uint32_t vibrations = AudioServicesVibrationCount();
    for (const std::string& name : {std::string("notes.caf"), std::string("missing.caf")})
        PlaySystemSoundAtURL(NSURL::fileURLWithPath(NSString::stringWithUTF8String(folder.path(name))));
    PlaySystemSoundAtURL(nullptr);
    EXPECT_EQ(AudioServicesVibrationCount(), vibrations);
}

}  // namespace
