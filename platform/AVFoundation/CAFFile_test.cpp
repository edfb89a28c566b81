/*
 * Checks the sound file writer against the reader through real files in a temporary folder, and
 * the meter against levels worked out by hand. The file tests cover a full round trip, a recording
 * left unfinished, and damaged copies of one good file. The meter test follows three updates in a
 * row, since each result depends on what the earlier ones cleared.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/AVFoundation/AudioMeter.h"
#include "platform/AVFoundation/CAFFile.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"

using namespace vorn_avfoundation;

namespace {

// A file that cannot be opened gives an empty vector, which readCAF then refuses as too short.
std::vector<uint8_t> fileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

// Each case pairs stored bytes with the floats they stand for, so a mistake made alike in writer
// and reader would still show in the decoded values.
TEST(CAFFile, WhatTheWriterWritesReadsBackInEveryLayout) {
    vorn_test::TemporaryFolder folder("vornix-caf");
    // The expected values follow from the bytes. Little-endian 00 00 80 3e is 0x3e800000, the
    // float 0.25, and big-endian c0 00 00 00 is -2^30, which over 2^31 is -0.5. The 16-bit maximum
    // 0x7fff gives 32767 / 32768, just short of 1.
    const struct {
        AudioFormat format;
        std::vector<uint8_t> frames;
        std::vector<float> samples;
    } cases[] = {
        {{44100, 1, 16, false, false}, {0x00, 0x40, 0x00, 0xc0, 0xff, 0x7f}, {0.5f, -0.5f, 32767 / 32768.0f}},
        {{8000, 1, 16, false, true}, {0x40, 0x00, 0x80, 0x00}, {0.5f, -1.0f}},
        {{48000, 2, 32, true, false}, {0, 0, 0x80, 0x3e, 0, 0, 0x80, 0xbf}, {0.25f, -1.0f}},
        {{22050, 1, 32, false, true}, {0xc0, 0, 0, 0}, {-0.5f}},
    };
    for (const auto& c : cases) {
        const std::string path = folder.path("sound.caf");
        CAFWriter writer;
        ASSERT_TRUE(writer.open(path, c.format));
        ASSERT_TRUE(writer.append(c.frames.data(), c.frames.size()));
        // The file must be finished before it is read back, as samples may still sit in the
        // stream's buffer.
        ASSERT_TRUE(writer.finish());
        std::vector<uint8_t> bytes = fileBytes(path);
        CAFContents contents;
        std::string reason;
        ASSERT_TRUE(readCAF(bytes.data(), bytes.size(), &contents, &reason)) << reason;
        EXPECT_EQ(contents.format.sampleRate, c.format.sampleRate);
        EXPECT_EQ(contents.format.channels, c.format.channels);
        EXPECT_EQ(contents.format.isBigEndian, c.format.isBigEndian);
        // The reader keeps the samples in their stored byte order, so the bytes compare directly,
        // big-endian cases included.
        EXPECT_EQ(contents.data, c.frames);
        // The audio thread's buffers decode all at once, to the same samples.
        std::vector<float> decoded(c.samples.size());
        decodeSamples(contents.data.data(), decoded.size(), contents.format, decoded.data());
        for (size_t i = 0; i < c.samples.size(); ++i) {
            EXPECT_FLOAT_EQ(contents.sample(i), c.samples[i]) << c.format.sampleRate << " sample " << i;
            EXPECT_FLOAT_EQ(decoded[i], c.samples[i]) << c.format.sampleRate << " sample " << i;
        }
    }
}

// A recording cut off before its writer finished still says "size unknown": it reads to the
// end of the file, up to the last whole frame.
TEST(CAFFile, ADataChunkOfUnknownSizeReadsToTheLastWholeFrame) {
    vorn_test::TemporaryFolder folder("vornix-caf");
    const std::string path = folder.path("cut.caf");
    {
        // The inner scope ends the writer's life before the file is read: its destructor closes
        // the file, which pushes out buffered samples but leaves the size unknown.
        CAFWriter writer;
        ASSERT_TRUE(writer.open(path, {44100, 2, 16, false, false}));
        const uint8_t frames[] = {1, 0, 2, 0, 3, 0, 4, 0, 5, 0};  // two frames and half a third
        ASSERT_TRUE(writer.append(frames, sizeof frames));
        // Dropped without finish: the process died.
    }
    std::vector<uint8_t> bytes = fileBytes(path);
    CAFContents contents;
    std::string reason;
    ASSERT_TRUE(readCAF(bytes.data(), bytes.size(), &contents, &reason)) << reason;
    // Stereo 16-bit frames take 4 bytes, so of the 10 written the last 2 are dropped and 8 remain.
    EXPECT_EQ(contents.frameCount(), 2u);
    EXPECT_EQ(contents.data, (std::vector<uint8_t>{1, 0, 2, 0, 3, 0, 4, 0}));
}

TEST(CAFFile, FilesThatDoNotHoldPlayableSamplesAreRefused) {
    vorn_test::TemporaryFolder folder("vornix-caf");
    CAFWriter writer;
    ASSERT_TRUE(writer.open(folder.path("good.caf"), {44100, 1, 16, false, false}));
    const uint8_t frame[] = {1, 2};
    ASSERT_TRUE(writer.append(frame, 2));
    ASSERT_TRUE(writer.finish());
    const std::vector<uint8_t> good = fileBytes(folder.path("good.caf"));
    // Offsets of the two chunks' headers: the description follows the 8-byte file header, and the
    // data follows its 12-byte chunk header and 32-byte body, at 52.
    const size_t description = 8, data = 8 + 12 + 32;
    // Overwrites bytes in a copy, so each case differs from the good file in one place and its
    // length stays the same.
    auto changed = [&](size_t at, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> copy = good;
        std::copy(bytes.begin(), bytes.end(), copy.begin() + static_cast<long>(at));
        return copy;
    };
    // Inside the description, 12 skips the chunk header, then 8 reaches the sample format and 28
    // the bit depth. Adding 4 to a chunk's offset reaches its size: the altered data size is 256
    // where 6 bytes remain. The file cut at 52 ends right after a valid description, so the reader
    // runs out of chunks.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"another header", changed(0, {'R', 'I', 'F', 'F'})},
        {"compressed samples", changed(description + 12 + 8, {'a', 'a', 'c', ' '})},
        {"24-bit samples", changed(description + 12 + 28, {0, 0, 0, 24})},
        {"a description past the end", changed(description + 4, {0, 0, 0, 0, 0, 1, 0, 0})},
        {"a data size past the end", changed(data + 4, {0, 0, 0, 0, 0, 0, 1, 0})},
        {"no data chunk", std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(data))},
        {"cut inside the header", std::vector<uint8_t>(good.begin(), good.begin() + 6)},
    };
    for (const auto& c : cases) {
        CAFContents contents;
        std::string reason;
        EXPECT_FALSE(readCAF(c.bytes.data(), c.bytes.size(), &contents, &reason)) << c.what;
        EXPECT_FALSE(reason.empty()) << c.what;
    }
}

TEST(AudioMeter, LevelsAreTheRMSAndPeakInDecibelsOfWhatCameSinceTheLastUpdate) {
    AudioMeter meter(2);
    EXPECT_EQ(meter.averagePower(0), MeterFloorDecibels) << "before anything was measured";
    // Left: a square wave at half scale; right: silence.
    std::vector<float> frames;
    // Every left sample squares to 0.25, so the RMS and the peak are both 0.5, about -6.02 dB.
    for (int i = 0; i < 100; ++i) {
        frames.push_back(i % 2 ? 0.5f : -0.5f);
        frames.push_back(0);
    }
    meter.addFrames(frames.data(), 100);
    meter.update();
    EXPECT_NEAR(meter.averagePower(0), -6.0206, 1e-3);
    EXPECT_NEAR(meter.peakPower(0), -6.0206, 1e-3);
    EXPECT_EQ(meter.averagePower(1), MeterFloorDecibels);
    EXPECT_EQ(meter.peakPower(7), MeterFloorDecibels) << "a channel the sound does not have";

    // Left holds 0.1 and -0.05: the peak of 0.1 is -20 dB and the RMS about -22.04 dB. Had the
    // first update not cleared its sums, the peak would still be 0.5.
    const float quieter[] = {0.1f, 0, -0.05f, 0};
    meter.addFrames(quieter, 2);
    meter.update();
    EXPECT_NEAR(meter.peakPower(0), -20, 1e-4) << "the loud stretch is forgotten";
    EXPECT_NEAR(meter.averagePower(0), 20 * std::log10(std::sqrt((0.01 + 0.0025) / 2)), 1e-4);
    // No frames came since the last update, so this one returns early instead of dividing by zero.
    meter.update();
    EXPECT_NEAR(meter.peakPower(0), -20, 1e-4) << "nothing new: the levels stay";
}

}  // namespace
