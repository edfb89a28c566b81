// What we compress is what the gzip tool and Python's zlib read, and what the gzip tool writes
// is what we read.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/OpenStepExtensions/NSData+TQCompression.h"
#include "foundation/TestSupport/PythonOracle.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Samples of the shapes that matter: empty, tiny, text that compresses well, bytes that do not,
// and inputs larger than one buffer step.
std::vector<Bytes> samples() {
    std::string text;
    // Well over twice the 131072 bytes one zlib call may write, so inflating this sample takes at
    // least three steps.
    for (int i = 0; text.size() < 300000; ++i)
        text +=
            "<task id=\"t" + std::to_string(i) + "\"><name>Call \xC3\xA9quipe</name><flagged>false</flagged></task>\n";
    // The fixed seed gives the same bytes on every run, so a failure can be repeated. Noise hardly
    // shrinks, which makes the compressed side outgrow one step too.
    std::mt19937 generator(7);
    Bytes noise(200000);
    for (uint8_t& byte : noise)
        byte = static_cast<uint8_t>(generator());
    return {Bytes{}, Bytes{'x'}, Bytes(text.begin(), text.end()), noise};
}

std::string readFile(const std::string& path) {
    std::ifstream stream(path, std::ios::binary);
    std::stringstream contents;
    contents << stream.rdbuf();
    return contents.str();
}

void writeFile(const std::string& path, const void* bytes, size_t length) {
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // tool reads it.
    std::ofstream(path, std::ios::binary).write(static_cast<const char*>(bytes), static_cast<std::streamsize>(length));
}

int run(const std::string& command) { return std::system(command.c_str()); }

std::string hex(const uint8_t* bytes, size_t length) {
    return vorn_test::hexOf(std::string_view(reinterpret_cast<const char*>(bytes), length));
}

}  // namespace

TEST(TQCompression_Integration, GzipChecksAndReadsOurMembers) {
    vorn_test::TemporaryFolder folder("vornix-gzip");
    int index = 0;
    for (const Bytes& sample : samples()) {
        // The level -1 goes through the branch that selects zlib's default.
        for (int level : {-1, 1, 9}) {
            Ref<NSData> member =
                compressedDataWithGzipHeader_compressionLevel_error(make<NSData>(sample), true, level, nullptr);
            ASSERT_TRUE(member);
            std::string path = folder.path("ours-" + std::to_string(index++) + ".gz");
            writeFile(path, member->bytes(), member->length());
            // The tool's own test compares the CRC and length in our trailer with what it
            // inflates; the comparison with the sample then covers the content.
            ASSERT_EQ(run("gzip -t " + path), 0) << path;
            ASSERT_EQ(run("gunzip -c " + path + " > " + path + ".out"), 0);
            std::string unpacked = readFile(path + ".out");
            EXPECT_EQ(Bytes(unpacked.begin(), unpacked.end()), sample) << "level " << level;
        }
    }
}

TEST(TQCompression_Integration, ReadsMembersTheGzipToolWrites) {
    vorn_test::TemporaryFolder folder("vornix-gzip");
    int index = 0;
    for (const Bytes& sample : samples()) {
        // With the file's name in the header (the tool's default), and without it at two levels.
        for (const char* options : {"-c", "-c -n -1", "-c -n -9"}) {
            // A name in the header sends gzipHeaderLength through skipField; with -n the deflate
            // data starts right at byte 10.
            std::string path = folder.path("sample-" + std::to_string(index++));
            writeFile(path, sample.data(), sample.size());
            ASSERT_EQ(run(std::string("gzip ") + options + " " + path + " > " + path + ".gz"), 0);
            std::string member = readFile(path + ".gz");
            Ref<NSError> error;
            Ref<NSData> read = decompressedData(make<NSData>(Bytes(member.begin(), member.end())), &error);
            // The message is evaluated only when the assertion fails, so the error is not touched
            // after a success, when it may be null.
            ASSERT_TRUE(read) << options << ": " << error->description()->UTF8String();
            EXPECT_EQ(read->byteVector(), sample) << options;
        }
    }
}

TEST(TQCompression_Integration, PythonInflatesOurRawDeflateStreams) {
    std::vector<Bytes> inputs = samples();
    std::vector<std::string> lines;
    for (const Bytes& input : inputs) {
        // Level 0 stores the bytes without compressing them, so the noise and the text both give
        // streams slightly longer than the input.
        for (int level : {0, 6, 9}) {
            Ref<NSData> raw =
                compressedDataWithGzipHeader_compressionLevel_error(make<NSData>(input), false, level, nullptr);
            ASSERT_TRUE(raw);
            // One stream per line in hex, sample by sample with three levels each; the checks
            // below depend on this order.
            lines.push_back(hex(raw->bytes(), raw->length()));
        }
    }
    // The -15 tells Python to expect no header or trailer, matching the false passed for the gzip
    // header above.
    const char* script = R"(
import sys, zlib
for line in sys.stdin:
    print(zlib.decompress(bytes.fromhex(line.strip()), -15).hex())
)";
    int status = -1;
    std::vector<std::string> answers = vorn_test::runPython(script, lines, &status);
    ASSERT_EQ(status, 0);
    // The empty sample answers with an empty line, which has to be counted or the later answers
    // would be paired with the wrong inputs.
    ASSERT_EQ(answers.size(), lines.size());
    for (size_t i = 0; i < answers.size(); ++i) {
        // The divisor is the number of levels above: answer 7 belongs to sample 2 and level index
        // 1, which is level 6.
        const Bytes& input = inputs[i / 3];
        EXPECT_EQ(answers[i], hex(input.data(), input.size())) << "sample " << i / 3 << " level index " << i % 3;
    }
}
