// Every placement and score of short filters, against a brute force in Python that tries every
// in-order choice of characters and scores it by the same rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/TestSupport/PythonOracle.h"
#include "model/TQMCompletionMatch.h"
#include "model/TestSupport/TQMTestDataStore.h"

namespace {

const char* const kBruteForce = R"PY(
import itertools, sys
FULL, START, END, CHAR, WORD, WSTART, CAPITAL = 20, 10, 2, 3, 4, 5, 1
for line in sys.stdin:
    f, s = line.rstrip('\n').split('\t')
    l = s.lower()
    words, w, prev_space = [], 0, True
    for ch in l:
        if not ch.isspace() and prev_space:
            w += 1
        words.append(w)
        prev_space = ch.isspace()
    starts = [not l[j].isspace() and (j == 0 or l[j - 1].isspace()) for j in range(len(l))]
    found = []
    for idx in itertools.combinations(range(len(l)), len(f)):
        if any(l[j] != f[k] for k, j in enumerate(idx)):
            continue
        score = 0
        for k, j in enumerate(idx):
            if j == 0:
                p = START
            elif k == 0:
                p = WSTART if starts[j] else 0
            else:
                p = CHAR if j == idx[k - 1] + 1 else 0
                if starts[j]:
                    p += (WORD if words[j] == words[idx[k - 1]] + 1 else -1) + WSTART
            if s[j].isupper():
                p += CAPITAL
            score += p
        end = idx[-1] + 1 if idx else 0
        score += (END if end == len(l) else 0) + (FULL if len(f) == len(l) else 0)
        found.append('.'.join(map(str, idx)) + ' ' + str(score))
    print(';'.join(sorted(found)))
)PY";

TEST(TQMCompletionMatch_Integration, PlacementsEqualABruteForce) {
    // This comes before the first search because the score weights are read once and then kept.
    TQMUseSourceTreeResources();
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"ab", "A Big Apple"},        {"hoff", "Home Office"},   {"e", "Errands elsewhere"},
        {"ta", "Take a Taxi at ten"}, {"wk", "work  weekly kit"}, {"abc", "abcabc"},
        {"x", "no match here"},       {"oo", "oO oO"},           {"mail", "Mail"},
    };
    std::vector<std::string> lines;
    for (const auto& [filter, string] : cases)
        lines.push_back(filter + "\t" + string);
    // Starting from -1 makes the check below fail if the run never sets a status.
    int status = -1;
    std::vector<std::string> expected = vorn_test::runPython(kBruteForce, lines, &status);
    ASSERT_EQ(status, 0) << "the brute force did not run";
    // The loop indexes the expected lines by case, so a differing count has to end the test here.
    ASSERT_EQ(expected.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        Ref<NSArray> matches = TQMCompletionMatch::matchesForFilter_inString(
            NSString::stringWithUTF8String(cases[i].first.c_str()), NSString::stringWithUTF8String(cases[i].second.c_str()));
        // At 100 the search stops early, and a cut-off list could not be compared with the
        // complete one.
        ASSERT_LT(matches->count(), 100u);
        std::vector<std::string> ours;
        for (NSObject* object : *matches) {
            auto* match = static_cast<TQMCompletionMatch*>(object);
            // The description joins the indexes with dots, the form the script prints.
            ours.push_back(match->characterIndexPath()->description()->UTF8String() + std::string(" ") +
                           std::to_string(match->score()));
        }
        // Both sides sort the finished text, so "10" comes before "2" in each. A filter without a
        // match, such as "x", gives an empty line on both sides.
        std::sort(ours.begin(), ours.end());
        std::string joined;
        for (const std::string& placement : ours)
            joined += (joined.empty() ? "" : ";") + placement;
        EXPECT_EQ(joined, expected[i]) << cases[i].first << " in " << cases[i].second;
    }
}

}  // namespace
