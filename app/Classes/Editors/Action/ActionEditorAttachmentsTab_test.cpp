// The attachments tab of an action in the open database: photos scaled and named by their
// source, pasted images, deletion, the MIME table and kinds, and attachments opened into the
// temporary folder under safe names (packages zipped for the web view).
#include <gtest/gtest.h>

#include <filesystem>

#include "app/Classes/Editors/Action/ActionEditorAttachmentsTab.h"
#include "app/Classes/WebViewController.h"
#include "app/TestSupport/EditorFixture.h"
#include "model/TQMAttachment.h"
#include "platform/CoreGraphics/CGContext.h"
#include "platform/CoreGraphics/CGImage.h"
#include "platform/Foundation/ApplicationContainer.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKit/UIScreen.h"
#include "platform/UIKit/UITableViewCell.h"

namespace {

using vorn_test::EditorFixture;

// Drives the attachments tab through its public methods and delegate callbacks, then checks the
// stored attachments, the action's note and the files on disk. Two plain tests cover the static
// type and file name tables. The others share a fixture that opens an editor on an action, selects
// the tab and takes the editor down again. Each of those settles its action before opening the
// tab. Images come from a helper that draws at scale 1, so one point is one pixel in the source.
Ref<UIImage> solidImage(CGFloat width, CGFloat height) {
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(width, height), true, 1);
    CGContextSetFillColorWithColor(UIGraphicsGetCurrentContext(), UIColor::blueColor()->CGColor());
    CGContextFillRect(UIGraphicsGetCurrentContext(), CGRectMake(0, 0, width, height));
    Ref<UIImage> image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

// Gives "100x50" for a decoded image and "none" for null or undecodable data, so a missing
// attachment shows up as a readable mismatch.
std::string pixelSize(NSData* data) {
    Ref<UIImage> image = data ? UIImage::imageWithData(data) : nullptr;
    if (!image)
        return "none";
    return std::to_string(CGImageGetWidth(image->CGImage())) + "x" + std::to_string(CGImageGetHeight(image->CGImage()));
}

// Null becomes an empty string, so a missing name fails the comparison with a message.
std::string text(NSObject* string) { return string ? cast<NSString>(string)->UTF8String() : ""; }

// Holds the editor for the length of a test. The tab pointers the helpers pass around are plain
// ones, so they must not be used once the editor is gone.
class ActionEditorAttachmentsTabTest : public EditorFixture {
protected:
    void TearDown() override {
        // The camera image is set through a static call and would otherwise carry over into the
        // next test.
        UIImagePickerController::setCameraFixtureImage(nullptr);
        // The editor is dismissed and let go of its action before the base class tears down what
        // it set up. The two tests without the fixture never get here, and a test that failed
        // before opening the tab has no editor.
        if (_editor) {
            _editor->dismissEditorAnimated(false);
            _editor->setAction(nullptr);
        }
        EditorFixture::TearDown();
    }
    // Presents without animation and advances the host after each step, so the tab is in place
    // before it is used. The result is null if the selected tab is of another class, which the
    // photo test asserts against.
    ActionEditorAttachmentsTab* openTab(TQMTask* action) {
        _editor = make<ActionEditor>();
        _editor->setAction(action);
        _editor->presentEditorAnimated(false);
        host.advance(1);
        _editor->selectEditorTabWithTag_animated(ActionEditorAttachmentsTab::Tag, false);
        host.advance(1);
        return cast<ActionEditorAttachmentsTab>(_editor->selectedEditorTab());
    }
    // Calls the delegate method directly with a picker that is never presented. The source type
    // set here is what leads to the different names and undo titles for a camera photo and a
    // library image.
    void pick(ActionEditorAttachmentsTab* tab, UIImagePickerControllerSourceType source, UIImage* image) {
        Ref<UIImagePickerController> picker = make<UIImagePickerController>();
        picker->setSourceType(source);
        tab->imagePickerController_didFinishPickingMediaWithInfo(
            picker.get(), NSDictionary::dictionaryWithObject_forKey(image, UIImagePickerControllerOriginalImage).get());
    }
    // The cast holds because these tests run with the database open, where rows are attachment
    // objects and not quick entry's dictionaries.
    TQMAttachment* attachmentAt(ActionEditorAttachmentsTab* tab, NSUInteger index) {
        return cast<TQMAttachment>(tab->attachments()->objectAtIndex(index));
    }
    // Asks the data source for the cell itself, so the row need not be on screen.
    std::string rowText(ActionEditorAttachmentsTab* tab, NSInteger row) {
        Ref<UITableViewCell> cell =
            tab->tableView_cellForRowAtIndexPath(tab->tableView(), indexPathForRow_inSection(row, 0).get());
        return text(cell->textLabel()->text());
    }

    Ref<ActionEditor> _editor;
};

// The table is case-sensitive, so "JPG" finds nothing and falls to Other; callers have to
// lower-case first. A missing MIME type does not settle the kind either: "caf" and "m4a" have none
// and are still Audio, while "mp3" has none and is Other.
TEST(AttachmentTypes, TheMIMETableIsExactAndDecidesTheKind) {
    const struct {
        const char* extension;
        const char* mime;
        AttachmentKind kind;
    } cases[] = {
        {"jpg", "image/jpeg", AttachmentKind::Image},
        {"JPG", nullptr, AttachmentKind::Other},
        {"conf", "text/plain", AttachmentKind::Document},
        {"rtfd", "application/x-rtfd", AttachmentKind::Document},
        {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document", AttachmentKind::Document},
        {"caf", nullptr, AttachmentKind::Audio},
        {"m4a", nullptr, AttachmentKind::Audio},
        {"mp3", nullptr, AttachmentKind::Other},
    };
    for (const auto& c : cases) {
        Ref<NSString> extension = NSString::stringWithUTF8String(c.extension);
        NSString* mime = ActionEditorAttachmentsTab::mimeTypeForExtension(extension.get());
        // Null on either side is turned into an empty string first, since a std::string cannot be
        // built from a null pointer.
        EXPECT_EQ(mime ? std::string(mime->UTF8String()) : "", c.mime ? c.mime : "") << c.extension;
        EXPECT_EQ(ActionEditorAttachmentsTab::kindForExtension(extension.get()), c.kind) << c.extension;
    }
}

// Slashes become underscores, and the extension is added only when the name lacks it: "Song.mp3"
// stays as it is, while "../../.profile" becomes ".._.._.profile" and then gains ".mp3". An empty
// extension adds nothing, not even a dot. A name that is empty or ".." is replaced by
// "Attachment".
TEST(AttachmentTypes, ANameFromAnotherDeviceBecomesOneFileNameInTheTemporaryFolder) {
    const struct {
        const char* name;
        const char* extension;
        const char* file;
    } cases[] = {
        {"Song.mp3", "mp3", "Song.mp3"},
        {"Song", "mp3", "Song.mp3"},
        {"../../.profile", "mp3", ".._.._.profile.mp3"},
        {"/etc/passwd", "", "_etc_passwd"},
        {"..", "mp3", "Attachment.mp3"},
        {"", "bin", "Attachment.bin"},
    };
    for (const auto& c : cases) {
        Ref<NSString> file = ActionEditorAttachmentsTab::temporaryFileNameForAttachmentName(
            NSString::stringWithUTF8String(c.name).get(), NSString::stringWithUTF8String(c.extension).get());
        EXPECT_EQ(text(file.get()), c.file) << c.name;
    }
}

TEST_F(ActionEditorAttachmentsTabTest, PhotosAreScaledToTheScreenStoredAsJPEGAndNamedByTheirSource) {
    TQMTask* action = task("Photograph the meter");
    settle();
    ActionEditorAttachmentsTab* tab = openTab(action);
    ASSERT_NE(tab, nullptr);
    // The stored photo is the image given to pick, not this 8 by 8 one, as the sizes checked below
    // show.
    UIImagePickerController::setCameraFixtureImage(solidImage(8, 8).get());
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    const CGFloat scale = UIScreen::mainScreen()->scale();
    // The larger side is taken so that the expected sizes hold whichever way round the screen
    // bounds are.
    const CGFloat longSide = std::max(screen.width, screen.height);

    // Twice the screen's long side, in proportions 4 to 3. With a long side of 1024 points at
    // scale 1, 2048 by 1536 must come out as 1024 by 768.
    pick(tab, UIImagePickerControllerSourceTypeCamera, solidImage(longSide * 2, longSide * 1.5).get());
    EXPECT_EQ(text(undoManager()->undoActionName().get()), "Add Photo");
    pick(tab, UIImagePickerControllerSourceTypePhotoLibrary, solidImage(100, 50).get());
    EXPECT_EQ(text(undoManager()->undoActionName().get()), "Add Image Attachment");

    // Checked before any indexing. The rows follow the order of picking: the camera photo is 0 and
    // the library image 1.
    ASSERT_EQ(tab->attachments()->count(), 2u);
    TQMAttachment* photo = attachmentAt(tab, 0);
    Ref<NSData> jpeg = tab->dataForAttachment(photo);
    EXPECT_EQ(text(photo->valueForKey(NS("name")).get()), "Photo.jpg");
    EXPECT_EQ(pixelSize(jpeg.get()),
              std::to_string(int(longSide * scale)) + "x" + std::to_string(int(longSide * 0.75 * scale)));
    ASSERT_GE(jpeg->length(), 2u);
    // Every JPEG stream starts with the bytes FF D8.
    EXPECT_EQ(static_cast<const unsigned char*>(jpeg->bytes())[0], 0xFF) << "a JPEG";
    Ref<UIImage> preview = UIImage::imageWithData(cast<NSData>(photo->valueForKey(NS("previewPNGData")).get()));
    ASSERT_NE(preview, nullptr);
    EXPECT_LE(std::max(preview->size().width, preview->size().height), 32);
    // Only the start of the text is compared; what follows it is left open.
    EXPECT_TRUE(rowText(tab, 0).starts_with("Picture taken ")) << rowText(tab, 0);

    // Read from outside: ImageMagick estimates the JPEG's quality from its tables, PIL reads the
    // photo's and the preview's pixel sizes.
    vorn_test::TemporaryFolder files{"stored-photo"};
    const std::string photoFile = files.path("photo.jpg"), previewFile = files.path("preview.png");
    ASSERT_TRUE(jpeg->writeToFile_options_error(NSString::stringWithUTF8String(photoFile).get(), 0, nullptr));
    ASSERT_TRUE(cast<NSData>(photo->valueForKey(NS("previewPNGData")).get())
                    ->writeToFile_options_error(NSString::stringWithUTF8String(previewFile).get(), 0, nullptr));
    // The 70 corresponds to the tab's JPEGQuality of 0.7.
    EXPECT_EQ(vorn_test::commandOutput("identify -format '%m %Q' " + photoFile), "JPEG 70");
    const std::string sizes = vorn_test::commandOutput(
        "/usr/bin/python3 -c \"from PIL import Image; import sys\n"
        "for path in sys.argv[1:]:\n    image = Image.open(path); print(image.format, *image.size)\" " +
        photoFile + " " + previewFile);
    int photoWidth = 0, photoHeight = 0, previewWidth = 0, previewHeight = 0;
    // Four conversions succeed only if the first file is a JPEG and the second a PNG, so this
    // checks the formats as well as reading the sizes.
    ASSERT_EQ(std::sscanf(sizes.c_str(), "JPEG %d %d\nPNG %d %d", &photoWidth, &photoHeight, &previewWidth, &previewHeight),
              4)
        << sizes;
    EXPECT_EQ(photoWidth, int(longSide * scale));
    EXPECT_EQ(photoHeight, int(longSide * 0.75 * scale));
    EXPECT_LE(std::max(previewWidth, previewHeight), int(32 * scale)) << "a preview of at most 32 points";
    // The tolerance allows the height to be one pixel off through rounding: at a width of 32, both
    // 24 (0.75) and 25 (0.78125) pass.
    EXPECT_NEAR(double(previewHeight) / previewWidth, 0.75, 1.0 / previewWidth) << "in the photo's proportions";

    Ref<NSData> small = tab->dataForAttachment(attachmentAt(tab, 1));
    EXPECT_EQ(text(attachmentAt(tab, 1)->valueForKey(NS("name")).get()), "Image.jpg");
    // The size is kept in points, not pixels: 100 by 50 points at scale 2 is stored as 200 by 100
    // pixels.
    EXPECT_EQ(pixelSize(small.get()), std::to_string(int(100 * scale)) + "x" + std::to_string(int(50 * scale)))
        << "a photo smaller than the screen keeps its size";
    EXPECT_TRUE(rowText(tab, 1).starts_with("Image added ")) << rowText(tab, 1);

    Ref<NSArray> inNote;
    action->plainTextNoteAndEmbeddedAttachments_otherAttachmentElements(&inNote, nullptr);
    EXPECT_EQ(inNote ? inNote->count() : 0u, 2u) << "the note refers to both";
}

// The pasteboard holds one item in both formats. The note has text before the attachment is added,
// so the deletion can be seen to remove the attachment alone.
TEST_F(ActionEditorAttachmentsTabTest, PastingPrefersPNGAndDeletingTakesTheAttachmentOutOfTheNote) {
    TQMTask* action = task("Compare quotes");
    action->setPlainTextNote(NS("Cheapest first"));
    settle();
    ActionEditorAttachmentsTab* tab = openTab(action);
    UIPasteboard* pasteboard = UIPasteboard::generalPasteboard();
    Ref<NSData> png = UIImagePNGRepresentation(solidImage(10, 10).get());
    Ref<NSData> jpeg = UIImageJPEGRepresentation(solidImage(10, 10).get(), 0.5);
    pasteboard->setItems(NSArray::arrayWithObject(
                             NSDictionary::dictionaryWithPairs({{UIPasteboardTypeJPEG, jpeg}, {UIPasteboardTypePNG, png}}).get())
                             .get());
    ASSERT_TRUE(tab->tableView_canCreateAttachmentFromPasteboard(tab->tableView(), pasteboard));
    tab->tableView_createAttachmentFromPasteboard(tab->tableView(), pasteboard);
    ASSERT_EQ(tab->attachments()->count(), 1u);
    // Byte equality shows both that the PNG was chosen over the JPEG and that it was not encoded
    // again on the way in.
    EXPECT_TRUE(tab->dataForAttachment(attachmentAt(tab, 0))->isEqualToData(png.get())) << "stored unchanged";
    EXPECT_EQ(text(attachmentAt(tab, 0)->valueForKey(NS("name")).get()), "Pasted Image.png");
    EXPECT_TRUE(tab->tableView_canCopyAttachmentAtIndexPath(tab->tableView(), indexPathForRow_inSection(0, 0).get()));

    ASSERT_TRUE(tab->tableView_canDeleteAttachmentAtIndexPath(tab->tableView(), indexPathForRow_inSection(0, 0).get()));
    tab->tableView_deleteAttachmentAtIndexPath(tab->tableView(), indexPathForRow_inSection(0, 0).get());
    host.advance(1);
    Ref<NSArray> inNote;
    Ref<NSString> note = action->plainTextNoteAndEmbeddedAttachments_otherAttachmentElements(&inNote, nullptr);
    // The list may come back null when the note has no attachments, which counts as zero here.
    EXPECT_EQ(inNote ? inNote->count() : 0u, 0u);
    EXPECT_EQ(text(note.get()), "Cheapest first") << "the text stays";
    EXPECT_EQ(tab->attachments()->count(), 0u);
}

TEST_F(ActionEditorAttachmentsTabTest, APackageOpensAsAZipInTheWebViewAndItsFilesGoWithTheEditor) {
    TQMTask* action = task("Read the letter");
    Ref<NSMutableDictionary> children = NSMutableDictionary::dictionary();
    // The 10 is the length of the RTF text without the terminating zero: the doubled backslash in
    // the literal is one byte.
    children->setObject_forKey(NSFileWrapper::initRegularFileWithContents(NSData::dataWithBytes_length("{\\rtf1 Hi}", 10)).get(),
                               NS("TXT.rtf"));
    Ref<NSFileWrapper> package = NSFileWrapper::initDirectoryWithFileWrappers(children.get());
    package->setPreferredFilename(NS("Letter.rtfd"));
    // Inserted with empty contents; the directory wrapper set next supplies the package that is
    // opened.
    Ref<TQMAttachment> letter = cast<TQMAttachment>(
        TQMAttachment::insertAttachmentWithOwner_name_flatFileContents(action, NS("Letter.rtfd"),
                                                                       NSData::data().get()));
    letter->setOriginalFileWrapper(package.get());
    // The rows come from the note, so the attachment has to be placed in it to appear in the tab.
    action->setPlainTextNote_attachments_otherAttachmentElements(NS(""), NSArray::arrayWithObject(letter.get()).get(),
                                                                 nullptr);
    settle();
    ActionEditorAttachmentsTab* tab = openTab(action);
    ASSERT_EQ(tab->attachments()->count(), 1u);
    tab->openAttachmentAtIndexPath(indexPathForRow_inSection(0, 0).get());

    // The package is written out as a folder and zipped beside it. Both carry the neutral name
    // "Attachment", while the entries inside the zip keep the package's own name, "Letter.rtfd".
    const std::string folder = NSTemporaryDirectory()->UTF8String();
    EXPECT_TRUE(std::filesystem::is_directory(folder + "/Attachment.rtfd"));
    const std::string zip = folder + "/Attachment.rtfd.zip";
    // Python prints bytes with the backslash doubled, and the C++ literal doubles it again, hence
    // four. The output keeps its final newline.
    EXPECT_EQ(vorn_test::commandOutput("/usr/bin/python3 -c \"import zipfile, sys\n"
                                       "z = zipfile.ZipFile(sys.argv[1])\n"
                                       "print(sorted(z.namelist()), z.read([n for n in z.namelist() if n.endswith('TXT.rtf')][0]))\" " +
                                       zip),
              "['Letter.rtfd/', 'Letter.rtfd/TXT.rtf'] b'{\\\\rtf1 Hi}'\n");
    auto* web = cast<WebViewController>(controller->splitViewController()->modalViewController());
    ASSERT_NE(web, nullptr);
    // The title shows the attachment's own name although the address loaded is the zip in the
    // temporary folder.
    EXPECT_EQ(text(web->documentTitle()), "Letter.rtfd");
    EXPECT_EQ(text(web->URL()->path()), zip);

    // Called directly while the web view is still up, to check that the folder and the zip are
    // both removed at this point.
    tab->editorWillDismiss();
    EXPECT_FALSE(std::filesystem::exists(zip) || std::filesystem::exists(folder + "/Attachment.rtfd"));
    // Takes the web view down before TearDown dismisses the editor.
    web->dismissModalViewControllerAnimated(false);
}

}  // namespace
