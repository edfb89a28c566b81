/*
 * Shows the live average and peak level of an audio player or recorder on two overlaid meters.
 * Starting first stops earlier metering, then stores the source, enables its metering and
 * schedules a repeating timer. Each tick reads the source, converts decibels to a level and hands
 * it to the meters. Leaving the superview stops everything.
 */
#include "app/Classes/Editors/Attachments/AudioLevelsView.h"

#include <algorithm>
#include <cmath>

VORN_DEFINE_CLASS(AudioLevelsView, UIView)

AudioLevelsView::AudioLevelsView(CGRect frame) : UIView(frame) {
    const CGRect meterFrame = {CGPointZero, frame.size};
    const NSUInteger stretch = UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight;
    _levelMeter = make<AudioLevelMeterView>(meterFrame);
    _levelMeter->setAutoresizingMask(stretch);
    addSubview(_levelMeter.get());
    // Same frame as the level meter but added later, so the peak strip lies on top of the bar.
    _peakLevelMeter = make<AudioLevelMeterView>(meterFrame);
    _peakLevelMeter->setAutoresizingMask(stretch);
    _peakLevelMeter->setPeakLevelIndicator(true);
    addSubview(_peakLevelMeter.get());
}

AudioLevelsView::~AudioLevelsView() {
    if (_timer)
        _timer->invalidate();
}

// Converts decibels to an amplitude ratio: 0 gives 1 and -20 gives 0.1. NaN is replaced first
// because std::clamp would let it through.
CGFloat AudioLevelsView::levelForPower(float decibels) {
    const float limited = std::clamp(std::isnan(decibels) ? MinimumPower : decibels, MinimumPower, 0.0f);
    return std::pow(10.0, 0.05 * limited);
}

void AudioLevelsView::startMeteringLevelsForAudioPlayer(AVAudioPlayer* player) {
    stopMeteringLevels();
    _audioPlayer = player;
    if (player)
        player->setMeteringEnabled(true);
    startMeteringLevels();
}

void AudioLevelsView::startMeteringLevelsForAudioRecorder(AVAudioRecorder* recorder) {
    // Clears a player left from before; updateLevels looks at the player first and would otherwise
    // ignore the recorder.
    stopMeteringLevels();
    _audioRecorder = recorder;
    if (recorder)
        recorder->setMeteringEnabled(true);
    startMeteringLevels();
}

void AudioLevelsView::startMeteringLevels() {
    resetLevels();
    // The timer holds the view only weakly: the view stops it when it goes.
    _timer = NSTimer::scheduledTimerWithTimeInterval_repeats_block(SampleInterval, true,
                                                                   [this](NSTimer*) { updateLevels(); });
}

void AudioLevelsView::stopMeteringLevels() {
    resetLevels();
    _audioPlayer = nullptr;
    _audioRecorder = nullptr;
    if (_timer)
        _timer->invalidate();
    _timer = nullptr;
}

void AudioLevelsView::resetLevels() {
    _levelMeter->setCurrentLevel(0);
    _peakLevelMeter->setCurrentLevel(0);
}

void AudioLevelsView::updateLevels() {
    float average = 0, peak = 0;
    if (_audioPlayer) {
        // The power values are those of the last updateMeters call, so it has to come before each
        // reading. Only channel 0 is shown.
        _audioPlayer->updateMeters();
        average = _audioPlayer->averagePowerForChannel(0);
        peak = _audioPlayer->peakPowerForChannel(0);
    } else if (_audioRecorder) {
        _audioRecorder->updateMeters();
        average = _audioRecorder->averagePowerForChannel(0);
        peak = _audioRecorder->peakPowerForChannel(0);
    } else {
        // A start with a null source still runs the timer; its ticks end here and the meters stay
        // at 0.
        return;
    }
    _levelMeter->setCurrentLevel(levelForPower(average));
    _peakLevelMeter->setCurrentLevel(levelForPower(peak));
}

void AudioLevelsView::willMoveToSuperview(UIView* superview) {
    UIView::willMoveToSuperview(superview);
    // A null superview means removal. Moving to another parent keeps the metering going.
    if (!superview)
        stopMeteringLevels();
}
