/*
 * Exercises attachments against a test owner that records which attachments it tracks and whose
 * link backs it has closed. An attachment is made with some mix of file wrapper, URL and name, and
 * the tests read back what it derives from them: its name, its path beside the document, its plain
 * and RTF forms. Fixture tests share one undo manager between the test and the owner, so a change
 * made inside `owner.step` can be undone and redone from the test. A factory that refuses its
 * input gives null, which the tests check directly.
 */
#include "styled-text/Text/Attachments/RKTextAttachment.h"

#include <gtest/gtest.h>

#include "platform/Foundation/NSDictionary.h"
#include "styled-text/Text/Attachments/RKAudioTextAttachment.h"
#include "styled-text/Text/Attachments/RKFileTextAttachment.h"
#include "styled-text/Text/TestSupport/TestAttachmentOwner.h"
#include "styled-text/Text/WJTextAttributeNames.h"

using namespace style_test;

namespace {

// `undo` is declared before `owner` because members are built in that order and the owner is
// constructed from it; swapping the two lines would hand the owner an unbuilt reference.
struct AttachmentTest : ::testing::Test {
    Ref<NSUndoManager> undo = make<NSUndoManager>();
    TestAttachmentOwner owner{undo};
};

// The title is the host, an em dash and the last path component. A trailing slash does not count
// as a component, so `/folder/` gives `folder`, and a bare `/` after a host leaves the host alone.
// `localhost` is left out of the title, a mail URL shows its address, and a file URL shows its
// last component, or `/` for the root.
TEST(RKTextAttachmentPrettyTitle, NamesAURLByItsHostAndLastPathComponent) {
    struct Case {
        const char* url;
        const char* title;
    } cases[] = {
        {"http://www.example.com/docs/report.pdf", "www.example.com\u2014report.pdf"},
        {"https://example.org/folder/", "example.org\u2014folder"},
        {"http://example.org/", "example.org"},
        {"http://localhost/notes/todo.txt", "todo.txt"},
        {"mailto:someone@example.com", "someone@example.com"},
        {"file:///", "/"},
        {"file:///Users/me/Plan.key", "Plan.key"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(utf8Of(prettyTitle(NSURL::URLWithString(NSString::stringWithUTF8String(c.url)))), c.title) << c.url;
}

TEST_F(AttachmentTest, TheOwnerTracksAnAttachmentFromItsMakingToItsEndOrTransfer) {
    TestAttachmentOwner other{undo};
    // Holds no reference, so the end of the inner scope can release the attachment. After that the
    // pointer serves as an address to look up and must not be dereferenced.
    RKTextAttachment* seen = nullptr;
    {
        Ref<RKTextAttachment> attachment =
            RKTextAttachment::initWithFileWrapper_externalURL_owner_name(fileNamed("a.txt"), nullptr, &owner, nullptr);
        seen = attachment.get();
        EXPECT_TRUE(owner.tracks(seen));
        // No name was passed, so it comes from the file with the extension dropped: `a.txt` gives
        // `a`.
        EXPECT_EQ(utf8Of(attachment->name()), "a");
        // One call has to do both halves: the old owner stops tracking the attachment and the new
        // one starts.
        attachment->owner_transferredOwnershipToOwner(&owner, &other);
        EXPECT_FALSE(owner.tracks(seen));
        EXPECT_TRUE(other.tracks(seen));
    }
    // The end of the attachment has to reach the owner it was transferred to, or that owner would
    // keep a dangling pointer.
    EXPECT_FALSE(other.tracks(seen));
}

TEST_F(AttachmentTest, NameChangesAreUndoneAndAnUnchangedNameRegistersNothing) {
    Ref<RKTextAttachment> attachment =
        RKTextAttachment::initWithFileWrapper_externalURL_owner_name(nullptr, nullptr, &owner, NS("First"));
    // Setting an equal name must leave the undo stack empty; otherwise the user would be offered
    // an undo that changes nothing.
    owner.step([&] { attachment->setName(NS("First")); });
    EXPECT_FALSE(undo->canUndo());
    owner.step([&] { attachment->setName(NS("Second")); });
    // The redo that follows works only if undoing the name registers the opposite change in its
    // turn.
    undo->undo();
    EXPECT_EQ(utf8Of(attachment->name()), "First");
    undo->redo();
    EXPECT_EQ(utf8Of(attachment->name()), "Second");
}

TEST_F(AttachmentTest, ALinkBackKeepsAPreferredNameInStepAndLeavesACustomOneAlone) {
    owner.closesLinkBacks = true;
    // Both attachments hold a file of the same name and differ in one thing: this one is given no
    // name and takes `Chart` from the file, while the other is named explicitly.
    Ref<RKTextAttachment> preferred = RKTextAttachment::initWithFileWrapper_externalURL_owner_name(
        fileNamed("Chart.numbers"), nullptr, &owner, nullptr);
    Ref<RKTextAttachment> custom = RKTextAttachment::initWithFileWrapper_externalURL_owner_name(
        fileNamed("Chart.numbers"), nullptr, &owner, NS("My chart"));
    Ref<NSDictionary> linkBack = NSDictionary::dictionaryWithObject_forKey(NS("server"), NS("name"));
    owner.step([&] {
        preferred->setLinkBackDictionary(linkBack);
        custom->setLinkBackDictionary(linkBack);
    });
    EXPECT_EQ(utf8Of(preferred->name()), "Chart");
    EXPECT_EQ(utf8Of(custom->name()), "My chart");
    // Once the file is renamed the attachment is no longer named as preferred, so a later change
    // leaves its name.
    preferred->fileWrapper()->setPreferredFilename(NS("Sales.numbers"));
    // Removing the link back closes it through the owner. The custom attachment keeps its own link
    // back, so the list of closed ones holds the preferred attachment alone, once.
    owner.step([&] { preferred->setLinkBackDictionary(nullptr); });
    EXPECT_EQ(utf8Of(preferred->name()), "Chart") << "named as preferred no more before the change";
    EXPECT_EQ(owner.closedLinkBacks, std::vector<RKTextAttachment*>{preferred.get()});
    undo->undo();
    // Undo has to restore the dictionary as well as the name; it is compared by content, so an
    // equal copy would pass too.
    EXPECT_TRUE(preferred->linkBackDictionary()->isEqual(linkBack));
}

// The files differ in their names, and the extension decides: the four sound types are taken, text
// and PDF are refused, and so is a name with no extension.
TEST_F(AttachmentTest, AudioIsAcceptedByTheTypeOfItsFileNamesExtension) {
    struct Case {
        const char* name;
        bool accepted;
    } cases[] = {{"memo.wav", true}, {"memo.aiff", true}, {"memo.mp3", true}, {"memo.caf", true},
                 {"memo.txt", false}, {"memo.pdf", false}, {"memo", false}};
    for (const Case& c : cases) {
        Ref<RKAudioTextAttachment> attachment =
            RKAudioTextAttachment::initWithFileWrapper_externalURL_owner_name(fileNamed(c.name), nullptr, &owner, nullptr);
        EXPECT_EQ(attachment != nullptr, c.accepted) << c.name;
    }
    // An accepted attachment ends with its turn of the loop and leaves the owner's list then, so a
    // leftover entry here would mean that a refused one had been registered.
    EXPECT_EQ(owner.tracked.size(), 0u) << "the refused ones never reached the owner";
    // Both URLs end in `.wav`, so the extension cannot be the reason for refusal: the first names
    // a missing file and the second is not a file URL.
    EXPECT_FALSE(RKAudioTextAttachment::initWithFileWrapper_externalURL_owner_name(
        nullptr, NSURL::fileURLWithPath(NS("/nonexistent/memo.wav")), &owner, nullptr))
        << "a file URL of a missing file";
    EXPECT_FALSE(RKAudioTextAttachment::initWithFileWrapper_externalURL_owner_name(
        nullptr, NSURL::URLWithString(NS("http://example.com/memo.wav")), &owner, nullptr));
}

TEST_F(AttachmentTest, ACapturedSoundStartsWithoutAFileNamedAfterItsMoment) {
    Ref<RKAudioCaptureTextAttachment> attachment = RKAudioCaptureTextAttachment::initWithOwner(&owner);
    EXPECT_EQ(attachment->fileWrapper(), nullptr);
    EXPECT_TRUE(attachment->name()->hasPrefix(NS("Captured Audio - ")));
    // The prefix test would also pass for the bare prefix, so the length shows that something
    // follows it. The rest of the name is left unchecked.
    EXPECT_GT(attachment->name()->length(), NS("Captured Audio - ")->length());
    EXPECT_TRUE(attachment->xmlCellType()->isEqualToString(NS("movie")));
}

TEST_F(AttachmentTest, FileAttachmentsNeedAFileAndFallBackOnTheirURLForAName) {
    EXPECT_FALSE(RKFileTextAttachment::initWithFileWrapper_externalURL_owner_name(
        nullptr, NSURL::URLWithString(NS("http://example.com/a.pdf")), &owner, nullptr));
    // A file URL is enough without a wrapper. The test creates nothing at that path and still
    // expects an attachment, unlike the sound attachment above.
    Ref<RKFileTextAttachment> byURL = RKFileTextAttachment::initWithFileWrapper_externalURL_owner_name(
        nullptr, NSURL::fileURLWithPath(NS("/tmp/a.pdf")), &owner, nullptr);
    ASSERT_TRUE(byURL);
    // A name taken from the URL keeps its extension, whereas one taken from a wrapper drops it.
    EXPECT_EQ(utf8Of(byURL->name()), "a.pdf");
    // Clearing the name does not bring back `a.pdf`: the fallback is then the whole URL as text.
    owner.step([&] { byURL->setName(nullptr); });
    EXPECT_EQ(utf8Of(byURL->name()), "file:///tmp/a.pdf");
}

TEST_F(AttachmentTest, TheFileIsBesideTheDocumentOnlyAfterARealSaveThatHoldsIt) {
    Ref<RKTextAttachment> attachment =
        RKTextAttachment::initWithFileWrapper_externalURL_owner_name(fileNamed("a.txt"), nullptr, &owner, nullptr);
    Ref<NSFileWrapper> main = NSFileWrapper::initDirectoryWithFileWrappers(NSDictionary::dictionary());
    // The saved folder holds the attachment's own wrapper, which is what lets a save be recognised
    // as including the file.
    main->addFileWrapper(attachment->fileWrapper());
    EXPECT_EQ(attachment->fullPathToWrapper(), nullptr);
    attachment->attachmentOwnerDidSave_saveType_isAutosave_mainFileWrapper(&owner, 0, true, main);
    EXPECT_EQ(attachment->fullPathToWrapper(), nullptr) << "an autosave changes nothing";
    attachment->attachmentOwnerDidSave_saveType_isAutosave_mainFileWrapper(&owner, 1, false, main);
    EXPECT_EQ(utf8Of(attachment->fullPathToWrapper()), "/tmp/a.txt");
    // An ordinary save of an empty folder withdraws the path gained above, so the state follows
    // the latest such save.
    attachment->attachmentOwnerDidSave_saveType_isAutosave_mainFileWrapper(
        &owner, 1, false, NSFileWrapper::initDirectoryWithFileWrappers(NSDictionary::dictionary()));
    EXPECT_EQ(attachment->fullPathToWrapper(), nullptr) << "a save that left the file out";
}

// The names cover the parent itself, a climb out, a climb after a descent and an absolute path. In
// `sub/../../x` one step down and two up end one level above the folder, so looking at the first
// component alone would miss it.
TEST_F(AttachmentTest, AFileNameThatLeavesTheDocumentsFolderIsRefused) {
    for (const char* name : {"..", "../secret", "sub/../../x", "/etc/passwd"}) {
        Ref<NSFileWrapper> wrapper = fileNamed("a.txt");
        Ref<RKTextAttachment> attachment =
            RKTextAttachment::initWithFileWrapper_externalURL_owner_name(wrapper, nullptr, &owner, nullptr);
        // A fresh attachment has no path either, so the load comes before the renaming to let the
        // nulls below speak for the name.
        attachment->attachmentOwnerDidLoad_fromAutosave(&owner, false);
        // The attachment holds this same wrapper, so renaming it here changes what the attachment
        // sees.
        wrapper->setFilename(NSString::stringWithUTF8String(name));
        EXPECT_EQ(attachment->fullPathToWrapper(), nullptr) << name;
        EXPECT_EQ(attachment->fileURLFromWrapperAndPath(), nullptr) << name;
        Ref<NSError> error;
        EXPECT_FALSE(attachment->attachmentOwner_didMoveToURL_error(&owner, NSURL::fileURLWithPath(NS("/tmp")), &error))
            << name;
        EXPECT_FALSE(attachment->isRepresentedOnFilesystem());
    }
}

TEST_F(AttachmentTest, PlainAndRTFFormsShowTheNameAndTheURL) {
    Ref<RKTextAttachment> linked = RKTextAttachment::initWithFileWrapper_externalURL_owner_name(
        nullptr, NSURL::URLWithString(NS("http://example.com/a.pdf")), &owner, NS("Report"));
    EXPECT_EQ(utf8Of(linked->copyPlainTextRepresentation()), "Report <http://example.com/a.pdf>");
    // The attributes passed in contain the attachment itself, as they would when taken from its
    // place in the text. The result has to drop that entry and carry the URL as a link instead.
    Ref<NSAttributedString> rtf = linked->copyCustomRTFRepresentationWithAttributes(
        NSDictionary::dictionaryWithObject_forKey(linked, WJAttachmentAttributeName));
    EXPECT_EQ(utf8Of(rtf->string()), "Report");
    NSDictionary* attributes = rtf->attributesAtIndex_effectiveRange(0, nullptr);
    EXPECT_EQ(attributes->objectForKey(WJAttachmentAttributeName), nullptr);
    EXPECT_TRUE(attributes->objectForKey(WJLinkAttributeName)->isEqual(linked->externalURL()));

    Ref<RKTextAttachment> bare =
        RKTextAttachment::initWithFileWrapper_externalURL_owner_name(nullptr, nullptr, &owner, nullptr);
    // With no file, URL or name there is still a plain form, here without the angle brackets of
    // the base class. The RTF form is null, meaning that nothing replaces the attachment.
    EXPECT_EQ(utf8Of(bare->copyPlainTextRepresentation()), "Unnamed Attachment");
    EXPECT_EQ(bare->copyCustomRTFRepresentationWithAttributes(nullptr), nullptr);
}

TEST_F(AttachmentTest, ACopyForAnotherOwnerKeepsFileURLNameAndLinkBack) {
    TestAttachmentOwner other{undo};
    // Made as a file attachment but held as the base type, so the class check below shows that the
    // copy keeps the actual class.
    Ref<RKTextAttachment> original = RKFileTextAttachment::initWithFileWrapper_externalURL_owner_name(
        fileNamed("a.txt"), NSURL::fileURLWithPath(NS("/tmp/a.txt")), &owner, NS("A"));
    // Set without registering undo, so that the empty undo stack at the end also proves that
    // copying registers nothing.
    original->setLinkBackDictionary_registerUndo(NSDictionary::dictionaryWithObject_forKey(NS("v"), NS("k")), false);
    Ref<RKTextAttachment> copy = original->copyWithOwner(&other);
    EXPECT_TRUE(copy->isKindOfClass(RKFileTextAttachment::classObject()));
    // The wrapper is compared by pointer: the copy shares the file with the original.
    EXPECT_EQ(copy->fileWrapper(), original->fileWrapper());
    EXPECT_TRUE(copy->externalURL()->isEqual(original->externalURL()));
    EXPECT_EQ(utf8Of(copy->name()), "A");
    EXPECT_TRUE(copy->linkBackDictionary()->isEqual(original->linkBackDictionary()));
    EXPECT_TRUE(other.tracks(copy));
    EXPECT_FALSE(undo->canUndo());
}

}  // namespace
