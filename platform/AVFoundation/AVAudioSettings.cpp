/*
 * Turns a settings dictionary into an AudioFormat: it starts from the defaults, overwrites what
 * the keys give and lets isSupported judge the result.
 */
#include "platform/AVFoundation/AVAudioSettings.h"

#include <algorithm>

#include "platform/Foundation/NSNumber.h"

namespace vorn_avfoundation {

bool audioFormatFromSettings(NSDictionary* settings, AudioFormat* format) {
    *format = AudioFormat();
    if (!settings)
        return true;
    auto number = [&](NSString* key) { return cast<NSNumber>(settings->objectForKey(key)); };
    if (NSNumber* formatID = number(AVFormatIDKey); formatID && formatID->longLongValue() != kAudioFormatLinearPCM)
        return false;
    if (NSNumber* rate = number(AVSampleRateKey))
        format->sampleRate = rate->doubleValue();
    // Clamping comes before narrowing: 4294967297 would wrap to one valid channel, but becomes 64,
    // which isSupported refuses, as it does the 0 made from -1.
    if (NSNumber* channels = number(AVNumberOfChannelsKey))
        format->channels = static_cast<uint32_t>(std::clamp<long long>(channels->longLongValue(), 0, 64));
    if (NSNumber* bits = number(AVLinearPCMBitDepthKey))
        format->bitsPerChannel = static_cast<uint32_t>(std::clamp<long long>(bits->longLongValue(), 0, 64));
    if (NSNumber* isFloat = number(AVLinearPCMIsFloatKey))
        format->isFloat = isFloat->boolValue();
    if (NSNumber* big = number(AVLinearPCMIsBigEndianKey))
        format->isBigEndian = big->boolValue();
    // Floats without a stated depth would keep the default 16 bits and be refused. A stated depth
    // is left alone, so floats with an explicit 16 still fail.
    if (format->isFloat && !number(AVLinearPCMBitDepthKey))
        format->bitsPerChannel = 32;
    return format->isSupported();
}

}  // namespace vorn_avfoundation
