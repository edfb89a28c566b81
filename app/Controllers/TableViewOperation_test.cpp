// The comparison of two lists by persistent identifier: the operations it answers for the
// documented cases, that they turn the previous list into the current one, and that a real
// table accepts them as one batch of updates.
#include "app/Controllers/TableViewOperation.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "app/TestSupport/TableViewOperationChecks.h"
#include "foundation/Preferences/TQPreferenceWrapper.h"
#include "app/TestSupport/AppFixture.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UITableViewCell.h"

using vorn_test::applyOperations;
using vorn_test::describeOperations;
using vorn_test::itemsNamed;

namespace {

// The two animations default to different values, so a test can tell which one an operation was
// given. The counts are passed apart from the lists because a table may show more rows than the
// items that were handed over.
Ref<NSArray> compare(NSArray* previous, NSArray* current, NSUInteger previousCount, NSUInteger currentCount,
                     UITableViewRowAnimation out = UITableViewRowAnimationLeft,
                     UITableViewRowAnimation in = UITableViewRowAnimationRight) {
    return TableViewOperation::
        tableViewOperationsForPreviousItems_currentItems_persistentIdentifierKey_numberOfPreviousItems_numberOfCurrentItems_outAnimation_inAnimation(
            previous, current, NS("persistentIdentifier"), previousCount, currentCount, out, in);
}

// The result is compared as an ordered list, so the sequence counts too: refreshes from the last
// previous row to the first, then one delete for all removed rows, then the inserts in ascending
// order. In a refresh the left index belongs to the previous list and the right one to the
// current. Delete indexes are in previous numbering and insert indexes in current numbering. For
// ABCDE -> BDE, E goes 4 -> 2, D 3 -> 1 and B 1 -> 0, while A and C leave as (0, 2).
TEST(TableViewOperation, ComparisonAnswersTheDocumentedOperations) {
    const struct {
        const char* previous;
        const char* current;
        // A count may exceed the length of its string. The case with an empty previous list and a
        // count of 3 has three rows without items, and these are what "delete (0-2)" removes.
        NSUInteger previousCount, currentCount;
        std::vector<std::string> expected;
    } cases[] = {
        // The worked example: A moved behind C, so it is deleted and inserted again.
        {"ABCD", "CADE", 4, 4, {"refresh 3 -> 2", "refresh 2 -> 0", "delete (0-1)", "insert (1)", "insert (3)"}},
        {"ABC", "ABC", 3, 3, {"refresh 2 -> 2", "refresh 1 -> 1", "refresh 0 -> 0"}},
        // Items the table shows but that were not passed are deleted whole.
        {"", "XY", 3, 2, {"delete (0-2)", "insert (0)", "insert (1)"}},
        // The table will show items that were not passed: one insert each.
        {"", "", 0, 2, {"insert (0)", "insert (1)"}},
        {"AB", "", 2, 0, {"delete (0-1)"}},
        // A swap keeps the later item and moves the earlier one.
        {"AB", "BA", 2, 2, {"refresh 1 -> 0", "delete (0)", "insert (1)"}},
        {"ABCDE", "BDE", 5, 3, {"refresh 4 -> 2", "refresh 3 -> 1", "refresh 1 -> 0", "delete (0, 2)"}},
        {"AC", "ABCD", 2, 4, {"refresh 1 -> 2", "refresh 0 -> 0", "insert (1)", "insert (3)"}},
        {"", "", 0, 0, {}},
    };
    for (const auto& c : cases) {
        Ref<NSArray> previous = itemsNamed(c.previous), current = itemsNamed(c.current);
        Ref<NSArray> operations = compare(previous, current, c.previousCount, c.currentCount);
        EXPECT_EQ(describeOperations(operations), c.expected) << c.previous << " -> " << c.current;
    }
}

// B is the one common identifier: row 1 before and row 0 after. A leaves from row 0 and C arrives
// at row 1, which gives one operation of each kind, in the order the casts below rely on.
TEST(TableViewOperation, OperationsCarryTheirAnimationsAndItems) {
    Ref<NSArray> previous = itemsNamed("AB");
    // Rebuilt items: equal identifiers, other objects. They are matched all the same.
    Ref<NSArray> current = itemsNamed("BC");
    Ref<NSArray> operations = compare(previous, current, 2, 2);
    ASSERT_EQ(describeOperations(operations), (std::vector<std::string>{"refresh 1 -> 0", "delete (0)", "insert (1)"}));
    auto* refresh = cast<TableViewRefreshOperation>(operations->objectAtIndex(0));
    ASSERT_TRUE(refresh);
    // The refresh carries an object from each side: B as the previous list held it at index 1, and
    // B as the current list holds it at index 0.
    EXPECT_EQ(refresh->previousItem(), previous->objectAtIndex(1));
    EXPECT_EQ(refresh->currentItem(), current->objectAtIndex(0));
    EXPECT_EQ(refresh->outAnimation(), UITableViewRowAnimationLeft);
    EXPECT_EQ(refresh->inAnimation(), UITableViewRowAnimationRight);
    // Rows that leave take the out-animation and rows that arrive take the in-animation, while the
    // refresh above holds both.
    EXPECT_EQ(cast<TableViewDeleteOperation>(operations->objectAtIndex(1))->animation(), UITableViewRowAnimationLeft);
    EXPECT_EQ(cast<TableViewInsertOperation>(operations->objectAtIndex(2))->animation(), UITableViewRowAnimationRight);

    // Inserts for rows that were not passed fade, whatever the in-animation.
    Ref<NSArray> unpassed = compare(NSArray::array(), NSArray::array(), 0, 1);
    EXPECT_EQ(cast<TableViewInsertOperation>(unpassed->objectAtIndex(0))->animation(), UITableViewRowAnimationFade);

    // Each operation is asked for its deleted rows, but the refresh and the insert add nothing.
    // The set ends as {0}, so a kept row that changes its index does not count as deleted.
    Ref<NSMutableIndexSet> deleted = NSMutableIndexSet::indexSet();
    for (const id& operation : operations->objects())
        static_cast<TableViewOperation*>(operation.get())->addDeletedIndexesToSet(deleted);
    EXPECT_TRUE(deleted->isEqualToIndexSet(NSIndexSet::indexSetWithIndex(0)));
    EXPECT_EQ(operations->description()->UTF8String(), std::string("(\n    refresh 1 -> 0,\n    delete (0),\n    insert (1)\n)"));
}

// Checks the property behind the fixed cases: the operations, applied to the previous letters,
// must give exactly the current ones. The seed is fixed, so a failing pair comes up again on the
// next run with the same standard library.
TEST(TableViewOperation, OperationsTurnRandomPreviousListsIntoCurrentOnes) {
    std::mt19937 random(20261216);
    const std::string alphabet = "ABCDEFGHIJKLMNOP";
    for (int round = 0; round < 300; ++round) {
        std::string pool = alphabet;
        std::shuffle(pool.begin(), pool.end(), random);
        // Taking the front of a shuffled pool gives 0 to 8 different letters out of 16. No
        // identifier occurs twice in a list, yet the two lists can share letters in another order,
        // and either may be empty.
        std::string previous = pool.substr(0, random() % 9);
        std::shuffle(pool.begin(), pool.end(), random);
        std::string current = pool.substr(0, random() % 9);
        // Both counts equal the list lengths, so each row has an item here; rows without items are
        // left to the fixed cases.
        Ref<NSArray> operations = compare(itemsNamed(previous), itemsNamed(current), NSUIntegerFromSize(previous.size()),
                                          NSUIntegerFromSize(current.size()));
        EXPECT_EQ(applyOperations(previous, current, operations), current) << previous << " -> " << current;
    }
}

// A section of rows, read by the refresh of a section through the child key.
Ref<NSDictionary> sectionOf(const char* identifier, const char* rows) {
    // A dictionary is enough for a section because its fields are read by key, both by the
    // comparison and by the data source below. Each letter of the rows string stands for one child
    // item.
    return NSDictionary::dictionaryWithPairs(
        {{NS("persistentIdentifier"), NSString::stringWithUTF8String(identifier)}, {NS("children"), itemsNamed(rows)}});
}

// Answers the table from whatever array is in its field at that moment. Replacing the array
// therefore changes the counts at once, without the table being told. The cells are blank because
// the test looks at counts alone.
class Sections : public UITableViewDataSource {
public:
    Ref<NSArray> sections;
    NSInteger numberOfSectionsInTableView(UITableView*) override { return NSInteger(sections->count()); }
    NSInteger tableView_numberOfRowsInSection(UITableView*, NSInteger index) override {
        return NSInteger(cast<NSArray>(sections->objectAtIndex(NSUInteger(index))->valueForKey(NS("children")))->count());
    }
    Ref<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView*, NSIndexPath*) override {
        return make<UITableViewCell>(UITableViewCellStyleDefault, nullptr);
    }
};

class TableViewOperationOnTable : public vorn_test::AppFixture {};

// P and P cap move from sections 2 and 3 to 0 and 1, F and F cap go, and G and G cap arrive, so
// the sections add up as 4 - 2 + 2 = 4. Inside P the rows change from "de" to "exd": with e kept
// and d moved, as in the swap case, that is 2 - 1 + 2 = 3 rows.
TEST_F(TableViewOperationOnTable, SectionOperationsFormOneBatchThatTheTableAccepts) {
    Sections source;
    source.sections = NSArray::arrayWithObjects({sectionOf("F", "abc"), sectionOf("F cap", ""), sectionOf("P", "de"),
                                                 sectionOf("P cap", "")});
    Ref<UITableView> table = make<UITableView>(CGRectMake(0, 0, 320, 2000), UITableViewStylePlain);
    table->setDataSource(&source);
    window->addSubview(table);
    table->reloadData();
    ASSERT_EQ(table->numberOfSections(), 4);

    // Holds the old array past the assignment below, since the comparison needs both states.
    Ref<NSArray> previous = source.sections;
    // The source has to show the new state before the batch ends: the table then asks for the
    // counts again and checks them against the old counts plus inserts minus deletes.
    source.sections = NSArray::arrayWithObjects({sectionOf("P", "exd"), sectionOf("P cap", ""), sectionOf("G", ""),
                                                 sectionOf("G cap", "")});
    Ref<NSArray> operations = compare(previous, source.sections, previous->count(), source.sections->count());
    table->beginUpdates();
    for (const id& operation : operations->objects())
        static_cast<TableViewOperation*>(operation.get())
            ->insertAndDeleteRowsInSectionsInTableView_childKey_childPersistentIdentifierKey(table, NS("children"),
                                                                                           NS("persistentIdentifier"));
    // A count that does not add up would raise here and leave the table as it was.
    EXPECT_NO_THROW(table->endUpdates());
    EXPECT_EQ(table->numberOfSections(), 4);
    EXPECT_EQ(table->numberOfRowsInSection(0), 3);
    host.advance(1);
    table->removeFromSuperview();
    // The source lives on this test's stack, so the table has to let go of it before the test
    // returns.
    table->setDataSource(nullptr);
}

// The set is filled out of order, with 4 first and then the range of length 2 from 1, which is 1
// and 2. The paths still come out ascending, as 1, 2 and 4, each in section 7.
TEST(TableViewOperation, IndexPathsFollowTheSetInTheGivenSection) {
    Ref<NSMutableIndexSet> set = NSMutableIndexSet::indexSet();
    set->addIndex(4);
    set->addIndexesInRange(NSMakeRange(1, 2));
    Ref<NSArray> paths = TableViewOperation::indexPathsForSectionIndex_indexSet(7, set);
    std::vector<std::pair<NSInteger, NSInteger>> rows;
    for (const id& path : paths->objects())
        rows.emplace_back(section(cast<NSIndexPath>(path.get())), row(cast<NSIndexPath>(path.get())));
    EXPECT_EQ(rows, (std::vector<std::pair<NSInteger, NSInteger>>{{7, 1}, {7, 2}, {7, 4}}));
}

// The base class can be instantiated, so a subclass that leaves out one of these two methods shows
// up at the call, as a raised exception, and not when compiling.
TEST(TableViewOperation, TheBaseClassIsAbstract) {
    Ref<TableViewOperation> operation = make<TableViewOperation>();
    EXPECT_EQ(vorn_test::raisedExceptionName([&] {
                  operation->insertAndDeleteRowsInTableView_previousSectionIndex_currentSectionIndex(nullptr, 0, 0);
              }),
              "KZAbstractImplementation");
    EXPECT_EQ(vorn_test::raisedExceptionName([&] {
                  operation->insertAndDeleteRowsInSectionsInTableView_childKey_childPersistentIdentifierKey(nullptr, nullptr,
                                                                                                          nullptr);
              }),
              "KZAbstractImplementation");
}

// The order of the three steps matters. Once a comparison has seen the preference on, logging
// stays on, so the silent case has to run first, and in a process where nothing has turned logging
// on before.
TEST(TableViewOperation, LoggingTurnsOnFromThePreferenceAndStaysOn) {
    TQPreferenceWrapper* preferences = TQPreferenceWrapper::sharedPreferenceWrapper();
    preferences->setBool_forKey(false, NS("DebugTableViewOperations"));
    testing::internal::CaptureStderr();
    compare(itemsNamed("A"), itemsNamed("B"), 1, 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(TableViewOperation::debugLoggingEnabled());

    preferences->setBool_forKey(true, NS("DebugTableViewOperations"));
    testing::internal::CaptureStderr();
    compare(itemsNamed("A"), itemsNamed("B"), 1, 1);
    std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_NE(logged.find("DebugTableViewOperations: operations = ("), std::string::npos) << logged;
    EXPECT_NE(logged.find("insert (0)"), std::string::npos) << logged;

    // Switching the preference off again has no effect on logging: the refresh is still written
    // and the flag still reads true.
    preferences->setBool_forKey(false, NS("DebugTableViewOperations"));
    testing::internal::CaptureStderr();
    compare(itemsNamed("A"), itemsNamed("A"), 1, 1);
    logged = testing::internal::GetCapturedStderr();
    EXPECT_NE(logged.find("refresh 0 -> 0"), std::string::npos) << logged;
    EXPECT_TRUE(TableViewOperation::debugLoggingEnabled());
}

}  // namespace
