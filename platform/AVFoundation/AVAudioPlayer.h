#pragma once
// Plays a sound file (CAFFile.h) from a URL or from memory through SDL's audio. When the last
// sample has been handed to the driver the player stops itself on the main queue and tells its
// delegate; stop before that tells nothing. Meters, when enabled, measure what was played since
// the previous updateMeters.
#include <atomic>
#include <mutex>

#include "platform/AVFoundation/AVAudioSession.h"
#include "platform/AVFoundation/AudioMeter.h"
#include "platform/AVFoundation/CAFFile.h"
#include "platform/AudioToolbox/SDLAudioDevice.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSURL.h"

class AVAudioPlayer;

class AVAudioPlayerDelegate {
public:
    virtual ~AVAudioPlayerDelegate() = default;
    virtual void audioPlayerDidFinishPlaying_successfully(AVAudioPlayer*, bool) {}
};

class AVAudioPlayer : public NSObject, private AVAudioSessionListener {
    VORN_DECLARE_CLASS(AVAudioPlayer)
public:
    AVAudioPlayer() = default;
    ~AVAudioPlayer() override;

    // False with the reason for a file that cannot be read or does not play.
    bool initWithContentsOfURL_error(NSURL* url, Ref<NSError>* outError);
    bool initWithData_error(NSData* data, Ref<NSError>* outError);

    NSURL* url() const { return _url.get(); }
    bool prepareToPlay();
    bool play();
    void stop();
    bool isPlaying() const { return _playing; }
    double duration() const;
    double currentTime() const;

    bool isMeteringEnabled() const { return _meteringEnabled; }
    void setMeteringEnabled(bool enabled) { _meteringEnabled = enabled; }
    void updateMeters() {
        std::lock_guard<std::mutex> hold(_playedLock);
        _meter.update();
    }
    float averagePowerForChannel(NSUInteger channel) const { return _meter.averagePower(channel); }
    float peakPowerForChannel(NSUInteger channel) const { return _meter.peakPower(channel); }

    AVAudioPlayerDelegate* delegate() const { return _delegate; }
    void setDelegate(AVAudioPlayerDelegate* delegate) { _delegate = delegate; }

private:
    void fill(uint8_t* buffer, size_t length);
    void finished();
    void audioSessionBeginInterruption() override { stop(); }

    Ref<NSURL> _url;
    vorn_avfoundation::CAFContents _contents;
    vorn_audio::SDLAudioDevice _device;
    vorn_avfoundation::AudioMeter _meter;
    std::atomic<size_t> _position{0};
    // The meter counts a buffer and the position moves past it as one step, so the levels an
    // update takes describe exactly the samples up to the position at that moment.
    std::mutex _playedLock;
    std::atomic<bool> _meteringEnabled{false};
    std::atomic<bool> _endReported{false};
    bool _playing = false;
    bool _listening = false;
    AVAudioPlayerDelegate* _delegate = nullptr;
};
