/*
 * Checks gzip writing and reading, format sniffing, the limit on inflated size, and stdio access
 * to bytes held in memory. Many failing inputs start as a well-formed member, either written by
 * the code under test or assembled by hand, in which one part is then changed, so that a test can
 * name the message that part must cause. The offsets used for these changes rest on a ten-byte
 * header at the front and an eight-byte trailer at the end.
 */
#include "foundation/OpenStepExtensions/NSData+TQCompression.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "foundation/Base/TQErrors.h"

namespace {

using Bytes = std::vector<uint8_t>;

Ref<NSData> dataOf(const Bytes& bytes) { return make<NSData>(bytes); }
Ref<NSData> dataOf(const std::string& text) { return make<NSData>(Bytes(text.begin(), text.end())); }

// The fixed seed gives the same bytes on each run. Only the low eight bits of each generated
// number are kept, which yields input that deflate can hardly shrink.
Bytes randomBytes(size_t count, unsigned seed) {
    std::mt19937 generator(seed);
    Bytes bytes(count);
    for (uint8_t& byte : bytes)
        byte = static_cast<uint8_t>(generator());
    return bytes;
}

// A null error and an error without a suggestion both give "", so callers can compare or print the
// result without a null check.
std::string suggestionOf(NSError* error) {
    return error && error->localizedRecoverySuggestion() ? error->localizedRecoverySuggestion()->UTF8String() : "";
}

// Expects a failed decompression with the given recovery suggestion.
void expectDecompressionFailure(NSData* data, const std::string& suggestion, bool anyMember = false) {
    Ref<NSError> error;
    Ref<NSData> result = anyMember ? decompressedData(data, &error) : decompressedGzipData(data, &error);
    EXPECT_FALSE(result);
    // A fatal assertion leaves only this helper, not the test that called it. It has to come
    // before the lines below, which dereference the error.
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->domain()->isEqualToString(TQErrorDomain));
    EXPECT_EQ(error->code(), 18);
    EXPECT_EQ(error->localizedDescription()->UTF8String(), "Unable to decompress data.");
    EXPECT_EQ(suggestionOf(error), suggestion);
}

// Least significant byte first, as gzip stores its trailer numbers: 12 becomes 0C 00 00 00.
void appendLittleEndian32(Bytes& bytes, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<uint8_t>(value >> shift));
}

// A gzip member written by hand around a raw deflate stream, with the given flag byte and the
// header fields that follow it.
Bytes member(const std::string& text, uint8_t flags, const Bytes& fields) {
    // Passing false leaves out the gzip header and trailer, so the bytes can be framed here with
    // any flags.
    Ref<NSData> raw = compressedDataWithGzipHeader_compressionLevel_error(dataOf(text), false, 6, nullptr);
    // Ten fixed bytes: the two magic bytes, method 8 for deflate, the flags, four bytes of time,
    // the extra flags and the system code. Optional fields therefore start at offset 10, and so
    // does the deflate stream when there are none.
    Bytes bytes = {0x1F, 0x8B, 8, flags, 0, 0, 0, 0, 0, 3};
    bytes.insert(bytes.end(), fields.begin(), fields.end());
    bytes.insert(bytes.end(), raw->bytes(), raw->bytes() + raw->length());
    // The trailer describes the uncompressed text: its CRC-32, then its length. Counted from the
    // end, the CRC starts at size - 8 and the length at size - 4, which the tests below rely on
    // when they alter one of them.
    appendLittleEndian32(bytes, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(text.data()),
                                                            static_cast<uInt>(text.size()))));
    appendLittleEndian32(bytes, static_cast<uint32_t>(text.size()));
    return bytes;
}

}  // namespace

TEST(TQCompression, CompressingNothingGivesTheTwentyByteMember) {
    Ref<NSData> empty = compressedData(NSData::data(), nullptr);
    ASSERT_TRUE(empty);
    // Ten header bytes, the two-byte deflate stream 03 00 that holds one empty final block, and
    // eight trailer bytes that are zero because both the CRC and the length of nothing are 0.
    const Bytes expected = {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 3, 0, 0x03, 0x00, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(empty->byteVector(), expected);
}

TEST(TQCompression, MembersReadBackUnchanged) {
    Bytes repetitive;
    for (int i = 0; repetitive.size() < 600000; ++i) {
        std::string line = "<task id=\"t" + std::to_string(i) + "\"><name>Call about item</name></task>\n";
        repetitive.insert(repetitive.end(), line.begin(), line.end());
    }
    // The inputs run from no bytes and a single byte to large data that shrinks well and large
    // data that hardly shrinks at all.
    for (const Bytes& input : {Bytes{}, Bytes{'a'}, repetitive, randomBytes(400000, 1)}) {
        Ref<NSData> original = dataOf(input);
        Ref<NSError> error;
        Ref<NSData> member = compressedData(original, &error);
        ASSERT_TRUE(member) << suggestionOf(error);
        // The sniffing result is not checked for empty input.
        EXPECT_TRUE(mightBeCompressed(member) || input.empty());
        // The writer puts 3 at offset 8 and 0 at offset 9, while the members built by hand have 0
        // and 3 there; the reader must accept both.
        EXPECT_EQ(member->bytes()[8], 3);
        EXPECT_EQ(member->bytes()[9], 0);
        Ref<NSData> viaAny = decompressedData(member, &error);
        Ref<NSData> viaGzip = decompressedGzipData(member, &error);
        ASSERT_TRUE(viaAny && viaGzip) << suggestionOf(error);
        EXPECT_EQ(viaAny->byteVector(), input);
        EXPECT_EQ(viaGzip->byteVector(), input);

        Ref<NSData> raw = compressedDataWithGzipHeader_compressionLevel_error(original, false, 1, &error);
        ASSERT_TRUE(raw);
        // The same input at the same level gives an equally long deflate stream, so the two
        // results differ by the framing alone: 10 header bytes + 8 trailer bytes = 18.
        EXPECT_EQ(raw->length() + 18,
                  compressedDataWithGzipHeader_compressionLevel_error(original, true, 1, nullptr)->length());
    }
}

TEST(TQCompression, ReadsTheOptionalHeaderFieldsAndRefusesExtraFields) {
    // Flag 8 announces a zero-terminated file name and flag 2 a header CRC. The name takes six
    // bytes with its zero, so the header is 10 + 6 = 16 bytes long before the CRC is added.
    Bytes named = member("named", 8 | 2, {'f', '.', 't', 'x', 't', 0});
    // The header CRC covers the fixed bytes and the name: patch it in after computing it.
    uLong headerCRC = crc32(0, named.data(), 16);
    // The header CRC is the low 16 bits of the CRC-32, low byte first, and belongs between the
    // name and the deflate stream. The insertion puts it at offsets 16 and 17, so flipping a bit
    // at offset 16 further down damages only this check.
    named.insert(named.begin() + 16, {static_cast<uint8_t>(headerCRC), static_cast<uint8_t>(headerCRC >> 8)});
    Ref<NSData> read = decompressedGzipData(dataOf(named), nullptr);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->view(), "named");

    // Flag 16 announces a zero-terminated comment.
    Bytes commented = member("commented", 16, {'h', 'i', 0});
    ASSERT_TRUE(decompressedGzipData(dataOf(commented), nullptr));

    const std::string invalid = "Unable to decompress gzip data: invalid header";
    Bytes wrongHeaderCRC = named;
    wrongHeaderCRC[16] ^= 1;
    expectDecompressionFailure(dataOf(wrongHeaderCRC), invalid);
    // Flag 4 announces an extra field: a two-byte length, here 2, and then that many bytes. The
    // field is well formed and must still be refused.
    expectDecompressionFailure(dataOf(member("extra", 4, {2, 0, 'a', 'b'})), invalid);
    // The name flag is set, but no zero byte ends the name before the data runs out.
    expectDecompressionFailure(dataOf(Bytes{0x1F, 0x8B, 8, 8, 0, 0, 0, 0, 0, 3, 'n', 'o', ' ', 'e', 'n', 'd'}),
                               invalid);
    // Method 7 in place of 8 is the only thing wrong with this header.
    expectDecompressionFailure(dataOf(Bytes{0x1F, 0x8B, 7, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0}), invalid);
}

TEST(TQCompression, ChecksTheTrailerAndTheStream) {
    Bytes good = member("checked text", 0, {});

    // One more byte at the end shifts the last eight bytes away from the real CRC and length,
    // which must surface as a CRC error. Only the start of the message is compared, since the rest
    // holds the misread numbers.
    Bytes extraByte = good;
    extraByte.push_back(0);
    Ref<NSError> error;
    EXPECT_FALSE(decompressedGzipData(dataOf(extraByte), &error));
    EXPECT_EQ(suggestionOf(error).rfind("CRC error: stored CRC (", 0), 0u) << suggestionOf(error);

    Bytes wrongLength = good;
    // This is the low byte of the stored length, so 12 becomes 13 without a carry.
    wrongLength[wrongLength.size() - 4] += 1;
    expectDecompressionFailure(dataOf(wrongLength),
                               "Gzip error: stored length (13) does not match decompressed length (12)");

    Bytes wrongCRC = good;
    // Inverting the low byte of the stored CRC makes it equal to computed ^ 0xFF, which is how the
    // expected message is built below.
    wrongCRC[wrongCRC.size() - 8] ^= 0xFF;
    uint32_t computed = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>("checked text"), 12));
    char expected[100];
    std::snprintf(expected, sizeof expected, "CRC error: stored CRC (%08X) does not match computed CRC (%08X)",
                  computed ^ 0xFF, computed);
    expectDecompressionFailure(dataOf(wrongCRC), expected);

    Bytes corrupt = good;
    // Offset 10 is the first deflate byte. Its low three bits, all set here, mean a final block of
    // type 3, which deflate reserves; zlib answers with Z_DATA_ERROR, -3.
    corrupt[10] = 0xFF;
    expectDecompressionFailure(dataOf(corrupt), "zlib returned error code -3. invalid block type.");
    // A stored block cut short: the trailer's bytes are read as its contents and the end is missing.
    Bytes stored = compressedDataWithGzipHeader_compressionLevel_error(dataOf(std::string(100, 'a')), true, 0, nullptr)
                       ->byteVector();
    // The 40 bytes kept are the ten-byte header, the five bytes that open the stored block and 25
    // of its 100 letters. With the eight trailer bytes the block is still far short of its
    // declared length, so zlib reports Z_BUF_ERROR, -5.
    Bytes cut(stored.begin(), stored.begin() + 40);
    cut.insert(cut.end(), stored.end() - 8, stored.end());
    expectDecompressionFailure(dataOf(cut), "zlib returned error code -5.");
    // Ten header bytes and seven more make 17, one fewer than a header and a trailer need
    // together.
    expectDecompressionFailure(dataOf(Bytes{0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 3, 1, 2, 3, 4, 5, 6, 7}),
                               "zlib stream is too short");
}

TEST(TQCompression, SniffsGzipAndXzButDecompressesOnlyGzip) {
    Bytes xz = {0xFD, 0x37, 0x7A, 0x58, 0x5A, 0x00, 0x00, 0x04};
    // Resizing pads with zeros up to 22 bytes, a length at which xz is recognised; the same bytes
    // cut to 21 are not.
    xz.resize(22);
    Bytes xzBadFlags = xz;
    xzBadFlags[7] = 0x14;
    struct Case {
        Bytes bytes;
        bool compressed;
    };
    // The cases sit in pairs on either side of a boundary: nine against ten bytes for gzip, 22
    // against 21 for xz.
    const Case cases[] = {
        {Bytes{0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0}, false},
        {Bytes{0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 0}, true},
        {xz, true},
        {xzBadFlags, false},
        {Bytes(xz.begin(), xz.begin() + 21), false},
        {Bytes(30, 'x'), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mightBeCompressed(dataOf(c.bytes)), c.compressed) << dataOf(c.bytes)->description()->UTF8String();
    EXPECT_FALSE(mightBeCompressed(nullptr));

    // The sniffer says yes to the xz bytes, yet decompressedData refuses them, so a positive
    // answer does not promise that decompression will work.
    expectDecompressionFailure(dataOf(cases[0].bytes), "unrecognized compression format.", true);
    expectDecompressionFailure(dataOf(xz), "unrecognized compression format.", true);
}

TEST(TQCompression, LevelsBelowZeroMeanTheDefaultAndAboveNineFail) {
    Ref<NSData> text = dataOf(std::string(5000, 'a') + "tail" + std::string(5000, 'b'));
    Ref<NSData> atDefault = compressedDataWithGzipHeader_compressionLevel_error(text, false, -7, nullptr);
    Ref<NSData> atSix = compressedDataWithGzipHeader_compressionLevel_error(text, false, 6, nullptr);
    ASSERT_TRUE(atDefault && atSix);
    EXPECT_TRUE(atDefault->isEqualToData(atSix));

    // The error variable is filled beforehand to check that a failing call wraps the earlier error
    // under NSUnderlyingErrorKey instead of dropping it.
    Ref<NSError> error = NSError::errorWithDomain_code_userInfo(NS("earlier"), 1, nullptr);
    EXPECT_FALSE(compressedDataWithGzipHeader_compressionLevel_error(text, true, 10, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 18);
    EXPECT_EQ(error->localizedDescription()->UTF8String(), "Unable to compress data.");
    EXPECT_EQ(suggestionOf(error), "zlib returned error code -2.");
    auto* earlier = cast<NSError>(error->userInfo()->objectForKey(NSUnderlyingErrorKey));
    ASSERT_TRUE(earlier);
    EXPECT_TRUE(earlier->domain()->isEqualToString(NS("earlier")));
}

// A small member that inflates to 16 MB must not be inflated past the caller's limit, whether
// its trailer declares the size or lies about it.
TEST(TQCompression, InflatingStopsAtTheCallersLimit) {
    Ref<NSData> bomb = compressedData(make<NSData>(Bytes(16 << 20, 0)), nullptr);
    ASSERT_TRUE(bomb);
    EXPECT_LT(bomb->length(), 100000u);
    const std::string tooLong = "Gzip error: decompressed length exceeds the limit of 1048576 bytes";

    Ref<NSError> error;
    EXPECT_FALSE(decompressedGzipData_maximumLength_error(bomb, 1 << 20, &error));
    EXPECT_EQ(suggestionOf(error), tooLong);

    Bytes lying = bomb->byteVector();
    // The trailer now declares one byte, which passes a check of the declared length, so the stop
    // must come from counting what is really inflated.
    lying[lying.size() - 4] = 1;
    lying[lying.size() - 3] = lying[lying.size() - 2] = lying[lying.size() - 1] = 0;
    // Without this reset the message left by the previous call, which has the same text, could
    // satisfy the check below.
    error = nullptr;
    EXPECT_FALSE(decompressedGzipData_maximumLength_error(dataOf(lying), 1 << 20, &error));
    EXPECT_EQ(suggestionOf(error), tooLong);

    // A declared size beyond the limit fails before any inflating: the broken stream is not seen.
    Bytes declared = member("short", 0, {});
    declared[10] = 0xFF;
    // The top byte of the length turns 5 into 0x7F000005, or 2130706437, well over the default
    // limit of 268435456.
    declared[declared.size() - 1] = 0x7F;
    error = nullptr;
    EXPECT_FALSE(decompressedGzipData(dataOf(declared), &error));
    EXPECT_EQ(suggestionOf(error), "Gzip error: decompressed length exceeds the limit of 268435456 bytes");

    // The limit is inclusive: five bytes pass under a limit of 5.
    Ref<NSData> exact = decompressedGzipData_maximumLength_error(dataOf(member("12345", 0, {})), 5, nullptr);
    ASSERT_TRUE(exact);
    EXPECT_EQ(exact->view(), "12345");
}

TEST(TQDataOpenForReading, ReadsAndSeeksWithinTheBytesAndHoldsTheData) {
    Ref<NSData> data = dataOf(std::string("0123456789"));
    FILE* stream = TQDataOpenForReading(data, nullptr);
    ASSERT_TRUE(stream);
    EXPECT_GT(data->retainCount(), 1);
    // Without buffering, reads and seeks reach the stream's own functions instead of being
    // answered from stdio's buffer. setvbuf has to come before the first read.
    setvbuf(stream, nullptr, _IONBF, 0);

    char buffer[16] = {};
    EXPECT_EQ(fread(buffer, 1, 4, stream), 4u);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    struct Seek {
        long offset;
        int whence;
        int result;
        long position;
    };
    // The rows depend on their order, since each starts where the previous one left the stream;
    // the first starts at 4, after the read above. Seeking to 10, just past the last byte, is
    // allowed, while a target of 11 or below 0 fails and leaves the position as it was.
    const Seek seeks[] = {
        {2, SEEK_CUR, 0, 6},     {-1, SEEK_END, 0, 9}, {0, SEEK_END, 0, 10},  {1, SEEK_END, -1, 10},
        {-11, SEEK_CUR, -1, 10}, {3, SEEK_SET, 0, 3},  {-1, SEEK_SET, -1, 3}, {11, SEEK_SET, -1, 3},
    };
    for (const Seek& seek : seeks) {
        EXPECT_EQ(fseek(stream, seek.offset, seek.whence), seek.result) << seek.offset << " from " << seek.whence;
        EXPECT_EQ(ftell(stream), seek.position) << seek.offset << " from " << seek.whence;
    }
    EXPECT_EQ(fread(buffer, 1, sizeof buffer, stream), 7u);
    EXPECT_EQ(std::string(buffer, 7), "3456789");
    EXPECT_EQ(fread(buffer, 1, sizeof buffer, stream), 0u);
    EXPECT_TRUE(feof(stream));
    EXPECT_EQ(fwrite("x", 1, 1, stream), 0u);
    fclose(stream);
    // Closing the stream must give up its hold on the data, which brings the count back to the
    // test's own reference.
    EXPECT_EQ(data->retainCount(), 1);
}
