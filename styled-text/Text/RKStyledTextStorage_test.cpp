/*
 * Checks that the runs of a styled storage follow the base and named styles they came from, while
 * values set on a range stay. Each test builds its own fixture, which supplies the style context,
 * the base style and the undo manager. Changes meant to be undone go through fixture.step, so that
 * undoLast can take them back one at a time. Results are read back as sizes, single values or the
 * attribute dictionaries themselves, some compared by pointer. The rest covers the observers told
 * about edits, the teardown of a storage and the fixing of fonts and attachments.
 */
#include "styled-text/Text/RKStyledTextStorage.h"

#include <gtest/gtest.h>

#include "platform/Foundation/NSUndoManager.h"
#include "styled-text/Text/TestSupport/StyledStorageFixture.h"
#include "styled-text/Text/WJFontDescriptor.h"
#include "styled-text/Text/WJTextAttributeNames.h"

using namespace style_test;

namespace styled_storage_test {

// An object without the observer protocol, for the misuse case that must be refused.
class NotAnObserver : public NSObject {};

std::string stringOf(NSString* string) { return string->UTF8String(); }

}  // namespace styled_storage_test
using namespace styled_storage_test;

// One observer watches two storages in turn, so its lists run on across both: 3 characters
// inserted in the first, then 2 inserted and 1 removed in the second.
TEST(RKStyledTextStorage, FirstInsertionTakesTheBaseStyleAndAttributedTextKeepsItsOwn) {
    StyledStorageFixture fixture;
    fixture.base->setFontSize(16);
    Ref<RKStyledTextStorage> storage = fixture.storage("");
    RecordingStorageObserver observer;
    storage->addProcessEditingObserver(&observer);
    storage->replaceCharactersInRange_withString(NSMakeRange(0, 0), NS("abc"));
    // Compared by pointer: the run must hold the same dictionary object that the base style gives,
    // not just an equal one.
    EXPECT_EQ(storage->attributesAtIndex_effectiveRange(0, nullptr),
              NSAttributedString_RKExtensions::copyTextAttributesFromStyle(fixture.base).get());
    NSRange range{0, 0};
    // Index 3 is the length, one past the last character, so there are no attributes and the range
    // is marked as not found.
    EXPECT_FALSE(storage->attributesAtIndex_effectiveRange(3, &range));
    EXPECT_EQ(range.location, static_cast<NSUInteger>(NSNotFound));

    Ref<RKStyledTextStorage> other = fixture.storage("");
    other->addProcessEditingObserver(&observer);
    Ref<NSDictionary> own = NSDictionary::dictionaryWithObject_forKey(NS("v"), NS("k"));
    other->replaceCharactersInRange_withAttributedString(NSMakeRange(0, 0), make<NSAttributedString>(NS("xy"), own));
    EXPECT_TRUE(other->attributesAtIndex_effectiveRange(1, nullptr)->isEqual(own));
    // Replacing with an empty attributed string is a deletion, and "xy" becomes "y".
    other->replaceCharactersInRange_withAttributedString(NSMakeRange(0, 1), make<NSAttributedString>());
    EXPECT_EQ(stringOf(other->string()), "y");
    EXPECT_EQ(observer.masks, (std::vector<NSUInteger>{2, 3, 3}));
    EXPECT_EQ(observer.changesInLength, (std::vector<NSInteger>{3, 2, -1}));
    // The observer is declared after the first storage and so destroyed before it; it must be
    // taken off while it still exists.
    storage->removeProcessEditingObserver(&observer);
    other->removeProcessEditingObserver(&observer);
    // The description has to end in the text and a closing bracket: "abc>" is four characters
    // long, so it starts at size - 4.
    EXPECT_EQ(stringOf(storage->shortDescription()).find("abc>"), stringOf(storage->shortDescription()).size() - 4);
}

// The middle word is set to 18 before the base size goes from 12 to 14, so only the outer words
// had the old value and follow. Indices 0, 5 and 10 are the first letters of the three words.
TEST(RKStyledTextStorage, BaseStyleChangeReachesTheRunsThatHadTheOldValueWithUndo) {
    StyledStorageFixture fixture;
    Ref<RKStyledTextStorage> storage = fixture.storage("aaaa bbbb cccc");
    fixture.step([&] { storage->setValue_forAttribute_range(number(18), RKFontSizeStyleAttribute, NSMakeRange(5, 4)); });
    NSDictionary* before = storage->attributesAtIndex_effectiveRange(0, nullptr);
    fixture.step([&] { fixture.base->setFontSize(14); });
    EXPECT_EQ(fixture.sizesAt(storage, {0, 5, 10}), (std::vector<double>{14, 18, 14}));
    // The font stored in the run must be the very object its descriptor gives, so a rewrite has to
    // replace both together.
    CTFont* font = cast<CTFont>(storage->attributesAtIndex_effectiveRange(0, nullptr)->objectForKey(kCTFontAttributeName));
    EXPECT_EQ(font, cast<WJFontDescriptor>(storage->attributesAtIndex_effectiveRange(0, nullptr)
                                              ->objectForKey(WJFontDescriptorAttributeName))->font());
    // A single undo must restore the base style and the runs it rewrote.
    fixture.undoLast();
    EXPECT_EQ(fixture.base->fontSize(), 12);
    EXPECT_EQ(fixture.sizesAt(storage, {0, 5, 10}), (std::vector<double>{12, 18, 12}));
    // Undo puts back the very dictionaries the runs had.
    EXPECT_EQ(storage->attributesAtIndex_effectiveRange(0, nullptr), before);
    fixture.undo->redo();
    EXPECT_EQ(fixture.sizesAt(storage, {0, 5, 10}), (std::vector<double>{14, 18, 14}));

    // A value no run has changes nothing and records nothing.
    RecordingStorageObserver observer;
    storage->addProcessEditingObserver(&observer);
    fixture.step([&] { fixture.base->setValue_forAttributeKey(number(3), NS("kerning-adjust")); });
    EXPECT_TRUE(observer.masks.empty());
    storage->removeProcessEditingObserver(&observer);
}

// Runs the same check over a table of keys: the outer words follow a base change, and the middle
// word keeps its value when it has an override.
TEST(RKStyledTextStorage, EachFrequentAttributeFollowsTheBaseStyleButNotAnOverride) {
    struct Case {
        const char* key;
        // Null means no override, and the middle run is then expected to follow the base style.
        Ref<NSObject> override_;
        Ref<NSObject> changed;
    };
    const Case cases[] = {
        {"font-size", number(18), number(14)},
        {"font-family", NS("Times"), NS("Courier")},
        // A descriptor tells regular from bold only.
        {"font-weight", nullptr, number(9)},
        {"font-italic", nullptr, NSNumber::numberWithBool(true)},
        {"font-condensed", nullptr, NSNumber::numberWithBool(true)},
        {"font-fill", HVColor::blueColor(), HVColor::redColor()},
        {"text-background-color", HVColor::blueColor(), HVColor::yellowColor()},
        // Through the general path.
        {"paragraph-alignment", NS("right"), NS("center")},
        {"underline-style", NS("double"), NS("single")},
    };
    for (const Case& c : cases) {
        // A new fixture for each case keeps one key's change out of the next case's base style.
        StyledStorageFixture fixture;
        Ref<NSString> key = NSString::stringWithUTF8String(c.key);
        // A boolean has no value to override with that differs from both the old and the new:
        // without an override, the middle run follows too.
        Ref<NSObject> original = fixture.base->valueForAttributeKey(key);
        Ref<RKStyledTextStorage> storage = fixture.storage("aaaa bbbb cccc");
        RKStyleAttribute* attribute = fixture.context->registry()->attributeWithKey(key);
        if (c.override_)
            fixture.step([&] { storage->setValue_forAttribute_range(c.override_, attribute, NSMakeRange(5, 4)); });
        // Read before the base change, since this is the value an overridden run must still have
        // afterwards.
        Ref<NSObject> middle = fixture.valueAt(storage, 5, c.key);
        fixture.step([&] { fixture.base->setValue_forAttributeKey(c.changed, key); });
        EXPECT_TRUE(RKStyleValuesEqual(fixture.valueAt(storage, 0, c.key), c.changed)) << c.key;
        EXPECT_TRUE(RKStyleValuesEqual(fixture.valueAt(storage, 10, c.key), c.changed)) << c.key;
        EXPECT_TRUE(RKStyleValuesEqual(fixture.valueAt(storage, 5, c.key), c.override_ ? middle : c.changed)) << c.key;
        // The rewritten run is what the base style itself gives.
        EXPECT_TRUE(storage->attributesAtIndex_effectiveRange(0, nullptr)
                        ->isEqual(NSAttributedString_RKExtensions::copyTextAttributesFromStyle(fixture.base)))
            << c.key;
        fixture.undoLast();
        EXPECT_TRUE(RKStyleValuesEqual(fixture.valueAt(storage, 0, c.key), original)) << c.key;
    }
}

// The handler sets the base size to 20 during an undo. The storage must not rewrite its runs then,
// because recorded edits are what restore them, so the base reads 20 and the text stays at 12.
TEST(RKStyledTextStorage, ChangesMadeWhileUndoingAreLeftToTheRecordedEdits) {
    StyledStorageFixture fixture;
    Ref<RKStyledTextStorage> storage = fixture.storage("abc");
    auto trigger = make<NSObject>();
    fixture.step([&] {
        fixture.undo->registerUndoWithTarget_handler(trigger.get(), [&](NSObject*) { fixture.base->setFontSize(20); });
    });
    fixture.undoLast();
    EXPECT_EQ(fixture.base->fontSize(), 20);
    EXPECT_EQ(fixture.sizesAt(storage, {0}), std::vector<double>{12});
    // An undo manager does not keep its targets alive, and trigger is destroyed before the
    // fixture, so its actions are removed first.
    fixture.undo->removeAllActionsWithTarget(trigger.get());
}

// The words start at 0, 3, 6, 9 and 12. The heading goes on the first, third and fifth, and the
// fifth already has its own size of 18, which it keeps through each change of the heading.
TEST(RKStyledTextStorage, NamedStyleChangeRewritesExactlyItsRunsWhereverTheyMove) {
    StyledStorageFixture fixture;
    Ref<RKNamedStyle> heading = fixture.named("Heading");
    heading->enableUndo();
    heading->setFontSize(20);
    Ref<RKStyledTextStorage> storage = fixture.storage("aa bb cc dd ee");
    fixture.step([&] { storage->setValue_forAttribute_range(number(18), RKFontSizeStyleAttribute, NSMakeRange(12, 2)); });
    for (NSRange range : {NSMakeRange(0, 2), NSMakeRange(6, 2), NSMakeRange(12, 2)}) {
        fixture.step([&] {
            Ref<NSArray> selections = storage->stylesForRange(range);
            for (const id& style : *selections)
                cast<RKStyle>(style.get())->setInheritedStyles(NSArray::arrayWithObject(heading));
        });
    }
    EXPECT_EQ(fixture.sizesAt(storage, {0, 3, 6, 9, 12}), (std::vector<double>{20, 12, 20, 12, 18}));
    // One stub stands for the heading and covers all three ranges, including the word whose size
    // does not follow it.
    ASSERT_EQ(storage->namedStyleNotificationStubs().size(), 1u);
    EXPECT_EQ(storage->namedStyleNotificationStubs()[0]->selectedRangeCount(), 3u);

    fixture.step([&] { heading->setFontSize(30); });
    EXPECT_EQ(fixture.sizesAt(storage, {0, 3, 6, 9, 12}), (std::vector<double>{30, 12, 30, 12, 18}));
    EXPECT_TRUE(storage->isInfluencedByAnyOfStyles(NSSet::setWithObjects({heading})));

    // The stubs follow the runs after the next edit.
    storage->replaceCharactersInRange_withString(NSMakeRange(0, 0), NS("XY"));
    RKTextSelectionStyle* stub = storage->namedStyleNotificationStubs()[0];
    EXPECT_EQ(stub->selectedRangeAtIndex(1), NSMakeRange(8, 2));
    fixture.step([&] { heading->setFontSize(40); });
    EXPECT_EQ(fixture.sizesAt(storage, {2, 5, 8, 11, 14}), (std::vector<double>{40, 12, 40, 12, 18}));
    fixture.undoLast();
    EXPECT_EQ(fixture.sizesAt(storage, {2, 5, 8, 11, 14}), (std::vector<double>{30, 12, 30, 12, 18}));

    // Taking the named style off again leaves no stub.
    fixture.step([&] { storage->deleteLocalStyles(); });
    // Without a range the whole text is reset: the heading goes, and so does the separate 18,
    // leaving the base size of 12.
    EXPECT_TRUE(storage->namedStyleNotificationStubs().empty());
    EXPECT_EQ(fixture.sizesAt(storage, {2, 14}), (std::vector<double>{12, 12}));
}

// Elements of an array have rising addresses, so adding the observers as 2, 0, 1 must still notify
// them as 0, 1, 2.
TEST(RKStyledTextStorage, ObserversAreHeldInAddressOrderAndMisuseRaises) {
    StyledStorageFixture fixture;
    std::vector<std::string> order;
    RecordingStorageObserver observers[3];
    const char* names[] = {"0", "1", "2"};
    Ref<RKStyledTextStorage> storage = fixture.storage("abc");
    for (int i : {2, 0, 1}) {
        observers[i].order = &order;
        observers[i].name = names[i];
        storage->addProcessEditingObserver(&observers[i]);
    }
    storage->replaceCharactersInRange_withString(NSMakeRange(0, 1), NS(""));
    EXPECT_EQ(order, (std::vector<std::string>{"0", "1", "2"}));

    EXPECT_EQ(reasonOf([&] { storage->addProcessEditingObserver(&observers[1]); }), "Attempted to add an observer twice.");
    NotAnObserver stranger;
    EXPECT_EQ(reasonOf([&] { storage->addProcessEditingObserver(&stranger); }),
              "Attempted to add an observer that doesn't conform to RKStyledTextStorageProcessEditingObserver.");
    EXPECT_EQ(reasonOf([&] { storage->removeProcessEditingObserver(nullptr); }), "Attempted to remove a nil observer.");
    RecordingStorageObserver never;
    // Built with the same %p format, so the pointers are spelled as the platform spells them in
    // the raised reason.
    std::string expected = stringOf(NSString::stringWithFormat(
        NS("Attempted to remove an observer (%p) that hadn't been added to the text storage (%p)."),
        static_cast<const void*>(&never), static_cast<const void*>(storage.get())));
    EXPECT_EQ(reasonOf([&] { storage->removeProcessEditingObserver(&never); }), expected);
    // A storage that never had an observer must raise too; here the wording is left open.
    Ref<RKStyledTextStorage> fresh = fixture.storage("");
    EXPECT_NE(reasonOf([&] { fresh->removeProcessEditingObserver(&never); }), "");

    // An observer taken off earlier hears nothing of the storage's end, while the two still
    // registered are told once each.
    storage->removeProcessEditingObserver(&observers[0]);
    storage = nullptr;
    EXPECT_EQ(observers[0].destroyed, 0);
    EXPECT_EQ(observers[1].destroyed, 1);
    EXPECT_EQ(observers[2].destroyed, 1);
}

// The first step changes only the storage, the second the base style and, through it, the runs.
// The storage's part of both must leave the undo manager when the storage goes, or an undo would
// act on a destroyed object.
TEST(RKStyledTextStorage, TeardownTakesItsUndoActionsAlong) {
    StyledStorageFixture fixture;
    Ref<RKStyledTextStorage> storage = fixture.storage("abc def");
    fixture.step([&] { storage->setValue_forAttribute_range(number(1), RKFontItalicStyleAttribute, NSMakeRange(0, 3)); });
    fixture.step([&] { fixture.base->setFontSize(15); });
    // The one listener is the storage, which must take itself off the base style when it is
    // destroyed.
    EXPECT_EQ(fixture.base->listeners().size(), 1u);
    storage = nullptr;
    EXPECT_TRUE(fixture.base->listeners().empty());
    // What is left to undo is the base style's own change.
    fixture.undoLast();
    EXPECT_EQ(fixture.base->fontSize(), 12);
    // The italic step belonged to the storage alone, so this undo must pass without reaching it.
    fixture.undoLast();
}

// The third character, at index 2, is the object replacement character, which may carry an
// attachment; the letters around it may not.
TEST(RKStyledTextStorage, FixesFontsAndStrayAttachments) {
    StyledStorageFixture fixture;
    Ref<RKStyledTextStorage> storage = fixture.storage("ab\uFFFCc");
    // Starting from a run's own attributes keeps its font descriptor, so the Helvetica font put in
    // next disagrees with it.
    Ref<NSMutableDictionary> odd = NSMutableDictionary::dictionaryWithDictionary(storage->attributesAtIndex_effectiveRange(0, nullptr));
    Ref<CTFont> other = WJFontDescriptor::initWithFamily_size(NS("Helvetica"), 30)->font();
    odd->setObject_forKey(other, kCTFontAttributeName);
    odd->setObject_forKey(make<NSObject>(), WJAttachmentAttributeName);
    storage->setAttributes_range(odd, NSMakeRange(0, storage->length()));
    // The attachment was set on all four characters and must survive at index 2 alone.
    storage->fixAttachmentAttributeInRange(NSMakeRange(0, storage->length()));
    EXPECT_FALSE(storage->attributesAtIndex_effectiveRange(0, nullptr)->objectForKey(WJAttachmentAttributeName));
    EXPECT_TRUE(storage->attributesAtIndex_effectiveRange(2, nullptr)->objectForKey(WJAttachmentAttributeName));
    EXPECT_FALSE(storage->attributesAtIndex_effectiveRange(3, nullptr)->objectForKey(WJAttachmentAttributeName));
    // The descriptor decides: the stray font is replaced by the one the run's descriptor gives.
    storage->fixFontAttributeInRange(NSMakeRange(0, storage->length()));
    NSDictionary* fixed = storage->attributesAtIndex_effectiveRange(3, nullptr);
    EXPECT_EQ(fixed->objectForKey(kCTFontAttributeName),
              cast<WJFontDescriptor>(fixed->objectForKey(WJFontDescriptorAttributeName))->font());
    EXPECT_EQ(storage->undoManager(), fixture.undo.get());
}
