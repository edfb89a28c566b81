/*
 * Checks how a styled storage inserts, removes, finds and exports attachment characters. The edits
 * to be undone run inside the owner's `step`, and the undo manager shared with the fixture then
 * takes them back. Other edits go straight to the storage, to move or overwrite the text behind
 * the undo step's back. Texts are compared as UTF-16 units, where an attachment shows as U+FFFC.
 */
#include <gtest/gtest.h>

#include "styled-text/Text/Attachments/RKFileTextAttachment.h"
#include "styled-text/Text/TestSupport/StyledStorageFixture.h"
#include "styled-text/Text/TestSupport/TestAttachmentOwner.h"
#include "styled-text/Text/WJTextAttributeNames.h"

using namespace style_test;

namespace {

struct StorageAttachmentTest : StyledStorageFixture, ::testing::Test {
    // Takes `undo` from the fixture, which is a base class and therefore constructed before this
    // member.
    TestAttachmentOwner owner{undo};

    // The identifier is set even when null, which gives the lookup test an attachment without one.
    Ref<RKTextAttachment> attachment(const char* name, NSString* identifier = nullptr) {
        Ref<RKTextAttachment> made = RKTextAttachment::initWithFileWrapper_externalURL_owner_name(
            fileNamed(name), nullptr, &owner, nullptr);
        made->setArchiveIdentifier(identifier);
        return made;
    }
    static std::u16string unitsOf(RKStyledTextStorage* storage) { return std::u16string(storage->characters()); }
};

TEST_F(StorageAttachmentTest, InsertionIsUndoneAndRedoneAtTheSameIndex) {
    Ref<RKStyledTextStorage> text = storage("abcd");
    Ref<RKTextAttachment> image = attachment("image.png");
    owner.step([&] { text->insertTextAttachment_characterIndex(image, 2); });
    EXPECT_EQ(unitsOf(text), u"ab\uFFFCcd");
    EXPECT_EQ(text->characterIndexForAttachment(image), 2u);
    undo->undo();
    EXPECT_EQ(unitsOf(text), u"abcd");
    undo->redo();
    EXPECT_EQ(unitsOf(text), u"ab\uFFFCcd");
    // Redo has to bring back the same object and not just an attachment character.
    EXPECT_EQ(text->attributesAtIndex_effectiveRange(2, nullptr)->objectForKey(WJAttachmentAttributeName), image.get());
}

TEST_F(StorageAttachmentTest, RemovalTakesOnlyTheCharacterHoldingThatAttachment) {
    Ref<RKStyledTextStorage> text = storage("abcd");
    Ref<RKTextAttachment> image = attachment("image.png");
    owner.step([&] { text->insertTextAttachment_characterIndex(image, 2); });
    // The text moved since: the undo of the insertion must find the attachment, not delete
    // whatever now stands at index 2.
    text->replaceCharactersInRange_withString(NSMakeRange(0, 0), NS("XY"));
    undo->undo();
    EXPECT_EQ(unitsOf(text), u"XYabcd");

    // Gone altogether: nothing changes.
    owner.step([&] { text->insertTextAttachment_characterIndex(image, 1); });
    EXPECT_EQ(unitsOf(text), u"X\uFFFCYabcd");
    // The typed character may take over the attributes of the one it replaces, so this covers a
    // position where the attribute alone could mislead the removal.
    text->replaceCharactersInRange_withString(NSMakeRange(1, 1), NS("-"));
    EXPECT_EQ(unitsOf(text), u"X-Yabcd");
    undo->undo();
    EXPECT_EQ(unitsOf(text), u"X-Yabcd");
    // Calls the removal directly, at an index holding ordinary text, to show that a failed search
    // deletes nothing.
    text->removeTextAttachment_characterIndex(image, 0);
    EXPECT_EQ(unitsOf(text), u"X-Yabcd");
}

TEST_F(StorageAttachmentTest, LookUpByArchiveIdentifierSkipsRunsWithoutAttachments) {
    Ref<RKStyledTextStorage> text = storage("ab");
    Ref<RKTextAttachment> named = attachment("a.png", NS("att0"));
    Ref<RKTextAttachment> unnamed = attachment("b.png");
    text->insertTextAttachment_characterIndex(named, 1);
    // After the first insertion the text is three units long, so index 3 appends and the units are
    // a, attachment, b, attachment.
    text->insertTextAttachment_characterIndex(unnamed, 3);
    EXPECT_EQ(text->characterIndexForAttachmentWithArchiveIdentifier(NS("att0")), 1u);
    // The plain runs at 0 and 2 and the named attachment at 1 must be passed over before the
    // unnamed one matches.
    EXPECT_EQ(text->characterIndexForAttachmentWithArchiveIdentifier(nullptr), 3u);
    EXPECT_EQ(text->characterIndexForAttachmentWithArchiveIdentifier(NS("att9")), static_cast<NSUInteger>(NSNotFound));
    EXPECT_EQ(storage("plain")->characterIndexForAttachmentWithArchiveIdentifier(nullptr),
              static_cast<NSUInteger>(NSNotFound));
    EXPECT_EQ(storage("")->characterIndexForAttachment(named), static_cast<NSUInteger>(NSNotFound));
}

TEST_F(StorageAttachmentTest, FlattenedAndRTFReadyCopiesStandInForAttachments) {
    Ref<RKStyledTextStorage> text = storage("see  or ");
    Ref<RKTextAttachment> linked = RKTextAttachment::initWithFileWrapper_externalURL_owner_name(
        nullptr, NSURL::URLWithString(NS("http://example.com/r.pdf")), &owner, NS("Report"));
    Ref<RKTextAttachment> bare = RKTextAttachment::initWithFileWrapper_externalURL_owner_name(nullptr, nullptr, &owner, nullptr);
    // Index 4 falls between the two spaces after "see". That makes the text nine units long, so 9
    // in the next call is its end.
    text->insertTextAttachment_characterIndex(linked, 4);
    text->insertTextAttachment_characterIndex(bare, 9);
    EXPECT_EQ(style_test::utf8Of(text->stringByFlatteningAttachments()), "see Report <http://example.com/r.pdf> or Unnamed Attachment");

    Ref<NSMutableAttributedString> rtf = text->attributedStringSuitableForRTFExport();
    EXPECT_EQ(std::u16string(rtf->characters()), u"see Report or \uFFFC") << "the bare attachment has no RTF form";
    // Index 4 is the first letter of the name that replaced the linked attachment, which should
    // now carry the link.
    NSDictionary* attributes = rtf->attributesAtIndex_effectiveRange(4, nullptr);
    EXPECT_TRUE(attributes->objectForKey(WJLinkAttributeName)->isEqual(linked->externalURL()));
    // The link was added to the exported copy; the storage itself must not have gained one.
    EXPECT_FALSE(text->containsLinks());
}

}  // namespace
