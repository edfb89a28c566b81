#pragma once
// Records the microphone into a sound file (CAFFile.h) in the layout its settings ask for,
// through SDL's audio (platform/AudioToolbox/SDLAudioDevice.h). The file holds what was captured
// from record until stop, or until an interruption pauses the recording; its length is written
// at stop.
//
// Meters, when enabled, measure what was captured since the previous updateMeters. The
// delegate hears on the thread that stopped the recording.
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/AVFoundation/AVAudioSession.h"
#include "platform/AVFoundation/AudioMeter.h"
#include "platform/AVFoundation/CAFFile.h"
#include "platform/AudioToolbox/SDLAudioDevice.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSURL.h"

class AVAudioRecorder;

class AVAudioRecorderDelegate {
public:
    virtual ~AVAudioRecorderDelegate() = default;
    virtual void audioRecorderDidFinishRecording_successfully(AVAudioRecorder*, bool) {}
    virtual void audioRecorderBeginInterruption(AVAudioRecorder*) {}
};

class AVAudioRecorder : public NSObject, private AVAudioSessionListener {
    VORN_DECLARE_CLASS(AVAudioRecorder)
public:
    AVAudioRecorder() = default;
    ~AVAudioRecorder() override;

    // False for a URL that is not a file's or settings that cannot be recorded; null settings
    // take the platform's default.
    bool initWithURL_settings_error(NSURL* url, NSDictionary* settings, Ref<NSError>* outError);

    NSURL* url() const { return _url.get(); }
    NSDictionary* settings() const { return _settings.get(); }
    // Creates the file with its header.
    bool prepareToRecord();
    // Prepares when needed and starts capturing; false when the microphone cannot be opened.
    bool record();
    void stop();
    bool isRecording() const { return _recording; }
    // Seconds captured so far.
    double currentTime() const;

    bool isMeteringEnabled() const { return _meteringEnabled; }
    void setMeteringEnabled(bool enabled) { _meteringEnabled = enabled; }
    void updateMeters() { _meter.update(); }
    float averagePowerForChannel(NSUInteger channel) const { return _meter.averagePower(channel); }
    float peakPowerForChannel(NSUInteger channel) const { return _meter.peakPower(channel); }

    AVAudioRecorderDelegate* delegate() const { return _delegate; }
    void setDelegate(AVAudioRecorderDelegate* delegate) { _delegate = delegate; }

private:
    void captured(const uint8_t* bytes, size_t length);
    void audioSessionBeginInterruption() override;

    Ref<NSURL> _url;
    Ref<NSDictionary> _settings;
    vorn_avfoundation::AudioFormat _format;
    std::mutex _writing;
    vorn_avfoundation::CAFWriter _writer;
    vorn_audio::SDLAudioDevice _device;
    vorn_avfoundation::AudioMeter _meter;
    // The captured buffer as the meter reads it; only the audio thread touches it.
    std::vector<float> _meterSamples;
    std::atomic<uint64_t> _frames{0};
    std::atomic<bool> _meteringEnabled{false};
    bool _recording = false;
    bool _listening = false;
    AVAudioRecorderDelegate* _delegate = nullptr;
};
