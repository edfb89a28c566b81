// The calendar store and the recorder at the sizes the forecast and the attachments use.
//
// EventsInMonth: a store of 10,000 events over 5 calendars, opened afresh, finds one month's
// events, beside reading the same property lists with the serializer and keeping the events
// whose dates overlap the month.
//
// RecordWithMeters: 60 seconds of capture through SDL's disk driver, the meters read 30 times
// a second of sound, written as a sound file, beside the same driver with the recorder's work
// done directly in its callback (each buffer appended to the sound file and flushed, decoded
// and added to a meter) and the same meter reads. The earlier baseline stays beside it: working
// out the RMS and peak of the same stretches of the same samples and writing them as a sound
// file at once, which leaves out the driver and its buffers. RecordDriverAlone times the driver
// by itself beside that earlier baseline: the floor under the recorder's ratio to it, shown in
// its row of the table.
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "bench/PairedComparison.h"
#include "bench/RatioReporter.h"
#include "platform/AVFoundation/AVAudioRecorder.h"
#include "platform/AVFoundation/AudioMeter.h"
#include "platform/AudioToolbox/SDLAudioDevice.h"
#include "platform/EventKit/EKEventStore.h"
#include "platform/EventKit/EventStoreKeys.h"
#include "platform/EventKit/StoreFolder.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSPropertyListSerialization.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"

using namespace vorn_eventkit;
using namespace vorn_avfoundation;

namespace {

constexpr int Calendars = 5;
constexpr int EventsPerCalendar = 2000;
constexpr double Hour = 3600;

Ref<NSDate> at(double seconds) {
    return NSDate::dateWithTimeIntervalSinceReferenceDate(seconds);
}

// Events every seven hours from the start of 2026 on, for about two years, an hour long each.
void writeStore(const std::string& folder) {
    const double start2026 = 788918400;
    for (int c = 0; c < Calendars; ++c) {
        auto items = NSMutableArray::array();
        for (int e = 0; e < EventsPerCalendar; ++e) {
            double start = start2026 + (e * Calendars + c) * 7 * Hour / Calendars;
            items->addObject(NSDictionary::dictionaryWithPairs(
                                 {{ItemIdentifierKey, NSString::stringWithFormat(NS("event-%d-%d"), c, e)},
                                  {ItemTitleKey, NSString::stringWithFormat(NS("Meeting number %d"), e)},
                                  {EventStartDateKey, at(start)},
                                  {EventEndDateKey, at(start + Hour)},
                                  {EventStatusKey, NSNumber::numberWithInt(1)}})
                                 .get());
        }
        auto calendar = NSDictionary::dictionaryWithPairs({{CalendarIdentifierKey, NSString::stringWithFormat(NS("c%d"), c)},
                                                           {CalendarTitleKey, NS("Calendar")},
                                                           {CalendarItemsKey, items}});
        Ref<NSData> data = NSPropertyListSerialization::dataWithPropertyList_format_options_error(
            calendar.get(), NSPropertyListXMLFormat_v1_0, 0, nullptr);
        (void)data->writeToFile_options_error(
            NSString::stringWithFormat(NS("%s/%d.calendar"), folder.c_str(), c).get(), NSDataWritingAtomic, nullptr);
    }
}

void EventsInMonth(benchmark::State& state) {
    vorn_test::TemporaryFolder home("calendar-bench");
    setenv("VORNIX_HOME", home.root().c_str(), 1);
    StoreFolder folder(StoreFolder::defaultPath());
    (void)folder.makeFolder(nullptr);
    writeStore(folder.path());
    const double monthStart = 788918400 + 180 * 24 * Hour, monthEnd = monthStart + 30 * 24 * Hour;
    size_t ours = 0, baseline = 0;
    vorn_bench::compareInterleaved(
        state,
        [&] {
            auto store = make<EKEventStore>();
            Ref<NSArray> events = store->eventsMatchingPredicate(
                store->predicateForEventsWithStartDate_endDate_calendars(at(monthStart), at(monthEnd), nullptr).get());
            ours = events->count();
        },
        [&] {
            auto found = NSMutableArray::array();
            for (int c = 0; c < Calendars; ++c) {
                Ref<NSData> data = NSData::dataWithContentsOfFile(
                    NSString::stringWithFormat(NS("%s/%d.calendar"), folder.path().c_str(), c).get());
                id contents = NSPropertyListSerialization::propertyListWithData_options_format_error(data.get(), 0,
                                                                                                      nullptr, nullptr);
                for (NSObject* object : *cast<NSArray>(cast<NSDictionary>(contents)->objectForKey(CalendarItemsKey))) {
                    auto* item = cast<NSDictionary>(object);
                    double start = cast<NSDate>(item->objectForKey(EventStartDateKey))->timeIntervalSinceReferenceDate();
                    double end = cast<NSDate>(item->objectForKey(EventEndDateKey))->timeIntervalSinceReferenceDate();
                    if (start < monthEnd && end > monthStart)
                        found->addObject(item);
                }
            }
            baseline = found->count();
        });
    if (ours != baseline || ours == 0)
        state.SkipWithError("the store and the baseline found different events");
}

constexpr int Rate = 44100;
constexpr int Seconds = 60;
constexpr int MeterReadsPerSecond = 30;

// A minute of a 440 Hz tone for SDL's disk driver to read as the microphone, and no pause
// before each buffer: the capture runs as fast as the path from the driver to the file allows.
class DiskMicrophone {
public:
    DiskMicrophone() : _folder("record-bench") {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIODELAY", "0", 1);
        setenv("SDL_DISKAUDIOFILEIN", _folder.path("microphone.raw").c_str(), 1);
        setenv("SDL_DISKAUDIOFILE", _folder.path("speaker.raw").c_str(), 1);
        std::vector<int16_t> microphone(static_cast<size_t>(Seconds + 1) * Rate);
        for (size_t i = 0; i < microphone.size(); ++i)
            microphone[i] = static_cast<int16_t>(std::lround(12000 * std::sin(2 * M_PI * 440 * double(i) / Rate)));
        std::ofstream(_folder.path("microphone.raw"), std::ios::binary)
            .write(reinterpret_cast<const char*>(microphone.data()), static_cast<std::streamsize>(microphone.size() * 2));
    }

    std::string path(const char* name) const { return _folder.path(name); }
    Ref<NSURL> url(const char* name) const { return _folder.url(name); }

    // Turns until the seconds of sound the clock tells have been captured, doing the work of a
    // reading at every thirtieth of a second of sound.
    template <class Clock, class Reading>
    static void readThirtyTimesASecond(Clock&& capturedSeconds, Reading&& reading) {
        for (int read = 1; read <= Seconds * MeterReadsPerSecond;) {
            if (capturedSeconds() * MeterReadsPerSecond < read) {
                std::this_thread::sleep_for(std::chrono::microseconds(50));
                continue;
            }
            reading();
            ++read;
        }
    }

    // The same samples metered a thirtieth of a second at a time and written as a sound file at
    // once: the baseline of the driver alone, and the recorder's earlier one.
    void meterAndWriteAtOnce(benchmark::State& state, float* levels) const {
        std::ifstream input(path("microphone.raw"), std::ios::binary);
        std::vector<int16_t> samples(static_cast<size_t>(Seconds) * Rate);
        input.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 2));
        AudioMeter meter(1);
        const size_t stretch = Rate / MeterReadsPerSecond;
        std::vector<float> floats(stretch);
        for (size_t from = 0; from < samples.size(); from += stretch) {
            for (size_t i = 0; i < stretch; ++i)
                floats[i] = samples[from + i] / 32768.0f;
            meter.addFrames(floats.data(), stretch);
            meter.update();
            *levels += meter.averagePower(0) + meter.peakPower(0);
        }
        CAFWriter writer;
        if (!writer.open(path("Baseline.caf"), AudioFormat()) || !writer.append(samples.data(), samples.size() * 2) ||
            !writer.finish())
            state.SkipWithError("the baseline was not written");
    }

private:
    vorn_test::TemporaryFolder _folder;
};

// The recorder's work done directly on the same driver: each captured buffer appended to the
// sound file and flushed, decoded and added to a meter in the driver's callback, and the meter
// read thirty times a second of sound.
void recordDirectly(benchmark::State& state, const DiskMicrophone& microphone, float* levels) {
    std::string reason;
    const AudioFormat format;
    CAFWriter writer;
    if (!writer.open(microphone.path("Direct.caf"), format))
        return state.SkipWithError("the direct recording's file was not made");
    AudioMeter meter(format.channels);
    std::vector<float> samples;
    std::atomic<size_t> frames = 0;
    bool written = true;
    vorn_audio::SDLAudioDevice device;
    auto captured = [&](uint8_t* bytes, size_t length) {
        const size_t count = length / format.bytesPerFrame();
        if (!writer.append(bytes, count * format.bytesPerFrame()) || !writer.flush()) {
            written = false;
            return;
        }
        frames += count;
        samples.resize(count * format.channels);
        decodeSamples(bytes, samples.size(), format, samples.data());
        meter.addFrames(samples.data(), count);
    };
    if (!device.open(true, sampleLayout(format), captured, &reason))
        return state.SkipWithError(reason.c_str());
    device.setRunning(true);
    DiskMicrophone::readThirtyTimesASecond([&] { return static_cast<double>(frames.load()) / format.sampleRate; },
                                           [&] {
                                               meter.update();
                                               *levels += meter.averagePower(0) + meter.peakPower(0);
                                           });
    device.close();
    if (!writer.finish() || !written)
        state.SkipWithError("the direct recording was not written");
}

void RecordWithMeters(benchmark::State& state) {
    DiskMicrophone microphone;
    Ref<NSURL> url = microphone.url("Recording.caf");
    float levels = 0;
    std::string reason;
    if (!vorn_audio::SDLAudioDevice::startAudio(&reason))
        return state.SkipWithError(reason.c_str());
    vorn_bench::compareInterleaved(
        state,
        [&] {
            auto recorder = make<AVAudioRecorder>();
            if (!recorder->initWithURL_settings_error(url.get(), nullptr, nullptr))
                return state.SkipWithError("no recorder");
            recorder->setMeteringEnabled(true);
            if (!recorder->record())
                return state.SkipWithError("the disk driver did not record");
            DiskMicrophone::readThirtyTimesASecond([&] { return recorder->currentTime(); },
                                                   [&] {
                                                       recorder->updateMeters();
                                                       levels += recorder->averagePowerForChannel(0) +
                                                                 recorder->peakPowerForChannel(0);
                                                   });
            recorder->stop();
        },
        [&] { recordDirectly(state, microphone, &levels); },
        {{"ours / metered and written at once",
          [&] { return vorn_bench::wallSecondsOf([&] { microphone.meterAndWriteAtOnce(state, &levels); }); }}});
    benchmark::DoNotOptimize(levels);
}

// What the driver costs by itself: the same minute captured through SDL's disk driver by a bare
// device whose callback only counts the frames, beside the same baseline. The disk driver
// sleeps (for no time here) before each of its 1,024-frame buffers, and a sleep is a system
// call and a switch of threads however short it is: the recorder's figure cannot go below this
// one.
void RecordDriverAlone(benchmark::State& state) {
    DiskMicrophone microphone;
    float levels = 0;
    std::string reason;
    if (!vorn_audio::SDLAudioDevice::startAudio(&reason))
        return state.SkipWithError(reason.c_str());
    vorn_bench::compareInterleaved(
        state,
        [&] {
            std::atomic<size_t> bytes = 0;
            vorn_audio::SDLAudioDevice device;
            if (!device.open(true, vorn_audio::SampleLayout(), [&](uint8_t*, size_t length) { bytes += length; },
                             &reason))
                return state.SkipWithError(reason.c_str());
            device.setRunning(true);
            DiskMicrophone::readThirtyTimesASecond([&] { return static_cast<double>(bytes / 2) / Rate; }, [] {});
            device.close();
        },
        [&] { microphone.meterAndWriteAtOnce(state, &levels); });
    benchmark::DoNotOptimize(levels);
}

BENCHMARK(EventsInMonth)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(RecordWithMeters)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(RecordDriverAlone)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    return vorn_bench::runWithRatios(argc, argv, {
        {"one month's events from a fresh store of 10,000 events in 5 calendars", "EventsInMonth", "",
         "the same property lists read and filtered directly", 1.5},
        {"60 s recorded through the disk driver, meters read 30 times a second", "RecordWithMeters", "",
         "the same driver with the recorder's work done in its callback", 1.3},
        {"60 s recorded through the disk driver (earlier baseline)", "RecordWithMeters", "",
         "the same samples metered and written as a sound file at once", 0, "ours / metered and written at once"},
    });
}
