// Quick entry parks what is entered, with its attachment files, and replays every parked entry
// into the inbox once the database is open: in one undo group and one save, and clearing the
// parking place only after that save succeeded.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/Classes/Editors/Action/ActionEditorAttachmentsTab.h"
#include "app/Classes/Editors/Action/ActionEditorNoteTab.h"
#include "app/TestSupport/EditorFixture.h"
#include "app/TestSupport/EditorsOracle.h"
#include "app/TestSupport/QuickEntryParking.h"
#include "model/TQMAttachment.h"
#include "object-database/VYVDatabase.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/CoreGraphics/CGContext.h"
#include "platform/UIKit/UIGraphics.h"
#include "sync/TestSupport/XMLTestDocuments.h"
#include "sync/XMLData/XMLDataStore.h"

namespace {

using vorn_test::EditorFixture;

// Draws a 40 by 20 red rectangle and encodes it as PNG, or as JPEG at quality 0.7. The first test
// calls it once to store a picture and again to compare, so it relies on the same drawing giving
// the same bytes each time.
Ref<NSData> imageData(bool png) {
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(40, 20), true, 1);
    CGContextSetFillColorWithColor(UIGraphicsGetCurrentContext(), UIColor::redColor()->CGColor());
    CGContextFillRect(UIGraphicsGetCurrentContext(), CGRectMake(0, 0, 40, 20));
    Ref<UIImage> image = UIGraphicsGetImageFromCurrentImageContext();
    // The image has to be taken before this call, which removes the context it is read from.
    UIGraphicsEndImageContext();
    return png ? UIImagePNGRepresentation(image.get()) : UIImageJPEGRepresentation(image.get(), 0.7);
}

bool exists(NSString* path) { return std::filesystem::exists(path->UTF8String()); }

class QuickEntryEditorTest : public EditorFixture {
protected:
    // The parking place outlives a single fixture, so it is emptied before each test as well as
    // after. The tests rely on 0 being the next free entry number.
    void SetUp() override {
        EditorFixture::SetUp();
        vorn_test::clearQuickEntryParking();
    }
    void TearDown() override {
        vorn_test::clearQuickEntryParking();
        EditorFixture::TearDown();
    }
    // A quick entry with its panel and tabs loaded, as when it is shown.
    Ref<QuickEntryEditor> newEntry(const char* name) {
        // Asking for the view loads the panel and its tabs, which the tests then look up by tag.
        // The name is written straight into the entry under its key, without going through a text
        // field.
        Ref<QuickEntryEditor> editor = QuickEntryEditor::quickEntryEditor();
        (void)editor->view();
        editor->entry()->setObject_forKey(NSString::stringWithUTF8String(name).get(), NS("name"));
        return editor;
    }
    ActionEditorAttachmentsTab* attachmentsTab(QuickEntryEditor* editor) {
        return cast<ActionEditorAttachmentsTab>(editor->editorTabWithTag(ActionEditorAttachmentsTab::Tag));
    }
    // Drives the attachments tab's own paste path instead of handing it a finished file. The tab
    // names the result itself, and the tests expect "Pasted Image.png" or "Pasted Image.jpg"
    // according to the type.
    void pasteImage(QuickEntryEditor* editor, bool png) {
        UIPasteboard* pasteboard = UIPasteboard::generalPasteboard();
        // Emptied first, so that the picture set next is the one representation on offer and its
        // type decides the file's extension.
        pasteboard->setItems(NSArray::array().get());
        pasteboard->setData_forPasteboardType(imageData(png).get(), png ? UIPasteboardTypePNG : UIPasteboardTypeJPEG);
        ActionEditorAttachmentsTab* tab = attachmentsTab(editor);
        tab->tableView_createAttachmentFromPasteboard(tab->tableView(), pasteboard);
    }
    // The pointers do not own the tasks, and the array that did is released on return. Use them at
    // once rather than across a later change to the inbox.
    std::vector<TQMTask*> inbox() {
        std::vector<TQMTask*> tasks;
        Ref<NSArray> all = controller->inboxTasks();
        for (const id& object : *all)
            tasks.push_back(cast<TQMTask>(object.get()));
        return tasks;
    }
    // Compares the whole name and passes over tasks without one. The null result for no match is
    // what the undo check relies on.
    TQMTask* inboxTaskNamed(const char* name) {
        for (TQMTask* task : inbox())
            if (Ref<NSString> taskName = cast<NSString>(task->name()); taskName && std::string(taskName->UTF8String()) == name)
                return task;
        return nullptr;
    }
};

// Follows one entry from typing to undo. The steps depend on each other: parking gives the files
// their numbers, the replay consumes them, and the final undo needs a stack that holds the replay
// alone.
TEST_F(QuickEntryEditorTest, ASavedEntryIsParkedWithItsFilesAndReplayedIntoTheInboxInOneSave) {
    Ref<QuickEntryEditor> editor = newEntry("Fix the gate");
    ASSERT_EQ(editor->quickEntryNumber(), 0);
    EXPECT_EQ(editor->liveAction(), nullptr) << "nothing touches the model";
    // The Note tab writes into the entry by key.
    auto* noteTab = cast<ActionEditorNoteTab>(editor->editorTabWithTag(3));
    ASSERT_NE(noteTab, nullptr);
    noteTab->textView()->setText(NS("Hinges are rusty"));
    noteTab->applyChangesFromNoteTextView();
    EXPECT_EQ(std::string(cast<NSString>(editor->entry()->objectForKey(NS("plainTextNote")))->UTF8String()),
              "Hinges are rusty");
    editor->entry()->setObject_forKey(NSNumber::numberWithBool(true).get(), NS("flagged"));
    // Attachments are numbered in the order they are added: this photo becomes 0 and the pasted
    // image after it becomes 1.
    attachmentsTab(editor.get())->saveImageWithData_thumbnailData_attachmentName(imageData(false).get(), nullptr,
                                                                                  NS("Photo.jpg"));
    pasteImage(editor.get(), true);
    // The path is built from the entry number, the attachment's index and the extension of its
    // name, so entry 0, index 0 and "Photo.jpg" give Quick-0-0.jpg. The name itself survives in
    // the parked dictionary.
    Ref<NSString> photo = QuickEntryEditor::attachmentFilePath(0, 0, NS("Photo.jpg"));
    Ref<NSString> pasted = QuickEntryEditor::attachmentFilePath(0, 1, NS("Pasted Image.png"));
    EXPECT_TRUE(std::string(photo->UTF8String()).ends_with("/Documents/Quick-0-0.jpg")) << photo->UTF8String();
    EXPECT_TRUE(exists(photo.get()) && exists(pasted.get()));

    // Parking at the background and saving write to the same key. The entry is there after this
    // call while the count stays 0, and the save below raises the count to 1 without using a
    // second key.
    editor->applicationDidEnterBackground(nullptr);
    EXPECT_NE(vorn_test::parkedQuickEntry(0), nullptr) << "the background parks the entry so far";
    EXPECT_EQ(vorn_test::parkedQuickEntryCount(), 0) << "without counting it";
    editor->_save(true);
    EXPECT_EQ(vorn_test::parkedQuickEntryCount(), 1);
    NSDictionary* parked = vorn_test::parkedQuickEntry(0);
    ASSERT_NE(parked, nullptr);
    auto* elements = cast<NSArray>(parked->objectForKey(NS("attachments")));
    // A missing array counts as 0 and fails here, before the element at index 1 is read.
    ASSERT_EQ(elements ? elements->count() : 0u, 2u);
    EXPECT_EQ(std::string(cast<NSString>(cast<NSDictionary>(elements->objectAtIndex(1))->objectForKey(NS("name")))
                              ->UTF8String()),
              "Pasted Image.png");
    // A new editor is made just to read its number: with entry 0 parked and counted, it has to be
    // 1.
    EXPECT_EQ(QuickEntryEditor::quickEntryEditor()->quickEntryNumber(), 1) << "the next entry takes the next number";
    // The parking place is exported to a property list and read by a separate program, so its
    // format is checked without relying on the code that wrote it.
    vorn_test::TemporaryFolder files{"parked-entries"};
    ASSERT_TRUE(vorn_test::writeQuickEntryParking(files.path("parking.plist")));
    EXPECT_EQ(vorn_test::editorsOracle({"parked", files.path("parking.plist")}),
              (std::vector<std::string>{"count 1", "QuickEntry-0 name=Fix the gate note=Hinges are rusty flagged=True",
                                        "  attachment Photo.jpg 0", "  attachment Pasted Image.png 1"}))
        << "Python's plistlib reads the parked entry";

    const std::string package = AppController::localDataStorePath()->UTF8String();
    // Listed before the replay, so that comparing with the listing afterwards leaves just the
    // files the replay added.
    const std::vector<std::string> zipsBefore = xml_test::zipNames(package);
    // Without this, steps recorded earlier could satisfy canUndo() at the end, and the single undo
    // would say nothing about the replay.
    undoManager()->removeAllActions();
    QuickEntryEditor::addQuickEntriesToInbox();
    TQMTask* action = inboxTaskNamed("Fix the gate");
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(cast<NSNumber>(action->valueForKey(NS("flagged")).get())->boolValue());
    Ref<NSArray> attachments;
    Ref<NSString> note = action->plainTextNoteAndEmbeddedAttachments_otherAttachmentElements(&attachments, nullptr);
    EXPECT_EQ(std::string(note->UTF8String()), "Hinges are rusty");
    ASSERT_EQ(attachments ? attachments->count() : 0u, 2u);
    auto* first = cast<TQMAttachment>(attachments->objectAtIndex(0));
    EXPECT_EQ(std::string(cast<NSString>(first->valueForKey(NS("name")).get())->UTF8String()), "Photo.jpg");
    // The stored bytes must equal a fresh encoding of the same picture, which shows that the file
    // was carried over without being encoded again.
    EXPECT_TRUE(first->flatFileContentsWithName_andDate(nullptr, nullptr)->isEqualToData(imageData(false).get()));
    EXPECT_FALSE(context()->hasChanges()) << "saved";
    EXPECT_EQ(vorn_test::parkedQuickEntryCount(), 0);
    EXPECT_EQ(vorn_test::parkedQuickEntry(0), nullptr);
    EXPECT_FALSE(exists(photo.get()) || exists(pasted.get())) << "the files went into the database";
    const std::string cache = controller->dataStore()->database()->connectedURL()->path()->UTF8String();
    EXPECT_EQ(vorn_test::editorsOracleLine({"task", cache, "Fix the gate"}), "Fix the gate|1|1|-|-|-")
        << "sqlite3 finds the flagged inbox row";
    const std::vector<std::string> added = vorn_test::addedNames(zipsBefore, xml_test::zipNames(package));
    // Each save adds one zip to the package, so a replay that saved once per entry or per
    // attachment would show up here as extra names.
    ASSERT_EQ(added.size(), 1u) << "the replay is one transaction";
    const std::vector<std::string> members = vorn_test::editorsOracle({"members", package + "/" + added.front()});
    // Each attachment's file has to be inside that same zip under data/, then its primary key,
    // then its name, for example a path ending in "/Photo.jpg".
    for (NSUInteger index = 0; index < attachments->count(); ++index) {
        auto* attachment = cast<TQMAttachment>(attachments->objectAtIndex(index));
        const std::string member = "data/" + attachment->objectID()->primaryKey()->description()->UTF8String() + "/" +
                                   cast<NSString>(attachment->valueForKey(NS("name")).get())->UTF8String();
        EXPECT_NE(std::find(members.begin(), members.end(), member), members.end())
            << member << " is not among " << ::testing::PrintToString(members);
    }

    // One call has to remove the task. If the replay had been split over several undo groups, the
    // first undo could leave it in the inbox.
    ASSERT_TRUE(undoManager()->canUndo());
    undoManager()->undo();
    EXPECT_EQ(inboxTaskNamed("Fix the gate"), nullptr) << "one undo step takes the whole replay back";
}

// Makes the first replay fail and then runs a second one with the package back in place. The
// second can succeed only if the first left the entry, its count and its file alone.
TEST_F(QuickEntryEditorTest, AFailedSaveKeepsTheParkedEntriesAndTheirFilesForTheNextReplay) {
    Ref<QuickEntryEditor> editor = newEntry("Order paint");
    pasteImage(editor.get(), false);
    editor->_save(true);
    Ref<NSString> file = QuickEntryEditor::attachmentFilePath(0, 0, NS("Pasted Image.jpg"));

    // The package cannot take a transaction while a file stands in its place.
    const std::string package = AppController::localDataStorePath()->UTF8String();
    // The package is a directory. It is moved aside whole and a plain file takes its name; the
    // temporary stream closes at the end of its statement, so the file is complete before the
    // replay starts.
    std::filesystem::rename(package, package + ".away");
    std::ofstream(package) << "in the way";
    QuickEntryEditor::addQuickEntriesToInbox();
    // The plain file has to go first, because a directory cannot be renamed onto an existing file.
    std::filesystem::remove(package);
    std::filesystem::rename(package + ".away", package);
    EXPECT_EQ(vorn_test::parkedQuickEntryCount(), 1);
    EXPECT_NE(vorn_test::parkedQuickEntry(0), nullptr);
    EXPECT_TRUE(exists(file.get()));

    QuickEntryEditor::addQuickEntriesToInbox();
    EXPECT_NE(inboxTaskNamed("Order paint"), nullptr);
    EXPECT_EQ(vorn_test::parkedQuickEntryCount(), 0);
    EXPECT_FALSE(exists(file.get()));
}

// Covers two cases at once: an entry whose key is taken although the count is still 0, and an
// attachment that is listed in the entry but whose file is gone.
TEST_F(QuickEntryEditorTest, AnEntryLeftAtTheBackgroundIsNeitherOverwrittenNorLostAndAMissingFileIsSkipped) {
    // A process parked entry 0 at the background and ended without counting it.
    Ref<QuickEntryEditor> earlier = newEntry("Left at the background");
    pasteImage(earlier.get(), true);
    pasteImage(earlier.get(), false);
    earlier->applicationDidEnterBackground(nullptr);
    // Dropping the editor stands for the end of the process. What was parked, and the files beside
    // it, have to last without it.
    earlier = nullptr;
    ASSERT_EQ(vorn_test::parkedQuickEntryCount(), 0);
    // The PNG was pasted first and so has index 0. Removing its file leaves its element in the
    // parked entry, so the replay meets a name with nothing behind it.
    std::filesystem::remove(QuickEntryEditor::attachmentFilePath(0, 0, NS("Pasted Image.png"))->UTF8String());

    // The count alone would give 0 here. The number has to move on to 1 because key 0 is occupied.
    EXPECT_EQ(QuickEntryEditor::quickEntryEditor()->quickEntryNumber(), 1) << "a new entry keeps off its key";
    QuickEntryEditor::addQuickEntriesToInbox();
    TQMTask* action = inboxTaskNamed("Left at the background");
    ASSERT_NE(action, nullptr) << "replayed although never counted";
    Ref<NSArray> attachments;
    action->plainTextNoteAndEmbeddedAttachments_otherAttachmentElements(&attachments, nullptr);
    ASSERT_EQ(attachments ? attachments->count() : 0u, 1u) << "the missing file is skipped, the rest kept";
    // The name tells which of the two survived: index 1, the JPEG, whose file was left in place.
    EXPECT_EQ(std::string(cast<NSString>(cast<TQMAttachment>(attachments->objectAtIndex(0))->valueForKey(NS("name")).get())
                              ->UTF8String()),
              "Pasted Image.jpg");
    EXPECT_EQ(vorn_test::parkedQuickEntry(0), nullptr);
}

// Adds one file by pasting and one by saving image data, so that both ways of attaching are
// cleaned up. Nothing is sent to the background first, so no entry is parked before the cancel.
TEST_F(QuickEntryEditorTest, CancelParksNothingAndRemovesTheEntrysFiles) {
    Ref<QuickEntryEditor> editor = newEntry("Never mind");
    pasteImage(editor.get(), true);
    attachmentsTab(editor.get())->saveImageWithData_thumbnailData_attachmentName(imageData(false).get(), nullptr,
                                                                                  NS("Image.jpg"));
    Ref<NSString> pasted = QuickEntryEditor::attachmentFilePath(0, 0, NS("Pasted Image.png"));
    Ref<NSString> image = QuickEntryEditor::attachmentFilePath(0, 1, NS("Image.jpg"));
    // Both files must exist at this point, or the check after the cancel would pass without
    // anything having been removed.
    ASSERT_TRUE(exists(pasted.get()) && exists(image.get()));
    editor->cancel(nullptr);
    EXPECT_FALSE(exists(pasted.get()) || exists(image.get()));
    EXPECT_EQ(vorn_test::parkedQuickEntry(0), nullptr);
    EXPECT_EQ(vorn_test::parkedQuickEntryCount(), 0);
}

}  // namespace
