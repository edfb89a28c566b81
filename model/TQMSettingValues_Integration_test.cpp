// Every registered database setting, as it travels between devices: Python's plistlib reads the
// binary property list we store for it as a value of the same kind, and what plistlib writes for
// that value reads back as an equal value of the same kind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/TestSupport/PythonOracle.h"
#include "model/TQMSetting.h"
#include "model/TestSupport/TQMTestDataStore.h"
#include "platform/Foundation/NSNumber.h"

namespace {

// Each line: the hexadecimal of a binary property list. Answers: the value in a form that keeps
// booleans, integers, reals, text and arrays apart, then plistlib's own binary form of it.
const char* const roundTripScript = R"PY(
import plistlib, sys
def canon(v):
    if isinstance(v, bool): return 'b:%s' % v
    if isinstance(v, int): return 'i:%d' % v
    if isinstance(v, float): return 'r:%r' % v
    if isinstance(v, str): return 's:' + v.encode('unicode_escape').decode('ascii')
    if isinstance(v, list): return '[' + ','.join(canon(x) for x in v) + ']'
    raise TypeError(type(v))
for line in sys.stdin:
    value = plistlib.loads(bytes.fromhex(line.strip()))
    print(canon(value), plistlib.dumps(value, fmt=plistlib.FMT_BINARY).hex())
)PY";

// Our side of the same form.
std::string canon(NSObject* value) {
    if (auto* number = cast<NSNumber>(value)) {
        if (number->isBoolean())
            return number->boolValue() ? "b:True" : "b:False";
        if (number->isFloatingPoint()) {
            char text[64];
            std::snprintf(text, sizeof text, "r:%.1f", number->doubleValue());
            return text;
        }
        return "i:" + std::to_string(number->longLongValue());
    }
    if (auto* text = cast<NSString>(value))
        return std::string("s:") + text->UTF8String();
    if (auto* array = cast<NSArray>(value)) {
        std::string joined = "[";
        for (NSUInteger i = 0; i < array->count(); ++i)
            joined += (i ? "," : "") + canon(array->objectAtIndex(i));
        return joined + "]";
    }
    return "?";
}

Ref<NSData> bytesOfHex(const std::string& hex) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return NSData::dataWithBytes_length(bytes.data(), NSUIntegerFromSize(bytes.size()));
}

TEST(TQMSettingValues_Integration, RegisteredSettingsTravelThroughPlistlibUnchanged) {
    TQMUseSourceTreeResources();
    Ref<NSDictionary> defaults = TQMSetting::registeredDefaults();
    Ref<NSArray> keys = defaults->allKeys();
    ASSERT_GT(keys->count(), 0u);
    std::vector<std::string> lines;
    for (NSObject* key : *keys) {
        Ref<NSData> data =
            TQMSetting::dataForPropertyList_format(defaults->objectForKey(key), NSPropertyListBinaryFormat_v1_0);
        ASSERT_TRUE(data) << static_cast<NSString*>(key)->UTF8String();
        lines.push_back(vorn_test::hexOf(data->view()));
    }
    int status = -1;
    std::vector<std::string> answers = vorn_test::runPython(roundTripScript, lines, &status);
    ASSERT_EQ(status, 0) << "python3 with plistlib must run";
    ASSERT_EQ(answers.size(), lines.size());
    for (NSUInteger i = 0; i < keys->count(); ++i) {
        auto* key = static_cast<NSString*>(keys->objectAtIndex(i));
        NSObject* value = defaults->objectForKey(key);
        size_t space = answers[i].rfind(' ');
        ASSERT_NE(space, std::string::npos) << answers[i];
        EXPECT_EQ(answers[i].substr(0, space), canon(value)) << key->UTF8String();
        id theirs = TQMSetting::propertyListForData(bytesOfHex(answers[i].substr(space + 1)), key);
        EXPECT_EQ(canon(theirs), canon(value)) << key->UTF8String();
        EXPECT_TRUE(theirs && theirs->isEqual(value)) << key->UTF8String();
    }
}

}  // namespace
