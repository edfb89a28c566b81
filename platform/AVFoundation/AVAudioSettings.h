#pragma once
// The keys of a recording's settings, and reading them into a sample layout.
#include "platform/AVFoundation/AudioFormat.h"
#include "platform/Foundation/NSDictionary.h"

inline constexpr NSString* AVFormatIDKey = NS("AVFormatIDKey");
inline constexpr NSString* AVSampleRateKey = NS("AVSampleRateKey");
inline constexpr NSString* AVNumberOfChannelsKey = NS("AVNumberOfChannelsKey");
inline constexpr NSString* AVLinearPCMBitDepthKey = NS("AVLinearPCMBitDepthKey");
inline constexpr NSString* AVLinearPCMIsFloatKey = NS("AVLinearPCMIsFloatKey");
inline constexpr NSString* AVLinearPCMIsBigEndianKey = NS("AVLinearPCMIsBigEndianKey");
inline constexpr uint32_t kAudioFormatLinearPCM = 0x6C70636D;  // 'lpcm'
// The platform's status for a format it cannot record or play.
inline constexpr NSInteger kAudioFormatUnsupportedDataFormatError = 0x666d743f;  // 'fmt?'
inline constexpr NSInteger kAudioFileUnsupportedFileTypeError = 0x7479703f;      // 'typ?'

namespace vorn_avfoundation {

// The layout the settings ask for; a key that is missing keeps the platform's default (linear
// PCM, 44.1 kHz, one channel, 16-bit little-endian integers). False for another format or a
// layout that cannot be recorded.
bool audioFormatFromSettings(NSDictionary* settings, AudioFormat* format);

}  // namespace vorn_avfoundation
