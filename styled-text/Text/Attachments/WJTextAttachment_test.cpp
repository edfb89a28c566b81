/*
 * Checks the plain attachment and its cell, the searches for attachments and attributes in text,
 * and how a file wrapper takes over a name in a folder. The text is put together by `attached`,
 * which sets attachments by index whatever character is there, so a test can also have a
 * replacement character with no attachment. Attachments and cells are compared by pointer, since
 * the question is which object comes back.
 */
#include "styled-text/Text/Attachments/WJTextAttachment.h"

#include <gtest/gtest.h>

#include "platform/Foundation/TestSupport/RaisedReason.h"
#include "styled-text/Text/NSAttributedString+WJExtensions.h"
#include "styled-text/Text/NSFileWrapper+WJExtensions.h"
#include "styled-text/Text/WJConcreteTextStorage.h"
#include "styled-text/Text/WJTextAttributeNames.h"

namespace {

// Indices count UTF-16 units. The string must already contain U+FFFC where it is wanted; this sets
// the attribute on one character, replacing the attributes it had.
Ref<NSAttributedString> attached(std::u16string text, std::vector<std::pair<NSUInteger, NSObject*>> attachments) {
    auto string = make<NSMutableAttributedString>(NSString::stringWithUTF16(std::move(text)));
    for (auto [index, attachment] : attachments)
        string->setAttributes_range(NSDictionary::dictionaryWithObject_forKey(attachment, WJAttachmentAttributeName),
                                    NSMakeRange(index, 1));
    return string;
}

// The length comes from `strlen`, so the data holds no terminating zero.
Ref<NSFileWrapper> fileNamed(const char* name, const char* contents) {
    return NSFileWrapper_WJExtensions::fileWrapperWithFilename_contents(
        NSString::stringWithUTF8String(name), NSData::dataWithBytes_length(contents, NSUInteger(strlen(contents))));
}

std::string contentsOf(NSFileWrapper* folder, const char* name) {
    auto* child = cast<NSFileWrapper>(folder->fileWrappers()->objectForKey(NSString::stringWithUTF8String(name)));
    return child ? std::string(child->regularFileContents()->view()) : "<none>";
}

}  // namespace

TEST(WJTextAttachment, KeysAreTheirNames) {
    EXPECT_EQ(WJAttachmentAttributeName->UTF8String(), "WJAttachmentAttributeName");
    EXPECT_EQ(WJBackgroundColorAttributeName->UTF8String(), "WJBackgroundColorAttributeName");
    EXPECT_EQ(WJLinkAttributeName->UTF8String(), "WJLinkAttributeName");
    EXPECT_EQ(WJStrikethroughStyleAttributeName->UTF8String(), "WJStrikethroughStyleAttributeName");
    EXPECT_EQ(WJStrikethroughColorAttributeName->UTF8String(), "WJStrikethroughColorAttributeName");
    // This key's text differs from its constant's name, unlike the others here.
    EXPECT_EQ(WJFontDescriptorAttributeName->UTF8String(), "WJFontDescriptor");
    EXPECT_EQ(NSAttributedString_WJExtensions::attachmentString()->characters(), u"\uFFFC");
    // Two calls have to return the same shared object.
    EXPECT_EQ(NSAttributedString_WJExtensions::attachmentString(), NSAttributedString_WJExtensions::attachmentString());
}

TEST(WJTextAttachment, TheCellRefersBackWhileTheAttachmentHoldsIt) {
    Ref<NSFileWrapper> wrapper = fileNamed("a.txt", "a");
    auto attachment = make<WJTextAttachment>(wrapper);
    EXPECT_EQ(attachment->fileWrapper(), wrapper.get());
    EXPECT_FALSE(attachment->attachmentCell());
    Ref<NSFileWrapper> other = fileNamed("b.txt", "b");
    attachment->setFileWrapper(other);
    EXPECT_EQ(attachment->fileWrapper(), other.get());

    auto first = make<WJTextAttachmentCell>();
    auto second = make<WJTextAttachmentCell>();
    attachment->setAttachmentCell(first);
    EXPECT_EQ(attachment->attachmentCell(), first.get());
    EXPECT_EQ(first->attachment(), attachment.get());
    // Setting the cell it already has returns early and must leave the reference back in place.
    attachment->setAttachmentCell(first);
    EXPECT_EQ(first->attachment(), attachment.get());
    attachment->setAttachmentCell(second);
    EXPECT_FALSE(first->attachment());
    EXPECT_EQ(second->attachment(), attachment.get());
    // The attachment owns its cell, and lets go of the reference back when it goes.
    const int32_t owners = second->retainCount();
    // Dropping the test's reference runs the destructor, which clears the cell's reference back
    // and then releases the cell. The test's own `second` keeps the cell alive, so its count falls
    // by exactly one and it can still be asked.
    attachment = nullptr;
    EXPECT_EQ(second->retainCount(), owners - 1);
    EXPECT_FALSE(second->attachment());

    EXPECT_EQ(second->cellBaselineOffset().x, 0);
    EXPECT_EQ(second->cellBaselineOffset().y, 0);
    // The raised reason has to name the selector, so that whoever forgot to override it can tell
    // which one is needed.
    EXPECT_NE(vorn_test::raisedReason([&] { second->cellSize(); }).find("needs a concrete implementation of -cellSize"),
              std::string::npos);
    EXPECT_NE(vorn_test::raisedReason([&] { second->drawWithFrame_inView(CGRectZero, nullptr); })
                  .find("needs a concrete implementation of -drawWithFrame:inView:"),
              std::string::npos);
}

TEST(WJTextAttachment, AttachmentsInAttributedText) {
    auto first = make<WJTextAttachment>();
    auto second = make<WJTextAttachment>();
    // The replacement characters are at 1 and 3, with `a` at 0 and `b` at 2.
    Ref<NSAttributedString> text = attached(u"a\uFFFCb\uFFFC", {{1, first.get()}, {3, second.get()}});
    EXPECT_TRUE(containsAttachments(text));
    EXPECT_EQ(attachmentAtCharacterIndex(text, 1), first.get());
    EXPECT_FALSE(attachmentAtCharacterIndex(text, 2));
    // U+FFFC alone does not count as an attachment; the attribute has to be there.
    EXPECT_FALSE(containsAttachments(attached(u"a\uFFFC", {})));

    std::vector<WJTextAttachment*> seen;
    eachAttachment(text, [&](WJTextAttachment* attachment, bool*) { seen.push_back(attachment); });
    EXPECT_EQ(seen, (std::vector<WJTextAttachment*>{first.get(), second.get()}));
    seen.clear();
    // Setting `stop` ends the walk after the current call, so the second attachment is not
    // reached.
    eachAttachment(text, [&](WJTextAttachment* attachment, bool* stop) {
        seen.push_back(attachment);
        *stop = true;
    });
    EXPECT_EQ(seen, std::vector<WJTextAttachment*>{first.get()});
    // A replacement character without an attachment is passed on with none.
    seen.clear();
    // The walk goes by character where `containsAttachments` goes by attribute: index 0 has no
    // attachment and gives null, index 2 gives `second`. A callback must therefore expect null.
    eachAttachment(attached(u"\uFFFCx\uFFFC", {{2, second.get()}}),
                   [&](WJTextAttachment* attachment, bool*) { seen.push_back(attachment); });
    EXPECT_EQ(seen, (std::vector<WJTextAttachment*>{nullptr, second.get()}));
    int calls = 0;
    eachAttachment(make<NSAttributedString>(), [&](WJTextAttachment*, bool*) { ++calls; });
    eachAttachment(make<NSAttributedString>(NS("plain")), [&](WJTextAttachment*, bool*) { ++calls; });
    EXPECT_EQ(calls, 0);
}

TEST(WJTextAttachment, WhereAnAttributeOccurs) {
    // The temporary reference ends with this statement; by then the attribute dictionary in the
    // text retains the attachment.
    Ref<NSAttributedString> text = attached(u"ab\uFFFCcd", {{2, make<WJTextAttachment>().get()}});
    struct Case {
        NSRange range;
        bool contains;
    };
    // The attachment is at index 2 of five characters. A range of 0 to 1 stops just before it and
    // one from 3 starts just after, so both fail, while {1, 2} takes it in as its last character.
    // An empty range at 2 contains nothing.
    for (Case c : {Case{{0, 5}, true}, Case{{2, 1}, true}, Case{{0, 2}, false}, Case{{3, 2}, false},
                   Case{{2, 0}, false}, Case{{1, 2}, true}}) {
        EXPECT_EQ(containsAttribute_inRange(text, WJAttachmentAttributeName, c.range), c.contains)
            << c.range.location << "," << c.range.length;
    }
    EXPECT_TRUE(containsAttribute(text, WJAttachmentAttributeName));
    EXPECT_FALSE(containsAttribute(text, WJLinkAttributeName));

    // A text storage answers as the attributed string it is.
    auto storage = make<WJConcreteTextStorage>();
    EXPECT_FALSE(containsAttachments(storage));
    // Inserting at 0 into the empty storage keeps the indices, so the attachment is still at 2.
    storage->replaceCharactersInRange_withAttributedString(NSMakeRange(0, 0), text);
    EXPECT_TRUE(containsAttachments(storage));
    EXPECT_TRUE(attachmentAtCharacterIndex(storage, 2));
}

TEST(WJTextAttachment, AWrapperTakesTheNameOfAnotherThatMovesAside) {
    Ref<NSFileWrapper> made = fileNamed("notes.txt", "new");
    EXPECT_EQ(made->filename()->UTF8String(), "notes.txt");
    EXPECT_EQ(made->preferredFilename()->UTF8String(), "notes.txt");

    Ref<NSFileWrapper> folder = NSFileWrapper::initDirectoryWithFileWrappers(nullptr);
    addFileWrapperMovingAsidePreviousWrapper(folder, fileNamed("notes.txt", "old"));
    addFileWrapperMovingAsidePreviousWrapper(folder, fileNamed("other.txt", "other"));
    EXPECT_EQ(folder->fileWrappers()->count(), 2u);
    // `made` has the same name as the first file. The newcomer gets the plain name and the older
    // file becomes `notes 2.txt`, with the number before the extension. The count of three shows
    // that nothing was overwritten, and the contents tell which file moved.
    addFileWrapperMovingAsidePreviousWrapper(folder, made);
    EXPECT_EQ(folder->fileWrappers()->count(), 3u);
    EXPECT_EQ(contentsOf(folder, "notes.txt"), "new");
    EXPECT_EQ(contentsOf(folder, "notes 2.txt"), "old");
    EXPECT_EQ(contentsOf(folder, "other.txt"), "other");
}
