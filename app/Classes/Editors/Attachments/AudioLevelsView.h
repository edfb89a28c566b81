#pragma once
// The level and peak meters of the sound being recorded or played: 20 times a second it asks the
// recorder or player for its power on the first channel and shows it as 10^(dB / 20), so 0 dB
// fills the bar and -160 dB leaves it empty. It meters one player or one recorder at a time, and
// stops when it leaves its superview.
#include "app/Classes/Editors/Attachments/AudioLevelMeterView.h"
#include "platform/AVFoundation/AVAudioPlayer.h"
#include "platform/AVFoundation/AVAudioRecorder.h"
#include "platform/Foundation/NSTimer.h"

class AudioLevelsView : public UIView {
    VORN_DECLARE_CLASS(AudioLevelsView)
public:
    static constexpr NSTimeInterval SampleInterval = 0.05;
    static constexpr float MinimumPower = -160;

    AudioLevelsView() : AudioLevelsView(CGRectZero) {}
    explicit AudioLevelsView(CGRect frame);
    ~AudioLevelsView() override;

    // The meter level of a power in decibels, limited to -160...0 first.
    static CGFloat levelForPower(float decibels);

    AudioLevelMeterView* levelMeter() const { return _levelMeter.get(); }
    AudioLevelMeterView* peakLevelMeter() const { return _peakLevelMeter.get(); }
    AVAudioPlayer* audioPlayer() const { return _audioPlayer.get(); }
    AVAudioRecorder* audioRecorder() const { return _audioRecorder.get(); }
    NSTimer* timer() const { return _timer.get(); }

    void startMeteringLevelsForAudioPlayer(AVAudioPlayer* player);
    void startMeteringLevelsForAudioRecorder(AVAudioRecorder* recorder);
    void stopMeteringLevels();
    void updateLevels();

    void willMoveToSuperview(UIView* superview) override;

private:
    void startMeteringLevels();
    void resetLevels();

    Ref<AudioLevelMeterView> _levelMeter;
    Ref<AudioLevelMeterView> _peakLevelMeter;
    Ref<AVAudioPlayer> _audioPlayer;
    Ref<AVAudioRecorder> _audioRecorder;
    Ref<NSTimer> _timer;
};
