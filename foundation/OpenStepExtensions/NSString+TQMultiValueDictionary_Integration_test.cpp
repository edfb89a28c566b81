// Query parameters against Python's urllib.parse.parse_qsl(keep_blank_values=True), over queries
// where the two sets of rules agree: no "+" (which Python reads as a blank), only well-formed
// escapes of whole UTF-8 characters, and a parameter without a value compared as the empty
// string. Pairs without a key, which we skip, are dropped from Python's answer.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "foundation/OpenStepExtensions/NSString+TQMultiValueDictionary.h"
#include "foundation/TestSupport/PythonOracle.h"
#include "platform/Foundation/NSNull.h"

namespace {

const char* const kOracle = R"(
import sys
from urllib.parse import parse_qsl
for line in sys.stdin:
    groups = {}
    for key, value in parse_qsl(line.rstrip("\n"), keep_blank_values=True):
        if key:
            groups.setdefault(key, []).append(value)
    print(";".join(key.encode().hex() + ":" + ",".join(v.encode().hex() for v in values)
                   for key, values in groups.items()))
)";

// The parameters in the oracle's form: hexadecimal UTF-8, keys in order with their values.
std::string ourAnswer(const std::string& query) {
    Ref<TQMultiValueDictionary> parameters = parametersFromQueryString(NSString::stringWithUTF8String(query));
    std::string answer;
    Ref<NSArray> keys = parameters->allKeys();
    for (const id& key : *keys) {
        answer += (answer.empty() ? "" : ";") + vorn_test::hexOf(cast<NSString>(key)->UTF8String()) + ":";
        bool first = true;
        for (const id& value : *parameters->arrayForKey(key)) {
            auto* string = cast<NSString>(value);
            answer += (first ? "" : ",") + vorn_test::hexOf(string ? string->UTF8String() : "");
            first = false;
        }
    }
    return answer;
}

}  // namespace

TEST(NSString_TQMultiValueDictionary_Integration, AgreesWithPythonsQueryParser) {
    const std::vector<std::string> pieces = {"a",   "b",      "key",       "K",   "=", "=", "&", "&", "%41", "%3D",
                                             "%26", "%C3%A9", "%E2%82%AC", "%20", "x", "?", "/", ".", "~",   "%25"};
    std::mt19937 generator(42);
    std::vector<std::string> queries = {"name=Call%20Bob&note=", "a&&b", "=x&y", "a=b=c", "a=1&b=2&a=3"};
    for (int i = 0; i < 500; ++i) {
        std::string query;
        for (int length = int(generator() % 12); length > 0; --length)
            query += pieces[generator() % pieces.size()];
        queries.push_back(query);
    }
    int status = -1;
    std::vector<std::string> answers = vorn_test::runPython(kOracle, queries, &status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(answers.size(), queries.size());
    for (size_t i = 0; i < queries.size(); ++i)
        EXPECT_EQ(ourAnswer(queries[i]), answers[i]) << "'" << queries[i] << "'";
}
