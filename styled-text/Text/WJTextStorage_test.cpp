/*
 * Checks when a text storage processes its edits and what it reports about them. An edit outside a
 * batch is processed at once; inside nested beginEditing and endEditing calls, edits gather into
 * one range, mask and length change that the outermost endEditing processes. The helpers watch
 * this from three sides: StorageNotices writes down the notifications, TestStorageDelegate counts
 * delegate calls, and TestCountingTextStorage counts runs of processEditing. In the expected
 * strings mask 1 stands for attributes, 2 for characters and 3 for both.
 */
#include "styled-text/Text/WJTextStorage_.h"

#include <gtest/gtest.h>

#include "foundation/OpenStepExtensions/NSMutableAttributedString+TQExtensions.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/TestSupport/RaisedReason.h"
#include "platform/Foundation/TestSupport/StyledRuns.h"
#include "styled-text/Text/WJConcreteTextStorage.h"

using vorn_test::style;
using vorn_test::styledRuns;

namespace {

// What a storage's notifications carried, one line each: "will 2 (2,5) +2".
class StorageNotices {
public:
    // The handler captures this and reads the storage while the notification is being posted, so
    // the storage has to outlive this object. The tests declare the storage first for that reason.
    explicit StorageNotices(WJTextStorage_* storage) : _storage(storage) {
        for (NSString* name : {WJTextStorageWillProcessEditingNotification, WJTextStorageDidProcessEditingNotification})
            NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
                _observer, [this](NSNotification* notification) { note(notification); }, name, storage);
    }
    ~StorageNotices() { NSNotificationCenter::defaultCenter()->removeObserver(_observer); }

    // Hands over the lines and leaves the list empty, so each expectation sees just the notices
    // since the previous take().
    std::vector<std::string> take() { return std::exchange(_lines, {}); }

private:
    void note(NSNotification* notification) {
        // With the location NSNotFound the length means nothing.
        const NSRange range = _storage->editedRange();
        // A deletion at the start gives "0,0", which is a real place and must stay distinct from
        // "none".
        const std::string where = range.location == static_cast<NSUInteger>(NSNotFound)
                                      ? "none"
                                      : std::to_string(range.location) + "," + std::to_string(range.length);
        // Two names are subscribed, so whatever is not "will" is "did". Zero and growth get a "+"
        // here, while a negative number brings its own sign: "+0", "+2", "-4".
        _lines.push_back(std::string(notification->name() == WJTextStorageWillProcessEditingNotification ? "will" : "did") +
                         " " + std::to_string(_storage->editedMask()) + " (" + where + ") " + (_storage->changeInLength() >= 0 ? "+" : "") +
                         std::to_string(_storage->changeInLength()));
    }

    WJTextStorage_* _storage;
    Ref<NSObject> _observer = make<NSObject>();
    std::vector<std::string> _lines;
};

// Both notices must carry the same values, "will" first, so the edited state has to last until the
// second one is posted.
std::vector<std::string> bothNotices(const std::string& values) { return {"will " + values, "did " + values}; }

Ref<NSString> text(const char* utf8) { return NSString::stringWithUTF8String(utf8); }

}  // namespace

// Answers the notifications it is told to answer, and counts what reaches it.
class TestStorageDelegate : public NSObject, public WJTextStorageDelegate {
    VORN_DECLARE_CLASS(TestStorageDelegate)
public:
    TestStorageDelegate(bool will, bool did) : _answersWill(will), _answersDid(did) {}
    bool answersTextStorageWillProcessEditing() const override { return _answersWill; }
    bool answersTextStorageDidProcessEditing() const override { return _answersDid; }
    // Counts even when the matching answer is false, so a call that ignores the answer shows up as
    // a count above zero.
    void textStorageWillProcessEditing(NSNotification*) override { ++will; }
    void textStorageDidProcessEditing(NSNotification*) override { ++did; }
    int will = 0;
    int did = 0;

private:
    bool _answersWill;
    bool _answersDid;
};
VORN_DEFINE_CLASS(TestStorageDelegate, NSObject)

// Extends processEditing, which every edit reaches through dynamic dispatch.
class TestCountingTextStorage : public WJConcreteTextStorage {
    VORN_DECLARE_CLASS(TestCountingTextStorage)
public:
    // The base class works first, so a run that throws is not counted.
    void processEditing() override {
        WJConcreteTextStorage::processEditing();
        ++processed;
    }
    int processed = 0;
};
VORN_DEFINE_CLASS(TestCountingTextStorage, WJConcreteTextStorage)

TEST(WJTextStorage_, AnEditOutsideABatchIsProcessedAtOnce) {
    auto storage = make<WJConcreteTextStorage>(text("0123456789"));
    // Watching starts after the storage has its text, so the initial edit leaves no line here.
    StorageNotices notices(storage);
    storage->replaceCharactersInRange_withString(NSMakeRange(2, 3), text("abcde"));
    EXPECT_EQ(notices.take(), bothNotices("2 (2,5) +2"));
    EXPECT_EQ(storage->string()->UTF8String(), "01abcde56789");
    // Processing puts the state back to nothing edited; otherwise the next edit would be merged
    // with this one.
    EXPECT_EQ(storage->editedRange().location, static_cast<NSUInteger>(NSNotFound));
    EXPECT_EQ(storage->editedMask(), 0u);
    EXPECT_EQ(storage->changeInLength(), 0);

    // Attributes over nothing are no edit at all; inserting into an empty range is one.
    storage->setAttributes_range(style("x"), NSMakeRange(4, 0));
    EXPECT_TRUE(notices.take().empty());
    storage->replaceCharactersInRange_withString(NSMakeRange(4, 0), text("++"));
    EXPECT_EQ(notices.take(), bothNotices("2 (4,2) +2"));
    // Null text deletes. The text "01ab++cde56789" loses its first four characters, and what
    // remains of the edit is an empty range at 0.
    storage->replaceCharactersInRange_withString(NSMakeRange(0, 4), nullptr);
    EXPECT_EQ(notices.take(), bothNotices("2 (0,0) -4"));
    storage->setAttributes_range(style("x"), NSMakeRange(1, 3));
    EXPECT_EQ(notices.take(), bothNotices("1 (1,3) +0"));
    // After the deletion the text is "++cde56789"; the restyled range (1,3) covers "+cd" and
    // splits it into three runs.
    EXPECT_EQ(styledRuns(storage), "+[]+cd[x]e56789[]");
}

TEST(WJTextStorage_, BatchesAccumulateInTheCoordinatesAfterTheEdits) {
    struct Case {
        const char* name;
        std::function<void(WJTextStorage_*)> edits;
        const char* processed;
    };
    const Case cases[] = {
        {"insert then restyle",
         [](WJTextStorage_* s) {
             // The insertion gives (10,2) and the restyle (0,4). Their union is (0,12), including
             // the untouched characters between them, and the masks 2 and 1 combine to 3.
             s->replaceCharactersInRange_withString(NSMakeRange(10, 0), NS("ab"));
             s->setAttributes_range(style("x"), NSMakeRange(0, 4));
         },
         "3 (0,12) +2"},
        {"delete then insert before",
         [](WJTextStorage_* s) {
             // The deletion leaves (6,0) and -4. Replacing one character with three at 1 moves
             // that place to 8 and adds (1,3), so the union runs from 1 to 8, which is (1,7), and
             // the change is -4 + 2 = -2.
             s->replaceCharactersInRange_withString(NSMakeRange(6, 4), nullptr);
             s->replaceCharactersInRange_withString(NSMakeRange(1, 1), NS("xyz"));
         },
         "2 (1,7) -2"},
        {"restyle only", [](WJTextStorage_* s) { s->setAttributes_range(style("x"), NSMakeRange(3, 2)); }, "1 (3,2) +0"},
        {"attributes over nothing", [](WJTextStorage_* s) { s->setAttributes_range(style("x"), NSMakeRange(3, 0)); },
         "0 (none) +0"},
        {"nothing", [](WJTextStorage_*) {}, "0 (none) +0"},
    };
    for (const Case& c : cases) {
        auto storage = make<TestCountingTextStorage>();
        storage->replaceCharactersInRange_withString(NSMakeRange(0, 0), NS("0123456789"));
        // Putting in the starting text was itself a processed edit, so the count starts again
        // here.
        storage->processed = 0;
        StorageNotices notices(storage);
        storage->beginEditing();
        storage->beginEditing();
        c.edits(storage);
        storage->endEditing();
        EXPECT_TRUE(notices.take().empty()) << c.name;  // an inner batch closing processes nothing
        storage->endEditing();
        EXPECT_EQ(notices.take(), bothNotices(c.processed)) << c.name;
        // Holds for the cases without a real edit too: closing the outermost batch processes once
        // even when nothing changed.
        EXPECT_EQ(storage->processed, 1) << c.name;
    }
}

TEST(WJTextStorage_, EndingEditingWithoutABeginRaises) {
    auto storage = make<WJConcreteTextStorage>(text("abc"));
    StorageNotices notices(storage);
    EXPECT_EQ(vorn_test::raisedReason([&] { storage->endEditing(); }), "Ended editing without a matching begin.");
    // A balanced pair must still work after the failed end. Had that end lowered the nesting count
    // below zero, this begin would merely bring it back to zero and the next end would raise.
    storage->beginEditing();
    storage->endEditing();
    EXPECT_EQ(vorn_test::raisedReason([&] { storage->endEditing(); }), "Ended editing without a matching begin.");
    // The single pair of notices comes from the balanced batch, so neither failing end processed
    // anything before raising.
    EXPECT_EQ(notices.take(), bothNotices("0 (none) +0"));
}

TEST(WJTextStorage_, TheAbstractClassMakesAConcreteStorage) {
    // Instantiating the abstract class by name has to give a usable, empty concrete storage.
    id made = Class::named("WJTextStorage_")->createInstance();
    auto* storage = cast<WJConcreteTextStorage>(made.get());
    ASSERT_TRUE(storage);
    EXPECT_EQ(storage->length(), 0u);
    EXPECT_TRUE(storage->isKindOfClass(WJTextStorage_::classObject()));

    // The initializer processed its one edit of the characters before any delegate could hear.
    auto delegate = make<TestStorageDelegate>(true, true);
    auto withText = make<WJConcreteTextStorage>(text("abc"), style("plain"));
    withText->setDelegate(delegate);
    EXPECT_EQ(delegate->will + delegate->did, 0);
    EXPECT_EQ(styledRuns(withText), "abc[plain]");
    withText->replaceCharactersInRange_withString(NSMakeRange(3, 0), text("d"));
    EXPECT_EQ(delegate->will, 1);
    EXPECT_EQ(delegate->did, 1);
    withText->setDelegate(nullptr);

    // The cast gives the null a string type, so this tests a storage made from null text, which
    // comes out empty.
    auto fromNothing = make<WJConcreteTextStorage>(static_cast<NSString*>(nullptr));
    EXPECT_EQ(fromNothing->length(), 0u);
}

TEST(WJTextStorage_, TheDelegateHearsOnlyWhatItAnswers) {
    auto storage = make<WJConcreteTextStorage>(text("abc"));
    auto didOnly = make<TestStorageDelegate>(false, true);
    auto willOnly = make<TestStorageDelegate>(true, false);
    storage->setDelegate(didOnly);
    EXPECT_EQ(storage->delegate(), didOnly.get());
    storage->replaceCharactersInRange_withString(NSMakeRange(0, 1), text("A"));
    EXPECT_EQ(didOnly->did, 1);
    EXPECT_EQ(didOnly->will, 0);

    storage->setDelegate(willOnly);
    storage->replaceCharactersInRange_withString(NSMakeRange(0, 1), text("a"));
    // Still 1: setting a new delegate ends the old one's subscription.
    EXPECT_EQ(didOnly->did, 1);
    EXPECT_EQ(willOnly->will, 1);
    EXPECT_EQ(willOnly->did, 0);

    // Another storage's edits are not its own; a storage that goes away unsubscribes its delegate.
    auto other = make<WJConcreteTextStorage>(text("xyz"));
    other->replaceCharactersInRange_withString(NSMakeRange(0, 1), text("X"));
    EXPECT_EQ(willOnly->will, 1);
    storage = nullptr;
    // The new storage may be allocated where the old one stood, so a subscription left behind for
    // that address could be woken by this edit.
    auto later = make<WJConcreteTextStorage>(text("xyz"));
    later->replaceCharactersInRange_withString(NSMakeRange(0, 1), text("X"));
    EXPECT_EQ(willOnly->will, 1);
}

TEST(WJTextStorage_, CompoundEditsGoThroughThePrimitivesInOneBatch) {
    auto storage = make<TestCountingTextStorage>();
    storage->replaceCharactersInRange_withString(NSMakeRange(0, 0), text("one two three"));
    storage->setAttributes_range(style("a"), NSMakeRange(0, 13));
    storage->processed = 0;
    auto styled = make<NSMutableAttributedString>(text("2"), style("b"));
    styled->appendAttributedString(make<NSAttributedString>(text("!"), style("c")));

    // Replaces "two" with two runs of different attributes, yet counts as one processing.
    storage->replaceCharactersInRange_withAttributedString(NSMakeRange(4, 3), styled);
    EXPECT_EQ(storage->processed, 1);
    EXPECT_EQ(styledRuns(storage), "one [a]2[b]![c] three[a]");
    storage->deleteCharactersInRange(NSMakeRange(0, 4));
    storage->appendAttributedString(make<NSAttributedString>(text("."), style("d")));
    EXPECT_EQ(storage->processed, 3);
    EXPECT_EQ(styledRuns(storage), "2[b]![c] three[a].[d]");

    // Read as any attributed string is.
    EXPECT_EQ(styledRuns(storage->attributedSubstringFromRange(NSMakeRange(1, 4))), "![c] th[a]");
    Ref<NSAttributedString> copy = cast<NSAttributedString>(storage->copy());
    // The copy is a plain attributed string, not another storage, but equality must hold in both
    // directions.
    EXPECT_FALSE(cast<WJTextStorage_>(copy.get()));
    EXPECT_TRUE(copy->isEqual(storage));
    EXPECT_TRUE(storage->isEqual(copy));
    EXPECT_EQ(styledRuns(make<NSMutableAttributedString>(storage.get())), styledRuns(storage));
    EXPECT_EQ(copy->description()->UTF8String(), storage->description()->UTF8String());

    // A mutator rewriting matches through the foundation library's batch: one processing.
    storage->processed = 0;
    // Each "e" becomes the longer "EE" with the attributes it had, so the second match in "three"
    // has moved by one when the first is replaced.
    auto upper = [](NSMutableAttributedString*, NSDictionary* attributes, NSRange, NSRange, bool*, void*) {
        return make<NSAttributedString>(NS("EE"), attributes);
    };
    EXPECT_TRUE(mutateRanges_matchingString_context(storage, upper, NS("e"), nullptr));
    EXPECT_EQ(storage->string()->UTF8String(), "2! thrEEEE.");
    EXPECT_EQ(storage->processed, 1);
}

TEST(WJTextStorage_, UndoManagerIsNoneWithOneNote) {
    auto storage = make<WJConcreteTextStorage>();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(storage->undoManager());
    EXPECT_FALSE(make<WJConcreteTextStorage>()->undoManager());
    const std::string log = testing::internal::GetCapturedStderr();
    // This check must come with the next one: if the note were absent, find and rfind would both
    // give npos and compare equal. Together they prove it was printed exactly once for two
    // storages.
    EXPECT_NE(log.find("in -[WJTextStorage_ undoManager] -- Return an undo manager"), std::string::npos);
    EXPECT_EQ(log.find("Return an undo manager"), log.rfind("Return an undo manager"));
}
