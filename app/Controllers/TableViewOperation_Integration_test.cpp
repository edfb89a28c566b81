// The comparison against a model of it in Python, written from its description alone: for the
// edge cases and random lists of distinct identifiers both answer the same operations, and the model checks
// that the deletes and then the inserts turn the previous list into the current one.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "app/TestSupport/TableViewOperationChecks.h"
#include "foundation/TestSupport/PythonOracle.h"

namespace {

// Each input line: previous letters, current letters, the two counts ("-" for an empty list).
// Each answer: the operations joined by "; ", as the C++ descriptions write them, or an error.
const char* const comparisonModel = R"PY(
import sys

def describe(indexes):
    runs, start, prev = [], None, None
    for i in sorted(indexes):
        if start is None:
            start = prev = i
        elif i == prev + 1:
            prev = i
        else:
            runs.append((start, prev)); start = prev = i
    if start is not None:
        runs.append((start, prev))
    return "(" + ", ".join(str(a) if a == b else "%d-%d" % (a, b) for a, b in runs) + ")"

def compare(P, C, nP, nC):
    ops = []
    mapP = {p: p for p in P}
    mapC = {c: c for c in C}
    deleted, survivors = set(), list(P)
    if not P and nP > 0:
        ops.append(("delete", set(range(nP))))
    limit = len(C)
    for i in range(len(P) - 1, -1, -1):
        p = P[i]
        c = mapC.get(p)
        j = C.index(c, 0, limit) if c is not None and c in C[:limit] else None
        if j is None:
            deleted.add(i); survivors.remove(p); del mapP[p]
        else:
            limit = j
    if deleted:
        ops.append(("delete", deleted))
    start = 0
    for j, c in enumerate(C):
        p = mapP.get(c)
        if p is None:
            ops.append(("insert", {j}))
        else:
            i = P.index(p, start)
            ops.insert(0, ("refresh", i, j))
            start = i + 1
    if len(survivors) > len(C):
        ops.append(("delete", set(range(len(C), len(survivors)))))
    if not C and nC > 0:
        for j in range(nC):
            ops.append(("insert", {j}))
    return ops

def apply(P, C, ops):
    gone = set().union(*[o[1] for o in ops if o[0] == "delete"]) if ops else set()
    rows = [p for i, p in enumerate(P) if i not in gone]
    for j in sorted(set().union(*[o[1] for o in ops if o[0] == "insert"]) if ops else set()):
        rows.insert(j, C[j])
    return rows

for line in sys.stdin:
    a, b, nP, nC = line.split()
    P = [] if a == "-" else list(a)
    C = [] if b == "-" else list(b)
    ops = compare(P, C, int(nP), int(nC))
    # Rows the table shows but that were not passed cannot be replayed.
    if (P or int(nP) == 0) and (C or int(nC) == 0):
        if apply(P, C, ops) != C:
            print("model does not reach the current list"); continue
    print("; ".join("refresh %d -> %d" % (o[1], o[2]) if o[0] == "refresh" else "%s %s" % (o[0], describe(o[1]))
                    for o in ops))
)PY";

TEST(TableViewOperationModel_Integration, AgreesWithAPythonModelOnTheEdgeCasesAndRandomLists) {
    std::vector<std::string> inputs, expected;
    auto compareBoth = [&](const std::string& previous, const std::string& current, NSUInteger previousCount,
                           NSUInteger currentCount) {
        Ref<NSArray> operations = TableViewOperation::
            tableViewOperationsForPreviousItems_currentItems_persistentIdentifierKey_numberOfPreviousItems_numberOfCurrentItems_outAnimation_inAnimation(
                vorn_test::itemsNamed(previous), vorn_test::itemsNamed(current), NS("persistentIdentifier"),
                previousCount, currentCount, UITableViewRowAnimationLeft, UITableViewRowAnimationRight);
        std::string line;
        for (const std::string& description : vorn_test::describeOperations(operations))
            line += (line.empty() ? "" : "; ") + description;
        expected.push_back(line);
        inputs.push_back((previous.empty() ? "-" : previous) + " " + (current.empty() ? "-" : current) + " " +
                         std::to_string(previousCount) + " " + std::to_string(currentCount));
    };
    // The worked example, unchanged lists, rows shown but not passed on either side, a swap, and
    // deletes and inserts alone.
    const struct {
        const char *previous, *current;
        NSUInteger previousCount, currentCount;
    } edgeCases[] = {{"ABCD", "CADE", 4, 4}, {"ABC", "ABC", 3, 3}, {"", "XY", 3, 2}, {"", "", 0, 2},
                     {"AB", "", 2, 0},       {"AB", "BA", 2, 2},   {"ABCDE", "BDE", 5, 3}, {"AC", "ABCD", 2, 4},
                     {"", "", 0, 0}};
    for (const auto& c : edgeCases)
        compareBoth(c.previous, c.current, c.previousCount, c.currentCount);

    std::mt19937 random(59);
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (int round = 0; round < 400; ++round) {
        std::string pool = alphabet;
        std::shuffle(pool.begin(), pool.end(), random);
        std::string previous = pool.substr(0, random() % 12);
        // Mostly the same letters, some gone, some new, in a partly shuffled order.
        std::string current;
        for (char letter : previous)
            if (random() % 4 != 0)
                current += letter;
        current += pool.substr(12, random() % 4);
        for (int swaps = int(random() % 3); swaps > 0 && current.size() > 1; --swaps)
            std::swap(current[random() % current.size()], current[random() % current.size()]);
        // Now and then the table shows rows that were not passed.
        NSUInteger previousCount = previous.empty() ? NSUInteger(random() % 3) : NSUIntegerFromSize(previous.size());
        NSUInteger currentCount = current.empty() ? NSUInteger(random() % 3) : NSUIntegerFromSize(current.size());
        compareBoth(previous, current, previousCount, currentCount);
    }
    int status = -1;
    std::vector<std::string> answers = vorn_test::runPython(comparisonModel, inputs, &status);
    ASSERT_EQ(status, 0) << "python3 could not run the model";
    ASSERT_EQ(answers.size(), inputs.size());
    for (size_t i = 0; i < inputs.size(); ++i)
        EXPECT_EQ(answers[i], expected[i]) << inputs[i];
}

}  // namespace
