#pragma once
// Average (RMS) and peak power per channel of the samples since the last reading, in decibels
// of full scale: 0 dB at full scale, -160 dB for silence. The audio thread adds samples while
// the application's thread reads.
#include <mutex>
#include <vector>

namespace vorn_avfoundation {

inline constexpr float MeterFloorDecibels = -160;

class AudioMeter {
public:
    explicit AudioMeter(unsigned channels = 1) { reset(channels); }
    void reset(unsigned channels);
    // Interleaved frames of float samples.
    void addFrames(const float* samples, size_t frames);
    // Takes the levels of what was added since the last update; with nothing added the levels
    // stay as they were.
    void update();
    float averagePower(unsigned channel) const;
    float peakPower(unsigned channel) const;

    static float decibels(double amplitude);

private:
    struct Channel {
        double sumOfSquares = 0;
        float peak = 0;
        float averageDecibels = MeterFloorDecibels;
        float peakDecibels = MeterFloorDecibels;
    };
    mutable std::mutex _lock;
    std::vector<Channel> _channels;
    size_t _frames = 0;
};

}  // namespace vorn_avfoundation
