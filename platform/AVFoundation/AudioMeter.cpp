/*
 * Gathers squares and peaks per channel as samples arrive, then turns them into decibel levels
 * when update is called. The readers return the levels of the last update, not the running sums.
 * One lock covers both, so samples can arrive on one thread while another reads.
 */
#include "platform/AVFoundation/AudioMeter.h"

#include <cmath>

namespace vorn_avfoundation {

void AudioMeter::reset(unsigned channels) {
    std::lock_guard guard(_lock);
    _channels.assign(channels, Channel());
    _frames = 0;
}

void AudioMeter::addFrames(const float* samples, size_t frames) {
    std::lock_guard guard(_lock);
    const size_t channels = _channels.size();
    for (size_t frame = 0; frame < frames; ++frame)
        for (size_t channel = 0; channel < channels; ++channel) {
            const float value = samples[frame * channels + channel];
            Channel& meter = _channels[channel];
            // Summed in double so that small squares are not lost against a large running total.
            meter.sumOfSquares += static_cast<double>(value) * value;
            meter.peak = std::max(meter.peak, std::fabs(value));
        }
    _frames += frames;
}

void AudioMeter::update() {
    std::lock_guard guard(_lock);
    if (_frames == 0)
        return;
    for (Channel& meter : _channels) {
        // _frames counts frames, not samples, so it is the number of values each channel has
        // summed.
        meter.averageDecibels = decibels(std::sqrt(meter.sumOfSquares / static_cast<double>(_frames)));
        meter.peakDecibels = decibels(meter.peak);
        meter.sumOfSquares = 0;
        meter.peak = 0;
    }
    _frames = 0;
}

float AudioMeter::averagePower(unsigned channel) const {
    std::lock_guard guard(_lock);
    return channel < _channels.size() ? _channels[channel].averageDecibels : MeterFloorDecibels;
}

float AudioMeter::peakPower(unsigned channel) const {
    std::lock_guard guard(_lock);
    return channel < _channels.size() ? _channels[channel].peakDecibels : MeterFloorDecibels;
}

float AudioMeter::decibels(double amplitude) {
    // The logarithm of zero is minus infinity, so silence is answered before it. An amplitude of
    // 0.5 gives about -6.02, and 1 gives 0.
    if (amplitude <= 0)
        return MeterFloorDecibels;
    return static_cast<float>(std::max<double>(MeterFloorDecibels, 20 * std::log10(amplitude)));
}

}  // namespace vorn_avfoundation
