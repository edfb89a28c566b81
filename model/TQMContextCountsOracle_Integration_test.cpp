// The task counts of contexts, against a Python script that reads the saved database with
// sqlite3 and counts by the rules on its own.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "foundation/TestSupport/PythonOracle.h"
#include "model/TestSupport/TQMStoreTest.h"

using namespace tqm_test;

namespace {

// For each database path on standard input the script prints one line per context, sorted by key:
// key, remaining, available, due-soon and overdue tasks. run() must write the same columns in the
// same order. counts() adds a child's totals only if the child is active and the whole chain above
// it is too. Its recursion relies on parents without cycles: memo is filled only after the
// children are done, so it would not stop a loop.
const char* const kCounts = R"PY(
import sqlite3, sys
for path in sys.stdin:
    db = sqlite3.connect(path.strip())
    contexts = {k: (p, a) for k, p, a in db.execute('SELECT persistentIdentifier, parent, active FROM Context')}
    tasks = db.execute('SELECT context, blocked, isOverdue, isDueSoon, blockedByFutureStartDate FROM Task '
                       'WHERE context IS NOT NULL AND dateCompleted IS NULL AND '
                       'effectiveContainingProjectInfoRemaining = 1 AND '
                       '(projectInfo IS NULL OR containingProjectContainsSingletons = 0)').fetchall()
    def effectively_active(key):
        seen = set()
        while key is not None and key not in seen:
            seen.add(key)
            if not contexts[key][1]:
                return False
            key = contexts[key][0]
        return True
    memo = {}
    def counts(key):
        if key in memo:
            return memo[key]
        mine = [t for t in tasks if t[0] == key]
        remaining = len(mine)
        available = sum(1 for t in mine if not t[1])
        overdue = sum(1 for t in mine if t[2])
        due_soon = sum(1 for t in mine if not t[2] and t[3] and not t[4])
        total_due, total_over = due_soon, overdue
        if effectively_active(key):
            for child, (parent, active) in contexts.items():
                if parent == key and active:
                    r, a, d, o = counts(child)
                    remaining += r; available += a; total_due += d; total_over += o
        memo[key] = (remaining, available, total_due, total_over)
        return memo[key]
    for key in sorted(contexts):
        print(key, *counts(key))
)PY";

TEST(TQMContextCounts_Integration, CountsEqualAnIndependentCount) {
    // A local class turns the fixture into an ordinary object, so one test can open a fresh store
    // for each seed. gtest runs no SetUp or TearDown for such an object, hence the explicit
    // openStore and closeStore below.
    class Store : public TQMStoreTest {
    public:
        void TestBody() override {}
        using TQMStoreTest::closeStore;
        using TQMStoreTest::openStore;
        using TQMStoreTest::folder;

        std::string run(unsigned seed) {
            // mt19937 gives the same sequence on every platform, and taking remainders avoids the
            // standard distributions, whose results differ between libraries. A seed that fails
            // can thus be run again with the same draws.
            std::mt19937 random(seed);
            auto coin = [&](int percent) { return static_cast<int>(random() % 100) < percent; };
            std::vector<TQMContext*> contexts;
            for (int index = 0; index < 12; ++index) {
                std::string key = "c" + std::to_string(index);
                TQMContext* made = contextObject(key.c_str(), {{TQMActiveKey, coin(80) ? yes() : no()}});
                // The parent is drawn before made joins the vector, so it is an earlier context:
                // c3 can only go under c0, c1 or c2. That rules out cycles, as the script's
                // recursion requires.
                if (index > 0 && coin(75))
                    made->setParent(contexts[random() % contexts.size()]);
                contexts.push_back(made);
            }
            for (int index = 0; index < 80; ++index) {
                std::string key = "t" + std::to_string(index);
                // Braced lists are evaluated from left to right, so the draws follow the order
                // written here; moving an entry changes the data of each seed.
                task(key.c_str(), {{TQMContextKey, contexts[random() % contexts.size()]},
                                   {TQMEffectiveContainingProjectInfoRemainingKey, coin(85) ? yes() : no()},
                                   {TQMBlockedKey, coin(30) ? yes() : no()},
                                   {TQMIsOverdueKey, coin(20) ? yes() : no()},
                                   {TQMIsDueSoonKey, coin(30) ? yes() : no()},
                                   {TQMBlockedByFutureStartDateKey, coin(20) ? yes() : no()},
                                   {TQMDateCompletedKey, coin(15) ? NSDate::dateWithTimeIntervalSinceReferenceDate(1) : nullptr}});
            }
            // The script opens the database file by itself and sees only what has been saved.
            EXPECT_TRUE(save());
            std::string lines;
            Ref<NSMutableArray> all = fetch(TQMContextEntityName);
            std::vector<TQMContext*> sorted;
            for (NSObject* object : *all)
                sorted.push_back(static_cast<TQMContext*>(object));
            // Text order, as in the script's sorted(): c0, c1, c10, c11, c2.
            std::sort(sorted.begin(), sorted.end(), [](TQMContext* a, TQMContext* b) { return keyOf(a) < keyOf(b); });
            for (TQMContext* context : sorted) {
                auto value = [&](NSString* key) {
                    id number = context->valueForKey(key);
                    return std::to_string(cast<NSNumber>(number.get())->unsignedIntValue());
                };
                // Marking the counts invalid makes the getters recount instead of returning what
                // is stored.
                context->invalidateChildCounts();
                lines += keyOf(context) + " " + std::to_string(context->totalTaskCount()) + " " +
                         value(TQMAvailableTaskCountKey) + " " + std::to_string(context->dueSoonTaskCount()) + " " +
                         std::to_string(context->overdueTaskCount()) + "\n";
            }
            return lines;
        }
    };
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        Store store;
        store.openStore();
        std::string ours = store.run(seed);
        int status = -1;
        std::vector<std::string> theirs =
            vorn_test::runPython(kCounts, {store.folder.path("cache.db")}, &status);
        // A failed run ends the test here, before its missing output could show up as wrong
        // counts.
        ASSERT_EQ(status, 0) << "the oracle did not run";
        std::string expected;
        for (const std::string& line : theirs)
            expected += line + "\n";
        EXPECT_EQ(ours, expected);
        store.closeStore();
    }
}

}  // namespace
