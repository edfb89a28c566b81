// Recording and playing through SDL's disk driver, which reads the microphone from a file and
// writes the speaker to one, checked by outside readers of the sound file: sndfile-info and
// python's soundfile (libsndfile) for the file and its samples, sox for the levels.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/AVFoundation/AVAudioPlayer.h"
#include "platform/AVFoundation/AVAudioRecorder.h"
#include "platform/AVFoundation/AVAudioSession.h"
#include "platform/AVFoundation/AVAudioSettings.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/Foundation/TestSupport/ScopedEnvironment.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"

namespace {

// The rate a recorder takes when its settings are null; the microphone file is written at the same
// rate, so samples compare one to one.
constexpr int Rate = 44100;

// A file that cannot be opened gives an empty vector, so a comparison needs a size check first.
std::vector<uint8_t> contentsOf(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

// Collects the calls of all three delegates in one list, so a test can check their order across
// objects as well as their number.
struct Trace : AVAudioRecorderDelegate, AVAudioPlayerDelegate, AVAudioSessionDelegate {
    std::vector<std::string> calls;
    void audioRecorderDidFinishRecording_successfully(AVAudioRecorder*, bool ok) override {
        calls.push_back(ok ? "recorder finished" : "recorder failed");
    }
    void audioRecorderBeginInterruption(AVAudioRecorder*) override { calls.push_back("recorder interrupted"); }
    void audioPlayerDidFinishPlaying_successfully(AVAudioPlayer*, bool ok) override {
        calls.push_back(ok ? "player finished" : "player failed");
    }
    void beginInterruption() override { calls.push_back("session interrupted"); }
    void inputIsAvailableChanged(bool available) override {
        calls.push_back(available ? "input available" : "input gone");
    }
    void endInterruption() override { calls.push_back("session resumed"); }
};

class AVAudioRecording_Integration : public ::testing::Test {
protected:
    void SetUp() override {
        // The driver is chosen when SDL's audio starts, once a process; the files at each open.
        _environment.set("SDL_AUDIODRIVER", "disk");
        // With no delay the disk driver does not wait between buffers, so capture can run ahead of
        // real time.
        _environment.set("SDL_DISKAUDIODELAY", "0");
        _environment.set("SDL_DISKAUDIOFILEIN", _folder.path("microphone.raw").c_str());
        _environment.set("SDL_DISKAUDIOFILE", _folder.path("speaker.raw").c_str());
        writeMicrophone();
        AVAudioSession* session = AVAudioSession::sharedInstance();
        // The category covers both directions and is set before the session is made active. A
        // failed ASSERT here keeps the test body from running.
        ASSERT_TRUE(session->setCategory_error(AVAudioSessionCategoryPlayAndRecord, nullptr));
        Ref<NSError> error;
        ASSERT_TRUE(session->setActive_error(true, &error)) << "SDL's disk driver must start";
        session->setDelegate(&trace);
    }
    // The shared session outlives the fixture, so it must let go of trace before trace is
    // destroyed.
    void TearDown() override { AVAudioSession::sharedInstance()->setDelegate(nullptr); }

    // Three seconds at 16 bits: a 441 Hz tone at half scale.
    void writeMicrophone() {
        std::vector<int16_t> samples(3 * Rate);
        // One period is 44100 / 441 = 100 samples, so sample 25 is the first peak at 16384, half
        // of 32768. The meters should show that peak as 20 log10(0.5) = -6.02 dB.
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<int16_t>(std::lround(16384 * std::sin(2 * M_PI * 441 * double(i) / Rate)));
        std::ofstream(_folder.path("microphone.raw"), std::ios::binary)
            .write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 2));
    }

    // Turns the run loop until the condition holds, giving up after ten seconds. The tests need it
    // for whatever is answered on the main queue, such as a player's finished.
    static bool runLoopUntil(const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            // A date in the past makes each pass handle what is ready without waiting; the sleep
            // below keeps the loop from spinning.
            NSRunLoop::currentRunLoop()->runMode_beforeDate(NSDefaultRunLoopMode, NSDate::distantPast().get());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // Answers a recorder that is still running, with at least that many seconds captured; the
    // condition is polled, so the length is not exact. The checks are EXPECTs because an ASSERT
    // cannot be used in a function that returns a value.
    Ref<AVAudioRecorder> recordAbout(double seconds, const std::string& name) {
        auto recorder = make<AVAudioRecorder>();
        Ref<NSError> error;
        EXPECT_TRUE(recorder->initWithURL_settings_error(_folder.url(name).get(), nullptr, &error));
        recorder->setDelegate(&trace);
        // Set before record, so that the meters take in the first buffer too.
        recorder->setMeteringEnabled(true);
        EXPECT_TRUE(recorder->record());
        EXPECT_TRUE(recorder->isRecording());
        EXPECT_TRUE(runLoopUntil([&] { return recorder->currentTime() >= seconds; }));
        return recorder;
    }

    // Python's soundfile reads the recording and compares its samples with the microphone's.
    std::string soundfileReport(const std::string& name) {
        // Prints the rate, the dimensions, whether there are samples and whether they agree:
        // "44100 1 True True" is a mono recording that matches. Only the common length n is
        // compared; samples past the microphone's end must be zero.
        return vorn_test::commandOutput(
            "/usr/bin/python3 -c \"import soundfile, numpy, sys\n"
            "data, rate = soundfile.read(sys.argv[1], dtype='int16')\n"
            "microphone = numpy.fromfile(sys.argv[2], dtype='<i2')\n"
            "n = min(len(data), len(microphone))\n"
            "same = bool((data[:n] == microphone[:n]).all()) and not data[n:].any()\n"
            "print(rate, data.ndim, len(data) > 0, same)\" " +
            _folder.path(name) + " " + _folder.path("microphone.raw"));
    }

    vorn_test::TemporaryFolder _folder{"vornix-audio"};
    vorn_test::ScopedEnvironment _environment;
    Trace trace;
};

// Reads one amplitude from sox's output as decibels of full scale. The sign is dropped first,
// since the minimum is negative: -0.5 gives -6.02. A missing label gives NAN, which fails
// EXPECT_NEAR, as no comparison with it holds.
double decibelsOfSoxLine(const std::string& stat, const char* label) {
    std::smatch match;
    if (!std::regex_search(stat, match, std::regex(std::string(label) + R"(:\s+(-?[0-9.]+))")))
        return NAN;
    return 20 * std::log10(std::fabs(std::stod(match[1])));
}

TEST_F(AVAudioRecording_Integration, ARecordingHoldsTheMicrophonesSamplesAndItsMetersMatchSox) {
    EXPECT_TRUE(AVAudioSession::sharedInstance()->inputIsAvailable());
    Ref<AVAudioRecorder> recorder = recordAbout(1.0, "Recording.caf");
    recorder->stop();
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_EQ(trace.calls, std::vector<std::string>{"recorder finished"});
    // No earlier update has taken any levels, so this one reaches back to the first buffer.
    recorder->updateMeters();

    const std::string path = _folder.path("Recording.caf");
    const std::string info = vorn_test::commandOutput("sndfile-info " + path);
    EXPECT_NE(info.find("Sample Rate : 44100"), std::string::npos) << info;
    EXPECT_NE(info.find("Channels    : 1"), std::string::npos) << info;
    // The frame count is kept after stop. Rounding undoes the division by the rate, where a
    // product such as 44099.9999 would otherwise be cut to 44099.
    const long frames = std::lround(recorder->currentTime() * Rate);
    EXPECT_NE(info.find("Frames      : " + std::to_string(frames)), std::string::npos) << info;
    EXPECT_EQ(soundfileReport("Recording.caf"), "44100 1 True True\n");

    // The meters measured everything recorded, which sox measures too.
    const std::string stat = vorn_test::commandOutput("sox " + path + " -n stat 2>&1");
    EXPECT_NEAR(recorder->averagePowerForChannel(0), decibelsOfSoxLine(stat, "RMS     amplitude"), 0.01) << stat;
    const double peak = std::max(decibelsOfSoxLine(stat, "Maximum amplitude"), decibelsOfSoxLine(stat, "Minimum amplitude"));
    EXPECT_NEAR(recorder->peakPowerForChannel(0), peak, 0.01) << stat;
    EXPECT_NEAR(recorder->peakPowerForChannel(0), -6.02, 0.01);
}

TEST_F(AVAudioRecording_Integration, AnInterruptedRecordingThatNeverStoppedStillReads) {
    Ref<AVAudioRecorder> recorder = recordAbout(0.5, "Interrupted.caf");
    // Plays the driver's part: the recorder pauses and reports before the session's own delegate
    // is called. The end of the interruption reaches only the session's delegate, and the recorder
    // stays paused.
    AVAudioSession::sharedInstance()->audioDriverDidBeginInterruption();
    EXPECT_FALSE(recorder->isRecording());
    AVAudioSession::sharedInstance()->audioDriverDidEndInterruption();
    EXPECT_EQ(trace.calls, (std::vector<std::string>{"recorder interrupted", "session interrupted", "session resumed"}));

    // As a crash would leave it: the data size still unknown, which libsndfile refuses and our
    // reader takes as "to the end".
    std::vector<uint8_t> file = contentsOf(_folder.path("Interrupted.caf"));
    std::vector<uint8_t> microphone = contentsOf(_folder.path("microphone.raw"));
    vorn_avfoundation::CAFContents contents;
    std::string reason;
    ASSERT_TRUE(vorn_avfoundation::readCAF(file.data(), file.size(), &contents, &reason)) << reason;
    // An empty recording would make the comparison below hold without proving anything.
    ASSERT_GT(contents.data.size(), 0u);
    EXPECT_TRUE(std::equal(contents.data.begin(), contents.data.end(), microphone.begin()));
    auto player = make<AVAudioPlayer>();
    Ref<NSError> error;
    ASSERT_TRUE(player->initWithContentsOfURL_error(_folder.url("Interrupted.caf").get(), &error));
    // Both are frame counts over the same rate, so they agree to within one frame, though the
    // recorder still has the file open: each buffer was flushed as it came.
    EXPECT_NEAR(player->duration(), recorder->currentTime(), 1.0 / Rate);
}

TEST_F(AVAudioRecording_Integration, APlayerPlaysTheRecordingToTheSpeakerAndSaysWhenItIsDone) {
    Ref<AVAudioRecorder> recorder = recordAbout(0.25, "Short.caf");
    recorder->stop();
    // Drops "recorder finished", which would end the wait below before the player had played.
    trace.calls.clear();

    auto player = make<AVAudioPlayer>();
    Ref<NSError> error;
    ASSERT_TRUE(player->initWithContentsOfURL_error(_folder.url("Short.caf").get(), &error));
    player->setDelegate(&trace);
    player->setMeteringEnabled(true);
    ASSERT_TRUE(player->play());
    // Holds even if the audio thread has already reached the end, because finished waits for the
    // main queue, which has not run yet.
    EXPECT_TRUE(player->isPlaying());
    ASSERT_TRUE(runLoopUntil([&] { return !trace.calls.empty(); }));
    EXPECT_EQ(trace.calls, std::vector<std::string>{"player finished"});
    EXPECT_FALSE(player->isPlaying());
    player->updateMeters();
    EXPECT_NEAR(player->peakPowerForChannel(0), -6.02, 0.01);

    std::vector<uint8_t> speaker = contentsOf(_folder.path("speaker.raw"));
    std::vector<uint8_t> microphone = contentsOf(_folder.path("microphone.raw"));
    // Two bytes a frame, 16-bit mono: 0.25 seconds is 11025 frames, or 22050 bytes.
    const size_t played = static_cast<size_t>(std::lround(player->duration() * Rate)) * 2;
    // The speaker's file can be longer, since the player fills out its last buffer, and later
    // ones, with silence.
    ASSERT_GE(speaker.size(), played);
    EXPECT_TRUE(std::equal(speaker.begin(), speaker.begin() + static_cast<long>(played), microphone.begin()))
        << "the speaker got the samples the microphone gave";
}

// Whether a microphone is there follows the category and the driver's devices; the delegate
// hears of a change only.
TEST_F(AVAudioRecording_Integration, TheSessionTellsWhenInputComesAndGoesAndGrantsRecording) {
    AVAudioSession* session = AVAudioSession::sharedInstance();
    EXPECT_TRUE(session->inputIsAvailable());
    // Input was available before and still is, so this notice adds no call to the trace.
    session->audioDriverInputDevicesChanged();
    ASSERT_TRUE(session->setCategory_error(AVAudioSessionCategoryPlayback, nullptr));
    EXPECT_FALSE(session->inputIsAvailable()) << "playback alone records nothing";
    session->audioDriverInputDevicesChanged();
    ASSERT_TRUE(session->setCategory_error(AVAudioSessionCategoryPlayAndRecord, nullptr));
    session->audioDriverInputDevicesChanged();
    Ref<NSError> error;
    EXPECT_FALSE(session->setCategory_error(NS("AVAudioSessionCategorySoloAmbient"), &error));
    EXPECT_EQ(trace.calls, (std::vector<std::string>{"input gone", "input available"}));

    bool answered = false, granted = false;
    session->requestRecordPermission([&](bool answer) {
        answered = true;
        granted = answer;
    });
    EXPECT_FALSE(answered) << "the answer comes later, on the main queue";
    ASSERT_TRUE(runLoopUntil([&] { return answered; }));
    EXPECT_TRUE(granted);
}

TEST_F(AVAudioRecording_Integration, SettingsAndFilesThatCannotBeUsedAreRefusedWithAnError) {
    auto recorder = make<AVAudioRecorder>();
    Ref<NSError> error;
    // The recorder does not take this format ID, and init answers false before it registers with
    // the session.
    EXPECT_FALSE(recorder->initWithURL_settings_error(
        _folder.url("x.caf").get(),
        NSDictionary::dictionaryWithObject_forKey(NSNumber::numberWithInt(0x61616320).get(), AVFormatIDKey).get(),
        &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), kAudioFormatUnsupportedDataFormatError);

    auto player = make<AVAudioPlayer>();
    // Cleared, so the next ASSERT cannot pass on the recorder's error.
    error = nullptr;
    EXPECT_FALSE(player->initWithData_error(make<NSData>(std::vector<uint8_t>{'R', 'I', 'F', 'F'}).get(), &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), kAudioFileUnsupportedFileTypeError);
}

}  // namespace
