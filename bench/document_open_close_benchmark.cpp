// DocumentOpenClose: one open-and-close cycle of a 1 MB text document through the single-document
// controller, with view animations off and both previews written on the close (the cache holds
// none when the cycle starts); beside reading the same file, drawing its landscape and portrait
// previews with Cairo and writing them as JPEG files with libjpeg-turbo at the cache's quality.
#include <cairo.h>

// The library's header needs FILE declared before it.
#include <cstdio>
#include <jpeglib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/RatioReporter.h"
#include "platform/CoreGraphics/CGBitmapContext.h"
#include "platform/CoreGraphics/CGColorSpace.h"
#include "platform/CoreGraphics/CGContext.h"
#include "platform/Foundation/Dispatch.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSUserDefaults.h"
#include "platform/Foundation/TestSupport/MainLoopSpin.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "ui-library/iPad/TestSupport/PreviewWriting.h"
#include "platform/UIKit/UIScreen.h"
#include "platform/UIKit/UIWindow.h"
#include "ui-library/iPad/YJIDocumentClass.h"
#include "ui-library/iPad/YJIDocumentPicker.h"
#include "ui-library/iPad/YJIDocumentPreview.h"
#include "ui-library/iPad/YJIMainViewController.h"
#include "ui-library/iPad/YJISingleDocumentAppController.h"

namespace {

// Launches a single-document application once, over a temporary home with one text file, and times
// opening and closing that file against doing the bare reading, drawing and JPEG writing by hand.
// The Bench classes supply the little the controller asks for: a document that holds its bytes, a
// class object that makes it and writes its previews, and a view controller that shows nothing.
// Both sides draw through drawPage and share the scene, which is built on first use, before a
// clock starts. Each application cycle first removes the previews, so that the close has to write
// them again.
constexpr size_t documentBytes = 1 << 20;
// Used by the hand-written JPEGs alone. It has to follow the preview cache's quality, or the two
// sides would encode different amounts of data.
constexpr int jpegQuality = 50;

// What both sides draw into a preview: the page and a band per line of the document's start.
void drawPage(cairo_t* cairo, double width, double height) {
    cairo_set_source_rgb(cairo, 1, 1, 1);
    cairo_paint(cairo);
    cairo_set_source_rgb(cairo, 0.2, 0.2, 0.2);
    // Bands are 8 high and start every 18 from 20, as long as 10 more fit: a height of 100 gives
    // bands at 20, 38, 56 and 74, since 92 + 10 is past the edge. They gather in one path that a
    // single fill paints.
    for (double y = 20; y + 10 < height; y += 18)
        cairo_rectangle(cairo, 20, y, width - 40, 8);
    cairo_fill(cairo);
}

}  // namespace

// Ignores the document it is given, so the cycle's time holds no layout of the megabyte of text.
class BenchTextViewController : public UIViewController, public YJIDocumentViewController {
    VORN_DECLARE_CLASS(BenchTextViewController)
public:
    void setDocument(YJIDocument*) override {}
};

class BenchTextDocument : public YJIDocument {
    VORN_DECLARE_CLASS(BenchTextDocument)
public:
    using YJIDocument::YJIDocument;
    // Defined after BenchTextDocumentClass, whose full declaration it needs.
    YJIDocumentClass* documentClass() override;
    Ref<UIViewController> makeViewController() override { return make<BenchTextViewController>(); }
    // Before a load there is nothing to hand out, so empty data stands in for null.
    Ref<NSObject> contentsForType_error(NSString*, Ref<NSError>*) override { return contents ? contents : NSData::data(); }
    // Keeps the loaded object itself as the contents, and reports failure when that leaves none.
    bool loadFromContents_ofType_error(NSObject* loaded, NSString*, Ref<NSError>*) override {
        contents = cast<NSData>(loaded);
        return contents != nullptr;
    }
    Ref<NSData> contents;
};

class BenchTextDocumentClass : public YJIDocumentClass {
    VORN_DECLARE_CLASS(BenchTextDocumentClass)
public:
    // One object for the whole process, so the document and the controller name the same class
    // object.
    static BenchTextDocumentClass* shared() {
        static Ref<BenchTextDocumentClass> shared = make<BenchTextDocumentClass>();
        return shared.get();
    }
    Ref<YJIDocument> initWithExistingFileItem_conflictFileVersion_error(TQSDocumentStoreFileItem* item, NSFileVersion* version,
                                                                       Ref<NSError>*) override {
        return make<BenchTextDocument>(item, version);
    }
    Ref<NSString> placeholderPreviewImageNameForFileURL_landscape(NSURL*, bool) override { return nullptr; }
    // Draws both orientations with the same drawPage as the baseline, at the pixel size the
    // preview asks for, so that the two sides differ in the machinery around the drawing and not
    // in the picture.
    void writePreviewsForDocument_withCompletionHandler(YJIDocument* document, std::function<void()> handler) override {
        vorn_test::cachePreviews(document, [](bool landscape) {
            return vorn_test::drawnPreview(landscape, YJIDocumentPreview::previewImageScale(), [](CGContext* context, CGSize pixels) {
                drawPage(context->cairo(), pixels.width, pixels.height);
            });
        });
        // The handler runs from the main queue after this method has returned, so the caller is
        // not re-entered. It is captured by value because the parameter is gone by then.
        dispatch_async(dispatch_get_main_queue(), [handler] { handler(); });
    }
};

YJIDocumentClass* BenchTextDocument::documentClass() { return BenchTextDocumentClass::shared(); }

class BenchSingleDocumentController : public YJISingleDocumentAppController {
    VORN_DECLARE_CLASS(BenchSingleDocumentController)
public:
    // The URL is not looked at: whatever file is opened becomes a BenchTextDocument.
    YJIDocumentClass* documentClassForURL(NSURL*) override { return BenchTextDocumentClass::shared(); }
    UIView* pickerAnimationViewForTarget(NSObject* target) override { return cast<YJIDocument>(target)->viewController()->view(); }
    Ref<NSArray> toolbarItemsForDocument(YJIDocument*) override { return NSArray::array(); }
    void showInspectorFromBarButtonItem(UIBarButtonItem*) override {}
};

VORN_DEFINE_CLASS(BenchTextViewController, UIViewController)
VORN_DEFINE_CLASS(BenchTextDocument, YJIDocument)
VORN_DEFINE_CLASS(BenchTextDocumentClass, YJIDocumentClass)
VORN_DEFINE_CLASS(BenchSingleDocumentController, YJISingleDocumentAppController)

namespace {

// The application launched into its picker over a documents folder of one 1 MB text document.
struct OpenCloseScene {
    // The order matters. The home folder is set before the documents folder is asked for, the file
    // is written before the launch so that the store can find it, and the window, main view
    // controller and picker are in place before the launch method runs.
    OpenCloseScene() {
        setenv("VORNIX_HOME", home.root().c_str(), 1);
        NSBundle::setMainBundle(NSBundle::bundleWithPath(NS(VORNIX_SOURCE_DIR "/resources")));
        // Without this the cycle would mostly measure the length of its transitions.
        UIView::setAnimationsEnabled(false);
        UIApplication::setSharedApplication(application.get());
        application->setDelegate(controller.get());
        documentPath = (std::filesystem::path(TQSDocumentStore::userDocumentsDirectoryURL()->path()->UTF8String()) / "Long.txt").string();
        std::ofstream(documentPath) << std::string(documentBytes, 'x');
        // Set before the launch, which then finds the sample documents marked as copied already.
        NSUserDefaults::standardUserDefaults()->setBool_forKey(true, YJISampleDocumentsCopiedDefaultKey);
        window = make<UIWindow>(UIScreen::mainScreen()->bounds());
        controller->setWindow(window.get());
        controller->setMainViewController(make<YJIMainViewController>().get());
        picker = make<YJIDocumentPicker>();
        picker->setDelegate(controller.get());
        controller->setDocumentPicker(picker.get());
        controller->application_didFinishLaunchingWithOptions(application.get(), nullptr);
        // The launch method returns before everything is ready, so the loop turns until the store
        // lists the file and the preview generator exists.
        vorn_test::spinRunLoopUntil([&] { return item() != nullptr && controller->previewGenerator() != nullptr; }, 60);
    }
    // Looks the item up afresh on each call, and gives null while there is no store, which lets
    // the constructor poll it.
    TQSDocumentStoreFileItem* item() {
        TQSDocumentStore* store = controller->documentStore();
        return store ? store->fileItemWithURL(NSURL::fileURLWithPath(NSString::stringWithUTF8String(documentPath)).get())
                     : nullptr;
    }

    // Members with initialisers are made in this order before the constructor's body runs, so the
    // body can use the folder, the application and the controller at once.
    vorn_test::TemporaryFolder home{"document-open-close-bench"};
    Ref<UIApplication> application = make<UIApplication>();
    Ref<BenchSingleDocumentController> controller = make<BenchSingleDocumentController>();
    Ref<UIWindow> window;
    Ref<YJIDocumentPicker> picker;
    std::string documentPath;
};

// Never deleted, so the application is not torn down at exit. Both benchmarks call it ahead of
// their loops, which keeps the launch out of the measured time.
OpenCloseScene& scene() {
    static OpenCloseScene* const shared = new OpenCloseScene();
    return *shared;
}

// Removes the files and then the images held in memory, since either could spare the next close
// some work. With the error code, a preview folder that does not exist yet gives an empty loop
// instead of an exception.
void removePreviews() {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(YJIDocumentPreview::previewDirectoryURL()->path()->UTF8String(), ignored))
        std::filesystem::remove(entry.path(), ignored);
    YJIDocumentPreview::flushPreviewImageCache();
}

void DocumentOpenClose_Vornix(benchmark::State& state) {
    OpenCloseScene& s = scene();
    for (auto _ : state) {
        removePreviews();
        const auto start = std::chrono::steady_clock::now();
        s.controller->_openDocument_animation_showActivityIndicator(s.item(), YJIDocumentAnimationTypeCrossDissolve, false);
        // Opening finishes on the run loop, so the close may start no earlier than when the
        // controller has its document.
        if (!vorn_test::spinRunLoopUntil([&] { return s.controller->document() != nullptr; }, 60)) {
            state.SkipWithError("the document did not open");
            return;
        }
        bool closed = false;
        s.controller->closeDocumentWithAnimationType_completionHandler(YJIDocumentAnimationTypeCrossDissolve,
                                                                        [&](bool) { closed = true; });
        // Waits for both signs of the end, the completion handler and the controller letting go of
        // the document, so that the next cycle starts from the picker.
        vorn_test::spinRunLoopUntil([&] { return closed && !s.controller->document(); }, 60);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        // Checked after the clock has stopped. A close that wrote no preview would look fast, so
        // its figure is not reported.
        if (!YJIDocumentPreview::hasPreviewForFileURL_date_withLandscape(s.item()->fileURL().get(), s.item()->date().get(), true)) {
            state.SkipWithError("the close wrote no preview");
            return;
        }
    }
}

void writeJPEG(const std::string& path, const unsigned char* pixels, int width, int height, int stride) {
    FILE* file = std::fopen(path.c_str(), "wb");
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // The error handler goes in before the compressor is created, because creating it can already
    // report errors through it.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 4;
    // On a little-endian machine Cairo's RGB24 pixel lies in memory as blue, green, red and an
    // unused byte, so libjpeg-turbo can read the rows without a conversion.
    info.in_color_space = JCS_EXT_BGRX;
    // The defaults depend on the input colour space, so that is set first. The quality comes
    // after, as the defaults would overwrite its tables.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, jpegQuality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // next_scanline is moved on by the write call, which ends the loop. Rows lie a stride
        // apart, which may exceed width times 4: with a stride of 4096, row 2 starts at byte 8192.
        JSAMPROW row = const_cast<unsigned char*>(pixels + size_t(info.next_scanline) * size_t(stride));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
}

void DocumentOpenClose_Baseline(benchmark::State& state) {
    OpenCloseScene& s = scene();
    vorn_test::TemporaryFolder out{"document-open-close-baseline"};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::ifstream in(s.documentPath, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        // The text is not used again, so this keeps the compiler from dropping the read.
        benchmark::DoNotOptimize(text.data());
        for (bool landscape : {true, false}) {
            CGSize size = YJIDocumentPreview::maximumPreviewSizeForLandscape(landscape);
            CGFloat scale = YJIDocumentPreview::previewImageScale();
            // Points times scale with the fraction cut off, so 100.3 points at scale 2 become 200
            // pixels.
            const int width = int(size.width * scale), height = int(size.height * scale);
            cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
            cairo_t* cairo = cairo_create(surface);
            drawPage(cairo, width, height);
            cairo_destroy(cairo);
            // Cairo asks for a flush before its pixels are read directly.
            cairo_surface_flush(surface);
            writeJPEG(out.path(landscape ? "landscape.jpg" : "portrait.jpg"), cairo_image_surface_get_data(surface), width, height,
                      cairo_image_surface_get_stride(surface));
            // The pixels belong to the surface, so it has to outlive the JPEG writing.
            cairo_surface_destroy(surface);
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

}  // namespace

int main(int argc, char** argv) {
    vorn_bench::keepFreedMemory();
    vorn_bench::initializeInterleaved(argc, argv);
    // Both sides get the same settings, and their times come from SetIterationTime.
    const auto timed = vorn_bench::manuallyTimed(10, 5);
    timed(benchmark::RegisterBenchmark("DocumentOpenClose/Vornix", DocumentOpenClose_Vornix));
    timed(benchmark::RegisterBenchmark("DocumentOpenClose/Baseline", DocumentOpenClose_Baseline));
    // The two benchmark names here must match the registered ones for the ratio to be formed.
    vorn_bench::RatioReporter reporter({
        {"an open-and-close cycle of a 1 MB text document, both previews written", "DocumentOpenClose/Vornix",
         "DocumentOpenClose/Baseline", "the file read, its two previews drawn with Cairo and written by libjpeg-turbo", 3.0},
    });
    return vorn_bench::runRegistered(reporter);
}
