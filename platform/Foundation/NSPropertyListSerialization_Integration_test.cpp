// Python's plistlib as an independent reader and writer of both forms.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Foundation/Foundation.h"
#include "platform/Foundation/NSPropertyListSerialization.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"

namespace {

// Prints a value in one line that keeps booleans, integers, reals, text, data and dates apart.
const char* const CanonicalScript = R"PY(
import datetime, plistlib, sys
def canon(v):
    if isinstance(v, bool): return 'b:%s' % v
    if isinstance(v, int): return 'i:%d' % v
    if isinstance(v, float): return 'r:%r' % v
    if isinstance(v, str): return 's:' + v.encode('unicode_escape').decode('ascii')
    if isinstance(v, bytes): return 'd:' + v.hex()
    if isinstance(v, datetime.datetime): return 't:' + v.replace(tzinfo=None).isoformat()
    if isinstance(v, list): return '[' + ','.join(canon(x) for x in v) + ']'
    if isinstance(v, dict): return '{' + ','.join(k + '=' + canon(v[k]) for k in sorted(v)) + '}'
    raise TypeError(type(v))
value = {'text': 'Cr\u00e8me \U0001F600', 'n': -5, 'huge': 2**64 - 1, 'yes': True, 'real': 0.25,
         'when': datetime.datetime(2001, 1, 2, 3, 4, 5), 'bytes': bytes(range(20)),
         'list': list(range(20)), 'nested': {'k': []}}
# Operations in turn: "read PATH" prints the file's value, "write binary|xml PATH" writes the sample.
arguments = sys.argv[1:]
while arguments:
    if arguments[0] == 'read':
        with open(arguments[1], 'rb') as f: print(canon(plistlib.load(f)))
        arguments = arguments[2:]
    else:
        with open(arguments[2], 'wb') as f:
            plistlib.dump(value, f, fmt=plistlib.FMT_BINARY if arguments[1] == 'binary' else plistlib.FMT_XML)
        arguments = arguments[3:]
)PY";

// The text goes to a shell unquoted, so the scratch paths in it must hold no spaces or shell
// characters. Returns what the script prints to standard output; when the pipe cannot be opened
// the result is empty, which shows up later as a mismatch with the expected lines.
std::string python(const std::string& arguments) {
    std::string output;
    FILE* pipe = popen(("python3 " + arguments).c_str(), "r");
    if (!pipe)
        return output;
    std::array<char, 4096> buffer;
    size_t read;
    // Reads until end of file, which comes once Python closes its output; closing the pipe earlier
    // could cut the script off in the middle of a print.
    while ((read = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        output.append(buffer.data(), read);
    // Waits for Python to finish, so the files it writes are complete on return. An exception in
    // the script gives a nonzero status and fails the test here, while the output so far is still
    // returned.
    EXPECT_EQ(pclose(pipe), 0) << "python3 " << arguments;
    return output;
}

std::string contentsOf(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

Ref<NSArray> range(int count) {
    auto array = NSMutableArray::array();
    for (int i = 0; i < count; ++i)
        array->addObject(NSNumber::numberWithInt(i));
    return array;
}

// Bytes 0, 1, 2 and so on, wrapping after 255. Twenty of them are more than the 14 a binary marker
// byte can count by itself, so the sample also covers the separate count that follows the marker.
Ref<NSData> byteRange(int count) {
    auto data = NSMutableData::data();
    for (int i = 0; i < count; ++i) {
        uint8_t byte = static_cast<uint8_t>(i);
        data->appendBytes_length(&byte, 1);
    }
    return data;
}

// Must stay equal to value in CanonicalScript and to SampleCanonical; a change to one needs the
// other two. The date is 86400 + 11045 = 97445 seconds after the start of 2001, which is
// 2001-01-02T03:04:05, and huge is 2^64 - 1, beyond any signed 64-bit integer.
Ref<NSDictionary> sample() {
    return NSDictionary::dictionaryWithPairs({
        {NS("text"), NSString::stringWithUTF8String("Cr\xC3\xA8me \xF0\x9F\x98\x80")},
        {NS("n"), NSNumber::numberWithInt(-5)},
        {NS("huge"), NSNumber::numberWithUnsignedLongLong(18446744073709551615ULL)},
        {NS("yes"), NSNumber::numberWithBool(true)},
        {NS("real"), NSNumber::numberWithDouble(0.25)},
        {NS("when"), NSDate::dateWithTimeIntervalSinceReferenceDate(86400 + 3 * 3600 + 4 * 60 + 5)},
        {NS("bytes"), byteRange(20)},
        {NS("list"), range(20)},
        {NS("nested"), NSDictionary::dictionaryWithPairs({{NS("k"), NSArray::array()}})},
    });
}

// What canon prints for the sample: keys in sorted order, non-ASCII text as Python escapes, and
// the line feed that print adds.
const char* const SampleCanonical =
    "{bytes=d:000102030405060708090a0b0c0d0e0f10111213,huge=i:18446744073709551615,"
    "list=[i:0,i:1,i:2,i:3,i:4,i:5,i:6,i:7,i:8,i:9,i:10,i:11,i:12,i:13,i:14,i:15,i:16,i:17,i:18,i:19],"
    "n=i:-5,nested={k=[]},real=r:0.25,text=s:Cr\\xe8me \\U0001f600,when=t:2001-01-02T03:04:05,yes=b:True}\n";

// Runs parallel to FormatNames: index i must mean the same form in both. The names also serve as
// file extensions and as the word after write in the script's arguments.
const NSPropertyListFormat Formats[] = {NSPropertyListBinaryFormat_v1_0, NSPropertyListXMLFormat_v1_0};
const char* const FormatNames[] = {"binary", "xml"};

// One Python process for the whole file: it reads what we wrote in both forms and writes the
// sample in both forms for us to read.
class NSPropertyListSerialization_Integration : public testing::Test {
protected:
    static void SetUpTestSuite() {
        scratch = new vorn_test::TemporaryFolder("plist");
        std::ofstream(scratch->path("canon.py")) << CanonicalScript;
        std::string arguments = scratch->path("canon.py");
        for (size_t i = 0; i < std::size(Formats); ++i) {
            Ref<NSData> data =
                NSPropertyListSerialization::dataWithPropertyList_format_options_error(sample(), Formats[i], 0, nullptr);
            // A failure returns from here before Python runs, leaving pythonOutput empty.
            ASSERT_TRUE(data);
            std::string ours = scratch->path(std::string("ours.") + FormatNames[i]);
            std::ofstream(ours, std::ios::binary).write(data->view().data(), data->view().size());
            arguments += " read " + ours;
        }
        // Writing prints nothing, so pythonOutput holds just the two lines from the reads above.
        for (const char* format : FormatNames)
            arguments += std::string(" write ") + format + " " + scratch->path(std::string("theirs.") + format);
        pythonOutput = python(arguments);
    }
    static void TearDownTestSuite() {
        delete scratch;
        scratch = nullptr;
    }

    static inline vorn_test::TemporaryFolder* scratch = nullptr;
    static inline std::string pythonOutput;
};

}  // namespace

TEST_F(NSPropertyListSerialization_Integration, PythonReadsWhatWeWrite) {
    // One line per form, binary first, and both must be the same text.
    EXPECT_EQ(pythonOutput, std::string(SampleCanonical) + SampleCanonical);
}

TEST_F(NSPropertyListSerialization_Integration, WeReadWhatPythonWrites) {
    for (const char* format : FormatNames) {
        std::string bytes = contentsOf(scratch->path(std::string("theirs.") + format));
        Ref<NSError> error;
        id plist = NSPropertyListSerialization::propertyListWithData_options_format_error(
            NSData::dataWithBytes_length(bytes.data(), NSUIntegerFromSize(bytes.size())), 0, nullptr, &error);
        ASSERT_TRUE(plist) << format << ": " << error->description()->UTF8String();
        EXPECT_TRUE(plist->isEqual(sample())) << format << ": " << plist->description()->UTF8String();
        // Asks for the kinds directly, so that true read as 1 or a real read as another kind of
        // number cannot pass on value alone.
        EXPECT_TRUE(cast<NSNumber>(cast<NSDictionary>(plist)->objectForKey(NS("yes")))->isBoolean());
        EXPECT_TRUE(cast<NSNumber>(cast<NSDictionary>(plist)->objectForKey(NS("real")))->isFloatingPoint());
    }
}
