// System sounds played through SDL's disk driver, the file it writes measured by sox against the
// sources.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/AudioToolbox/AudioServices.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/Foundation/NSURL.h"
#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/Foundation/TestSupport/ScopedEnvironment.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"

namespace {

// Length and peak amplitude of a sound, the peak on sox's scale where 1 is full volume.
struct Measure {
    double seconds;
    double peak;
};

// sox's own figures for a sound file, or for the disk driver's raw output through the effects
// given after "-n".
Measure measure(const std::string& soxInput) {
    // sox needs an output even when it just measures: "-n" is added unless the caller gave it
    // ahead of its effects. The stat effect reports on the error stream, hence the redirection.
    std::istringstream lines(vorn_test::commandOutput("sox " + soxInput + (soxInput.find(" -n ") == std::string::npos ? " -n" : "") +
                                                      " stat 2>&1"));
    // A figure sox does not report stays at -1, which cannot pass for an empty or silent sound.
    Measure figures{-1, -1};
    for (std::string line; std::getline(lines, line);) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        const std::string name = line.substr(0, colon);
        if (name == "Length (seconds)")
            figures.seconds = std::stod(line.substr(colon + 1));
        else if (name == "Maximum amplitude")
            figures.peak = std::stod(line.substr(colon + 1));
    }
    return figures;
}

struct AudioServices_Integration : testing::Test {
    AudioServices_Integration() {
        // Set before a sound is played, because SDL chooses its driver when its audio starts, and
        // that happens once in the process.
        environment.set("SDL_AUDIODRIVER", "disk");
        environment.set("SDL_DISKAUDIOFILE", folder.path("played.raw").c_str());
    }
    // Here synth holds the options of the file's format; the tone follows from the name. A .wav
    // gets 0.5 seconds at half volume and other files 0.3 seconds at 0.8, so one source cannot be
    // taken for the other when measured.
    std::string make(const std::string& name, const std::string& synth) {
        vorn_test::commandOutput("sox -n " + synth + " '" + folder.path(name) + "' synth " +
                                 (name.ends_with(".wav") ? "0.5 sine 440 vol 0.5" : "0.3 sine 880 vol 0.8"));
        return folder.path(name);
    }
    // Disposes of the sound inside its own completion, so the table entry goes away while the
    // playing code is still calling it.
    static void ended(SystemSoundID sound, void* clientData) {
        static_cast<std::vector<SystemSoundID>*>(clientData)->push_back(sound);
        AudioServicesDisposeSystemSoundID(sound);
    }

    vorn_test::TemporaryFolder folder{"vornix-sounds"};
    vorn_test::ScopedEnvironment environment;
};

TEST_F(AudioServices_Integration, PlaysEachSoundWholeAndCallsItsCompletion) {
    // One source is mono at the output's rate, the other stereo at half of it, so both channel and
    // rate conversion are covered.
    const struct {
        const char* name;
        const char* format;
    } sources[] = {{"tone.wav", "-r 44100 -c 1 -b 16"}, {"chime.caf", "-r 22050 -c 2 -b 16"}};
    for (const auto& source : sources) {
        const std::string path = make(source.name, source.format);
        SystemSoundID sound = 0;
        ASSERT_EQ(AudioServicesCreateSystemSoundID(NSURL::fileURLWithPath(NSString::stringWithUTF8String(path)).get(), &sound),
                  kAudioServicesNoError) << source.name;
        std::vector<SystemSoundID> completed;
        ASSERT_EQ(AudioServicesAddSystemSoundCompletion(sound, nullptr, nullptr, ended, &completed), kAudioServicesNoError);
        AudioServicesPlaySystemSound(sound);
        // The completion comes from a timer on this thread's run loop, so the loop has to run for
        // it to arrive; ten seconds is the limit if it does not.
        ASSERT_TRUE(NSRunLoop::currentRunLoop()->runMode_untilCondition_beforeDate(
            NSDefaultRunLoopMode, [&] { return !completed.empty(); }, NSDate::dateWithTimeIntervalSinceNow(10)));
        EXPECT_EQ(completed, std::vector<SystemSoundID>{sound});
        // The completion disposed of it.
        EXPECT_EQ(AudioServicesDisposeSystemSoundID(sound), kAudioServicesSystemSoundUnspecifiedError);

        // The output closes its device in the same timer call that ran the last completion, before
        // the run loop can return here, so the driver's file is finished when it is measured.
        const Measure expected = measure("'" + path + "'");
        // The device plays silence around the sound until it is closed: that is trimmed.
        const Measure played = measure("-t raw -r 44100 -e signed -b 16 -c 2 '" + folder.path("played.raw") +
                                       "' -n silence 1 1s 0 reverse silence 1 1s 0 reverse");
        // The margin of 0.01 seconds is 441 frames at 44100 Hz, room for the zero samples that
        // trimming takes from the ends of the tone.
        EXPECT_NEAR(played.seconds, expected.seconds, 0.01) << source.name;
        EXPECT_NEAR(played.peak, expected.peak, 0.01) << source.name;
    }
}

}  // namespace
