// Recording and playing on the attachments tab through SDL's disk driver, which reads the
// microphone from a file (a tone, then silence) and writes the speaker to one: the recording is
// stored as "Audio.caf" (checked by sndfile-info and python's soundfile against the microphone's
// samples), recording and playing exclude each other, a recording still running is stored before
// the editor goes, and playback drives the meters, whose levels agree with what sox measures of
// the speaker's file.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <thread>

#include "app/Classes/Editors/Action/ActionEditorAttachmentsTab.h"
#include "app/Classes/Editors/Attachments/AudioLevelMeterView.h"
#include "app/Classes/Editors/Attachments/AudioLevelsView.h"
#include "app/TestSupport/EditorFixture.h"
#include "model/TQMAttachment.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/Foundation/TestSupport/ScopedEnvironment.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"

namespace {

constexpr int Rate = 44100;

// One sampling step of the meters (the timer's updateLevels) with where the playback stood
// just before and just after it: when the playback moved on between two steps, the levels
// describe samples played between the step before's "before" and this step's "after".
struct MeterReading {
    double playedBefore;
    double playedAfter;
    float averageDecibels;
    float peakDecibels;
    CGFloat averageBarWidth;  // the drawn part of the average meter, in points
    CGFloat meterWidth;
};

// sox's peak and RMS amplitude, in decibels of full scale, of a stretch of the speaker's file.
std::pair<double, double> soxLevels(const std::string& speaker, double from, double to) {
    const std::string stat =
        vorn_test::commandOutput("sox -t raw -r " + std::to_string(Rate) + " -e signed -b 16 -c 1 " + speaker + " -n trim " +
                                 std::to_string(from) + " =" + std::to_string(to) + " stat 2>&1");
    auto amplitude = [&](const std::string& label) {
        const size_t at = stat.find(label);
        return at == std::string::npos ? -1.0 : std::stod(stat.substr(stat.find(':', at) + 1));
    };
    auto decibels = [](double value) { return value > 0 ? 20 * std::log10(value) : -160.0; };
    return {decibels(amplitude("Maximum amplitude")), decibels(amplitude("RMS     amplitude"))};
}

// The speaker's file holds the tone for its first half second, then silence. Levels sampled from
// samples all inside the tone agree with sox's levels of the tone; levels sampled from samples
// all inside the silence read -160 dB with an empty bar, and sox finds nothing there either.
void expectMetersAgreeWithSox(const std::vector<MeterReading>& readings, const std::string& speaker) {
    const auto [tonePeak, toneRMS] = soxLevels(speaker, 0.02, 0.48);
    const auto [silencePeak, silenceRMS] = soxLevels(speaker, 0.55, 0.95);
    EXPECT_NEAR(tonePeak, -6.02, 0.1) << "the speaker played the tone";
    EXPECT_EQ(silencePeak, -160.0);
    EXPECT_EQ(silenceRMS, -160.0);
    int inTone = 0, inSilence = 0;
    for (size_t index = 1; index < readings.size(); ++index) {
        const MeterReading& previous = readings[index - 1];
        const MeterReading& reading = readings[index];
        // An update that finds nothing new played keeps the levels it had, so only a reading whose
        // playback moved on between the two steps is sure to describe new samples.
        if (reading.playedBefore <= previous.playedAfter)
            continue;
        const double from = previous.playedBefore, to = reading.playedAfter;
        if (to <= 0.49) {
            ++inTone;
            EXPECT_NEAR(reading.peakDecibels, tonePeak, 0.5) << from << " to " << to << " s";
            EXPECT_NEAR(reading.averageDecibels, toneRMS, 0.5) << from << " to " << to << " s";
            EXPECT_NEAR(reading.averageBarWidth, reading.meterWidth * std::pow(10, 0.05 * toneRMS), 2)
                << "the bar shows 10^(dB/20) of its width, " << from << " to " << to << " s";
        } else if (from >= 0.51) {
            ++inSilence;
            EXPECT_EQ(reading.averageDecibels, -160) << from << " to " << to << " s";
            EXPECT_EQ(reading.peakDecibels, -160) << from << " to " << to << " s";
            EXPECT_EQ(reading.averageBarWidth, 0) << "silence shows as an empty bar, " << from << " to " << to << " s";
        }
    }
    EXPECT_GT(inTone, 0) << "no levels were sampled inside the tone";
    EXPECT_GT(inSilence, 0) << "no levels were sampled inside the silence";
}

class ActionEditorAttachmentsRecording_Integration : public vorn_test::EditorFixture {
protected:
    void SetUp() override {
        // The driver is chosen when SDL's audio starts, once a process; the files at each open.
        audio.set("SDL_AUDIODRIVER", "disk");
        // Buffers at the pace of real time, so the meters' timer samples the playback.
        audio.set("SDL_DISKAUDIODELAY", "23");
        audio.set("SDL_DISKAUDIOFILEIN", folder.path("microphone.raw").c_str());
        audio.set("SDL_DISKAUDIOFILE", folder.path("speaker.raw").c_str());
        // Half a second of a 441 Hz tone at half scale, then silence.
        std::vector<int16_t> samples(3 * Rate, 0);
        for (size_t i = 0; i < size_t(Rate / 2); ++i)
            samples[i] = static_cast<int16_t>(std::lround(16384 * std::sin(2 * M_PI * 441 * double(i) / Rate)));
        std::ofstream(folder.path("microphone.raw"), std::ios::binary)
            .write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 2));
        EditorFixture::SetUp();
    }
    void TearDown() override {
        if (editor) {
            editor->dismissEditorAnimated(false);
            editor->setAction(nullptr);
        }
        EditorFixture::TearDown();
    }
    ActionEditorAttachmentsTab* openTab(TQMTask* action) {
        editor = make<ActionEditor>();
        editor->setAction(action);
        editor->presentEditorAnimated(false);
        host.advance(1);
        editor->selectEditorTabWithTag_animated(ActionEditorAttachmentsTab::Tag, false);
        host.advance(1);
        return cast<ActionEditorAttachmentsTab>(editor->selectedEditorTab());
    }
    // The audio runs in real time, the application's timers on the host's clock: both move on.
    bool runLoopUntil(const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            host.advance(0.01);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    vorn_test::TemporaryFolder folder{"vornix-recording"};
    vorn_test::ScopedEnvironment audio;
    Ref<ActionEditor> editor;
};

TEST_F(ActionEditorAttachmentsRecording_Integration, ARecordingIsStoredBeforeTheEditorGoesAndPlaysBackWithMeters) {
    TQMTask* action = task("Dictate the letter");
    settle();
    ActionEditorAttachmentsTab* tab = openTab(action);
    ASSERT_NE(tab, nullptr);
    ASSERT_TRUE(tab->recordButton()->isEnabled()) << "the disk driver offers a microphone";

    tab->startRecordWithPermission();
    ASSERT_TRUE(tab->isRecording());
    EXPECT_EQ(tab->audioLevelsView()->audioRecorder(), tab->audioRecorder()) << "the meters follow the recorder";
    EXPECT_EQ(tab->tableView_numberOfRowsInSection(tab->tableView(), 0), 1) << "the extra row of the meters";
    EXPECT_FALSE(tab->tableView_canEditRowAtIndexPath(tab->tableView(), indexPathForRow_inSection(0, 0).get()));
    ASSERT_TRUE(runLoopUntil([&] { return tab->audioRecorder()->currentTime() >= 1.0; }));
    const double recorded = tab->audioRecorder()->currentTime();

    // The editor going away stops the recording and stores it first.
    tab->editorWillDismiss();
    EXPECT_FALSE(tab->isRecording());
    ASSERT_EQ(tab->attachments()->count(), 1u);
    auto* audio = cast<TQMAttachment>(tab->attachments()->objectAtIndex(0));
    EXPECT_EQ(std::string(cast<NSString>(audio->valueForKey(NS("name")).get())->UTF8String()), "Audio.caf");
    Ref<NSData> caf = tab->dataForAttachment(audio);
    ASSERT_NE(caf, nullptr);
    ASSERT_TRUE(caf->writeToFile_options_error(NSString::stringWithUTF8String(folder.path("stored.caf")).get(), 0, nullptr));
    const std::string info = vorn_test::commandOutput("sndfile-info " + folder.path("stored.caf"));
    EXPECT_NE(info.find("Frames      : " + std::to_string(std::lround(recorded * Rate))), std::string::npos) << info;
    EXPECT_EQ(vorn_test::commandOutput("/usr/bin/python3 -c \"import soundfile, numpy, sys\n"
                                       "data, rate = soundfile.read(sys.argv[1], dtype='int16')\n"
                                       "microphone = numpy.fromfile(sys.argv[2], dtype='<i2')\n"
                                       "print(rate, bool((data == microphone[:len(data)]).all()))\" " +
                                       folder.path("stored.caf") + " " + folder.path("microphone.raw")),
              "44100 True\n");

    // Playing it back: the row shows the meters, which follow the tone.
    tab->openAttachmentAtIndexPath(indexPathForRow_inSection(0, 0).get());
    ASSERT_TRUE(tab->isPlaying());
    EXPECT_EQ(tab->playbackAttachmentIndex(), 0);
    EXPECT_EQ(tab->audioLevelsView()->audioPlayer(), tab->audioPlayer());
    tab->startRecordWithPermission();
    EXPECT_FALSE(tab->isRecording()) << "never both";
    EXPECT_FALSE(tab->tableView_canDeleteAttachmentAtIndexPath(tab->tableView(), indexPathForRow_inSection(0, 0).get()));
    // The meters sampled as their timer does, with where the playback stood, all along.
    std::vector<MeterReading> readings;
    auto sample = [&] {
        AVAudioPlayer* player = tab->audioPlayer();
        AudioLevelMeterView* meter = tab->audioLevelsView()->levelMeter();
        const double before = player->currentTime();
        tab->audioLevelsView()->updateLevels();
        readings.push_back({before, player->currentTime(), player->averagePowerForChannel(0),
                            player->peakPowerForChannel(0),
                            AudioLevelMeterLayer::clipRectForLevel(meter->bounds(), meter->currentLevel(), false).size.width,
                            meter->bounds().size.width});
    };
    ASSERT_TRUE(runLoopUntil([&] {
        sample();
        return tab->audioLevelsView()->peakLevelMeter()->currentLevel() > 0.4;
    })) << "the tone's peak of -6 dB shows as half the bar";
    EXPECT_LT(tab->audioLevelsView()->peakLevelMeter()->currentLevel(), 0.6);
    ASSERT_TRUE(runLoopUntil([&] {
        if (!tab->isPlaying())
            return true;
        sample();
        return false;
    }));
    expectMetersAgreeWithSox(readings, folder.path("speaker.raw"));
    EXPECT_EQ(tab->playbackAttachmentIndex(), ActionEditorAttachmentsTab::NoRow);
    EXPECT_EQ(tab->audioLevelsView()->timer(), nullptr) << "the meters stop with the playback";
}

}  // namespace
