/*
 * Exercises the cache of document preview images: how its files are named, stored, rescanned,
 * copied, moved and pruned, and how placeholders are made and drawn. The tests share one preview
 * folder and one process-wide cache, so the fixture clears both before a test and waits for the
 * preview queue after it. Storing and rescanning finish in the background; the fixture's helpers
 * spin the run loop until a completion block has run, so a test can check disk and cache right
 * after them. Expected names and JPEG properties come from external commands instead of the code
 * under test.
 */
#include "ui-library/iPad/YJIDocumentPreview.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/OpenStepExtensions/NSDate+TQExtensions.h"
#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/UIKit/UIGraphics.h"
#include "ui-library/iPad/TestSupport/TextDocument.h"
#include "ui-library/iPad/YJIDocumentPreviewCache.h"

namespace vorn_test {
namespace {

namespace fs = std::filesystem;

// The aliases further down give each group of tests its own suite name while all of them run on
// this one class.
class DocumentPreviewTest : public FrameFixture {
protected:
    DocumentPreviewTest() {
        // Every test starts from an empty folder and no cache.
        for (const auto& entry : fs::directory_iterator(directory()))
            fs::remove_all(entry.path());
        vorn_previews::dropCaches();
        // The document class is a shared object, so a placeholder name set by one test would
        // otherwise reach the next and give its empty previews an image.
        TestTextDocumentClass::shared()->placeholderName = nullptr;
    }
    // Lets queued work end before the next constructor empties the folder; a late write could
    // otherwise land in the next test.
    ~DocumentPreviewTest() override { drainPreviewQueue(); }

    static std::string directory() { return YJIDocumentPreview::previewDirectoryURL()->path()->UTF8String(); }
    static std::string previewPath(NSURL* fileURL, NSDate* date, bool landscape) {
        return YJIDocumentPreview::fileURLForPreviewOfFileURL_date_withLandscape(fileURL, date, landscape)->path()->UTF8String();
    }
    // Waits until what was queued on the preview queue has run.
    static void drainPreviewQueue() {
        bool done = false;
        YJIDocumentPreview::afterAsynchronousPreviewOperation([&] { done = true; });
        EXPECT_TRUE(spinRunLoopUntil([&] { return done; }));
    }
    // Rebuilds the cache from the files in the folder and returns once the completion handler has
    // run, so the checks after it see the result of the scan.
    static void rescan() {
        bool done = false;
        YJIDocumentPreview::updatePreviewImageCacheWithCompletionHandler([&] { done = true; });
        EXPECT_TRUE(spinRunLoopUntil([&] { return done; }));
    }
    // Stores both orientations of one document. An empty text hands over a null image for each,
    // which stands for a document whose preview could not be made. The drain at the end means
    // callers can look at the files at once.
    static void store(NSURL* fileURL, NSDate* date, const std::string& text) {
        YJIDocumentPreview::cachePreviewImages([&](const YJIDocumentPreview::CacheImage& cacheImage) {
            for (bool landscape : {true, false})
                cacheImage(text.empty() ? nullptr : TestTextDocumentClass::picture(landscape, text).get(),
                           YJIDocumentPreview::fileURLForPreviewOfFileURL_date_withLandscape(fileURL, date, landscape).get());
        });
        drainPreviewQueue();
    }

    // Counted from 1 January 2001 UTC, this is 4733 days and 68800.125 seconds, or
    // 2013-12-17T19:06:40.125Z. An eighth of a second is exact in binary, so the milliseconds need
    // no rounding.
    Ref<NSDate> date = NSDate::dateWithTimeIntervalSinceReferenceDate(409000000.125);
    Ref<NSURL> document = NSURL::fileURLWithPath(NS("/var/mobile/Documents/Trip.txt"));
    YJIDocumentClass* documentClass = TestTextDocumentClass::shared();
};

// Names

using DocumentPreviewNames = DocumentPreviewTest;

// The name is the SHA-1 of the URL text (without the private-var prefix and a trailing slash),
// the XML date and the orientation, as Python computes them.
TEST_F(DocumentPreviewNames, ComeFromTheDigestOfTheURLTheDateAndTheOrientation) {
    // The second text must give the same digest as the first, once the private prefix is shortened
    // and the last slash dropped. The third keeps its percent escapes: they are hashed as written,
    // not decoded.
    const char* texts[] = {
        "file://localhost/var/mobile/Documents/Trip.txt",
        "file://localhost/private/var/mobile/Documents/Trip.txt/",
        "file:///home/user/Documents/Caf%C3%A9%20notes.txt",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        Ref<NSURL> url = NSURL::URLWithString(NSString::stringWithUTF8String(text).get());
        std::string name = fs::path(previewPath(url.get(), date.get(), false)).filename().string();
        // The script sits in single quotes for the shell, so it uses only double quotes inside,
        // and a URL text added to the list must not contain a single quote.
        std::string expected = commandOutput(
            std::string("/usr/bin/python3 -c 'import hashlib,sys\n"
                        "t = sys.argv[1]\n"
                        "p = \"file://localhost/private/var/mobile/\"\n"
                        "t = \"file://localhost/var/mobile/\" + t[len(p):] if t.startswith(p) else t\n"
                        "t = t[:-1] if t.endswith(\"/\") else t\n"
                        "print(hashlib.sha1(t.encode()).hexdigest() + \"-2013-12-17T19:06:40.125Z-portrait.jpg\")' '") +
            text + "'");
        // The added newline matches the one that print puts after the name.
        EXPECT_EQ(name + "\n", expected);
    }
    // Checks the same equivalence directly, on whole paths and for landscape, without the Python
    // side.
    EXPECT_EQ(previewPath(NSURL::URLWithString(NS("file://localhost/private/var/mobile/Documents/Trip.txt/")).get(), date.get(), true),
              previewPath(NSURL::URLWithString(NS("file://localhost/var/mobile/Documents/Trip.txt")).get(), date.get(), true));
    EXPECT_EQ(xmlString(date.get())->UTF8String(), std::string("2013-12-17T19:06:40.125Z"));
}

// Storing and rescanning

using DocumentPreviewCache = DocumentPreviewTest;

// Stored previews are JPEG files at quality 50 of the pictures' pixel sizes; an absent image
// leaves a zero-byte file, which a rescan reads as the empty marker.
TEST_F(DocumentPreviewCache, StoresJPEGsAndEmptyMarkersThatARescanReadsBack) {
    Ref<NSURL> failed = NSURL::fileURLWithPath(NS("/var/mobile/Documents/Broken.txt"));
    store(document.get(), date.get(), "some text");
    store(failed.get(), date.get(), "");
    std::string landscape = previewPath(document.get(), date.get(), true);
    std::string portrait = previewPath(document.get(), date.get(), false);
    // The two output lines follow the order of the arguments, landscape first. Its 372 x 280
    // pixels are 186 x 140 points at a scale of 2; portrait's 348 x 450 are 174 x 225.
    EXPECT_EQ(commandOutput("identify -format '%Q %m %wx%h\\n' '" + landscape + "' '" + portrait + "'"),
              "50 JPEG 372x280\n50 JPEG 348x450\n");
    // A second decoder reads the file, so the size does not rest on one tool alone.
    EXPECT_EQ(commandOutput("/usr/bin/python3 -c 'import sys; from PIL import Image; print(Image.open(sys.argv[1]).size)' '" +
                            landscape + "'"),
              "(372, 280)\n");
    EXPECT_EQ(fs::file_size(previewPath(failed.get(), date.get(), true)), 0u);

    // A fresh process knows nothing until it rescans.
    vorn_previews::dropCaches();
    EXPECT_FALSE(YJIDocumentPreview::hasPreviewForFileURL_date_withLandscape(document.get(), date.get(), true));
    // The JPEG is still on disk, but without a cache entry the answer is a placeholder: making a
    // preview does not go looking for the file.
    EXPECT_EQ(YJIDocumentPreview::makePreviewForDocumentClass_fileURL_date_withLandscape(documentClass, document.get(), date.get(), true)
                  ->type(),
              YJIDocumentPreviewTypePlaceholder);
    rescan();
    Ref<YJIDocumentPreview> regular =
        YJIDocumentPreview::makePreviewForDocumentClass_fileURL_date_withLandscape(documentClass, document.get(), date.get(), true);
    EXPECT_EQ(regular->type(), YJIDocumentPreviewTypeRegular);
    EXPECT_EQ(regular->size().width, 372);
    // An empty marker counts as having a preview. It records a known result, unlike a missing
    // entry.
    EXPECT_TRUE(YJIDocumentPreview::hasPreviewForFileURL_date_withLandscape(failed.get(), date.get(), false));
    Ref<YJIDocumentPreview> empty =
        YJIDocumentPreview::makePreviewForDocumentClass_fileURL_date_withLandscape(documentClass, failed.get(), date.get(), false);
    EXPECT_EQ(empty->type(), YJIDocumentPreviewTypeEmpty);
    EXPECT_EQ(empty->image(), nullptr) << "no placeholder name, no image";

    // A rescan keeps decoded images without reading them again, and forgets files gone.
    fs::remove(portrait);
    rescan();
    // The earlier preview is still held, so equal pointers mean the very same image and not a new
    // one at a reused address.
    EXPECT_EQ(YJIDocumentPreview::makePreviewForDocumentClass_fileURL_date_withLandscape(documentClass, document.get(), date.get(), true)
                  ->image(),
              regular->image());
    // Only the portrait file was removed, and only its entry goes: the orientations are tracked
    // separately.
    EXPECT_FALSE(YJIDocumentPreview::hasPreviewForFileURL_date_withLandscape(document.get(), date.get(), false));
}

// A file that does not decode, and a link whose size cannot be read because it leads nowhere.
TEST_F(DocumentPreviewCache, AnUnreadableFileIsAnEmptyPreview) {
    // The file has some bytes, so it is not taken for the zero-byte marker and gets as far as
    // decoding.
    std::ofstream(previewPath(document.get(), date.get(), true)) << "not a JPEG at all";
    fs::create_symlink(directory() + "/gone.jpg", previewPath(document.get(), date.get(), false));
    // Capturing around the scan alone shows that both problems are logged there, before either
    // preview is asked for.
    testing::internal::CaptureStderr();
    rescan();
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Error loading preview image from"), std::string::npos);
    EXPECT_NE(log.find("Error getting file size of preview image"), std::string::npos);
    for (bool landscape : {true, false})
        EXPECT_EQ(YJIDocumentPreview::makePreviewForDocumentClass_fileURL_date_withLandscape(documentClass, document.get(), date.get(),
                                                                                             landscape)
                      ->type(),
                  YJIDocumentPreviewTypeEmpty)
            << landscape;
}

// Copies and moves follow the documents; missing previews are only worth a log line when a
// copy was expected to find them.
TEST_F(DocumentPreviewCache, DuplicatesAndMovesCarryFilesAndEntries) {
    Ref<NSURL> copy = NSURL::fileURLWithPath(NS("/var/mobile/Documents/Trip 2.txt"));
    Ref<NSURL> moved = NSURL::fileURLWithPath(NS("/var/mobile/Documents/Journey.txt"));
    Ref<NSURL> missing = NSURL::fileURLWithPath(NS("/var/mobile/Documents/Missing.txt"));
    store(document.get(), date.get(), "text");

    struct Case {
        const char* name;
        std::function<void()> operation;
        const char* log;  // "" for none
    };
    // The cases run in order on the same files and build on each other: the first makes the copy,
    // the second finds it already there, and the move takes the originals away, so it has to come
    // after the duplicates.
    const Case cases[] = {
        {"duplicate", [&] { YJIDocumentPreview::cachePreviewImagesForFileURL_date_byDuplicatingFromFileURL_date(copy.get(), date.get(), document.get(), date.get()); }, ""},
        {"duplicate onto existing", [&] { YJIDocumentPreview::cachePreviewImagesForFileURL_date_byDuplicatingFromFileURL_date(copy.get(), date.get(), document.get(), date.get()); }, ""},
        {"duplicate of missing", [&] { YJIDocumentPreview::cachePreviewImagesForFileURL_date_byDuplicatingFromFileURL_date(copy.get(), date.get(), missing.get(), date.get()); }, "Error copying preview from"},
        {"move", [&] { YJIDocumentPreview::updateCacheAfterFileURL_withDate_didMoveToURL(document.get(), date.get(), moved.get()); }, ""},
        {"move of missing", [&] { YJIDocumentPreview::updateCacheAfterFileURL_withDate_didMoveToURL(missing.get(), date.get(), moved.get()); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStderr();
        c.operation();
        std::string log = testing::internal::GetCapturedStderr();
        // Without an expected message, stderr must stay completely empty; otherwise the message
        // only has to occur somewhere in it.
        if (*c.log)
            EXPECT_NE(log.find(c.log), std::string::npos);
        else
            EXPECT_EQ(log, "");
    }
    // The state after all five cases. The moved previews must also have survived the last one, in
    // which a document without previews is moved onto the same URL.
    for (bool landscape : {true, false}) {
        EXPECT_TRUE(fs::exists(previewPath(copy.get(), date.get(), landscape)));
        EXPECT_TRUE(fs::exists(previewPath(moved.get(), date.get(), landscape)));
        EXPECT_FALSE(fs::exists(previewPath(document.get(), date.get(), landscape)));
        EXPECT_TRUE(YJIDocumentPreview::hasPreviewForFileURL_date_withLandscape(copy.get(), date.get(), landscape));
        EXPECT_TRUE(YJIDocumentPreview::hasPreviewForFileURL_date_withLandscape(moved.get(), date.get(), landscape));
        EXPECT_FALSE(YJIDocumentPreview::hasPreviewForFileURL_date_withLandscape(document.get(), date.get(), landscape));
    }
}

// An item protects both orientations for its URL and date; previews that no item in the array
// accounts for lose their files.
TEST_F(DocumentPreviewCache, UnusedPreviewsAreDeletedAndUsedOnesKept) {
    TemporaryFolder folder("previews");
    std::ofstream(folder.path("Kept.txt")) << "kept";
    Ref<NSURL> kept = folder.url("Kept.txt");
    auto item = make<TQSDocumentStoreFileItem>();
    ASSERT_TRUE(item->initWithDocumentStore_fileURL_date(nullptr, kept.get(), date.get()));
    store(kept.get(), date.get(), "kept");
    store(document.get(), date.get(), "gone");
    // No drain follows, so the files have to be gone by the time this call returns.
    YJIDocumentPreview::deletePreviewsNotUsedByFileItems(NSArray::arrayWithObjects({item}).get());
    item->_invalidate();
    for (bool landscape : {true, false}) {
        EXPECT_TRUE(fs::exists(previewPath(kept.get(), date.get(), landscape)));
        EXPECT_FALSE(fs::exists(previewPath(document.get(), date.get(), landscape)));
    }
}

// Placeholders and drawing

using DocumentPreviewPlaceholders = DocumentPreviewTest;

TEST_F(DocumentPreviewPlaceholders, AreMadeOncePerNameAndOrientationAtThePreviewSize) {
    TestTextDocumentClass::shared()->placeholderName = NS("BadgeButtonOn");
    auto previewFor = [&](bool landscape) {
        return YJIDocumentPreview::makePreviewForDocumentClass_fileURL_date_withLandscape(documentClass, document.get(), date.get(), landscape);
    };
    Ref<YJIDocumentPreview> first = previewFor(true);
    EXPECT_EQ(first->type(), YJIDocumentPreviewTypePlaceholder);
    ASSERT_NE(first->image(), nullptr);
    // Pointer comparison shows the sharing: asking again gives the same image, while the other
    // orientation has one of its own.
    EXPECT_EQ(previewFor(true)->image(), first->image());
    EXPECT_NE(previewFor(false)->image(), first->image());
    // 186 x 140 points at twice the screen's scale.
    EXPECT_EQ(first->size().width, 372);
    EXPECT_EQ(first->size().height, 280);
    // White where the artwork does not reach.
    EXPECT_EQ(rgb(first->image(), 2, 2), 0xffffffu);

    // A preview without an image draws nothing; one with an image draws it upright.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(20, 20), true, 1);
    // Black makes any drawing visible, since the placeholder is white where its artwork does not
    // reach.
    CGContextSetRGBFillColor(UIGraphicsGetCurrentContext(), 0, 0, 0, 1);
    CGContextFillRect(UIGraphicsGetCurrentContext(), CGRectMake(0, 0, 20, 20));
    make<YJIDocumentPreview>(document.get(), date.get(), nullptr, true, YJIDocumentPreviewTypeEmpty)->drawInRect(CGRectMake(0, 0, 20, 20));
    // This strip is half a unit wide at the left edge and stays clear of the pixel read below, so
    // (10, 10) still shows whether the empty preview, given the whole canvas, painted over the
    // black.
    first->drawInRect(CGRectMake(0, 0, 0.5, 20));
    Ref<UIImage> drawn = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    EXPECT_EQ(rgb(drawn->CGImage(), 10, 10), 0x000000u);
}

}  // namespace
}  // namespace vorn_test
