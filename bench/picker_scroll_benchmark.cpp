// One frame of scrolling the document picker's grid of 2,000 documents in landscape: the grid
// moves 23 points, lays out (tiles leaving the screen are handed to the documents coming in, with
// their labels and previews) and the visible area is drawn through the layer tree into a bitmap
// of the grid's size. The baseline does the same frame's work by hand: it computes the visible
// cells by the grid's rules and paints into each the same preview picture over the same shadow
// (three quarters black, 1 point down, blurred by a Gaussian of 1.25 points) with Cairo; the
// shadow is blurred by hand once, as Cairo has no blur, and painted under every tile. The
// frame's time is also shown beside the 16 ms a frame has.
#include <benchmark/benchmark.h>

#include <cairo.h>

#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "bench/RatioReporter.h"
#include "bench/WindowBitmap.h"
#include "file-store/DocumentStore/TQSDocumentStoreFileItem.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/QuartzCore/CALayer.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKit/UIWindow.h"
#include "ui-library/iPad/YJIAppController.h"
#include "ui-library/iPad/YJIDocumentClass.h"
#include "ui-library/iPad/YJIDocumentPickerScrollView.h"
#include "ui-library/iPad/YJIDocumentPreview.h"
#include "ui-library/iPad/YJIMainViewController.h"

// Previews stand in as the kind's placeholder picture until a document has rendered its own.
class BenchDocumentClass : public YJIDocumentClass {
    VORN_DECLARE_CLASS(BenchDocumentClass)
public:
    Ref<NSString> placeholderPreviewImageNameForFileURL_landscape(NSURL*, bool) override {
        return NS("ItemEditorBackground.png");
    }
};

// What the grid and its tiles ask the single-document controller by name.
class BenchAppController : public YJIAppController {
    VORN_DECLARE_CLASS(BenchAppController)
public:
    id mainViewControllerByName() { return mainViewController; }
    id documentClassForURL(NSObject*) { return documentClass; }
    Ref<YJIMainViewController> mainViewController = make<YJIMainViewController>();
    Ref<BenchDocumentClass> documentClass = make<BenchDocumentClass>();
};

VORN_DEFINE_CLASS(BenchDocumentClass, YJIDocumentClass)
VORN_DEFINE_CLASS(BenchAppController, YJIAppController)
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool benchAnswersRegistered =
    registerMethod<&BenchAppController::mainViewControllerByName>(BenchAppController::classObject(), "mainViewController") &&
    registerMethod<&BenchAppController::documentClassForURL>(BenchAppController::classObject(), "documentClassForURL:");
VORN_LOAD_TIME_REGISTRATION_END

namespace {

constexpr int documentCount = 2000;
constexpr CGFloat step = 23;
constexpr CGFloat gridWidth = 1024, gridHeight = 704;
constexpr double frameBudgetMilliseconds = 16;

// The grid over a folder of 2,000 documents, in a window, as the picker shows it in landscape.
struct PickerScene {
    PickerScene() {
        NSBundle::setMainBundle(NSBundle::bundleWithPath(NS(VORNIX_SOURCE_DIR "/resources")));
        setenv("VORNIX_HOME", home.root().c_str(), 1);
        UIApplication::setSharedApplication(application.get());
        application->setDelegate(controller.get());
        controller->mainViewController->view()->setFrame(CGRectMake(0, 0, gridWidth, gridHeight + 44));
        window = make<UIWindow>(CGRectMake(0, 0, gridWidth, gridHeight + 44));
        grid = make<YJIDocumentPickerScrollView>(CGRectMake(0, 44, gridWidth, gridHeight));
        window->addSubview(grid.get());
        grid->setLandscape(true);
        Ref<NSMutableSet> items = NSMutableSet::set();
        for (int n = 0; n < documentCount; ++n) {
            std::string path = home.path("Document " + std::to_string(n) + ".txt");
            std::ofstream(path) << n;
            auto item = make<TQSDocumentStoreFileItem>();
            Ref<NSDate> date = NSDate::dateWithTimeIntervalSinceReferenceDate(700000000 - 60.0 * n);
            if (item->initWithDocumentStore_fileURL_date(nullptr, NSURL::fileURLWithPath(NSString::stringWithUTF8String(path)).get(),
                                                         date.get()))
                items->addObject(item.get());
        }
        grid->startAddingItems(items.get());
        grid->finishAddingItems(items.get());
        grid->setContentOffset(CGPointMake(-35, -35));
        grid->layoutIfNeeded();
        maximumOffset = grid->contentSize().height - gridHeight + 35;
        preview = YJIDocumentPreview::makePreviewForDocumentClass_fileURL_date_withLandscape(
            controller->documentClass.get(), NSURL::fileURLWithPath(NS("/none.txt")).get(), nullptr, true);
    }
    ~PickerScene() {
        grid->removeFromSuperview();
        application->setDelegate(nullptr);
        UIApplication::setSharedApplication(nullptr);
    }
    // The next frame's offset, back at the top after the bottom.
    CGFloat nextOffset(CGFloat offset) const { return offset + step > maximumOffset ? -35 : offset + step; }

    vorn_test::TemporaryFolder home{"picker-scroll-bench"};
    Ref<UIApplication> application = make<UIApplication>();
    Ref<BenchAppController> controller = make<BenchAppController>();
    Ref<UIWindow> window;
    Ref<YJIDocumentPickerScrollView> grid;
    Ref<YJIDocumentPreview> preview;
    CGFloat maximumOffset = 0;
};

PickerScene& scene() {
    static PickerScene* const shared = new PickerScene();
    return *shared;
}

// The previews' shadow for the baseline's tiles: the preview's rectangle in an alpha mask with
// room around it, blurred by a separable Gaussian of sigma 0.625 (the shadow radius's half).
struct TileShadow {
    static constexpr int room = 3;
    explicit TileShadow(CGSize size)
        : width(int(size.width) + 2 * room), height(int(size.height) + 2 * room),
          mask(cairo_image_surface_create(CAIRO_FORMAT_A8, width, height)) {
        const double sigma = 0.625;
        double total = 0;
        for (int tap = -2; tap <= 2; ++tap)
            total += weights[size_t(tap + 2)] = std::exp(-tap * tap / (2 * sigma * sigma));
        for (double& weight : weights)
            weight /= total;
        draw();
    }
    ~TileShadow() { cairo_surface_destroy(mask); }
    TileShadow(const TileShadow&) = delete;
    TileShadow& operator=(const TileShadow&) = delete;

private:
    void draw() {
        cairo_t* cr = cairo_create(mask);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_rgba(cr, 0, 0, 0, 0);
        cairo_paint(cr);
        cairo_rectangle(cr, room, room, width - 2 * room, height - 2 * room);
        cairo_set_source_rgba(cr, 0, 0, 0, 1);
        cairo_fill(cr);
        cairo_destroy(cr);
        cairo_surface_flush(mask);
        uint8_t* pixels = cairo_image_surface_get_data(mask);
        const int stride = cairo_image_surface_get_stride(mask);
        blur(pixels, width, height, 1, stride);
        blur(pixels, height, width, stride, 1);
        cairo_surface_mark_dirty(mask);
    }
    // Blurs each of `lines` lines of `count` values `step` apart, lines `advance` apart.
    void blur(uint8_t* pixels, int count, int lines, int step, int advance) {
        line.resize(size_t(count));
        for (int l = 0; l < lines; ++l) {
            uint8_t* start = pixels + l * advance;
            for (int i = 0; i < count; ++i)
                line[size_t(i)] = start[i * step];
            for (int i = 0; i < count; ++i) {
                double sum = 0;
                for (int tap = -2; tap <= 2; ++tap)
                    if (i + tap >= 0 && i + tap < count)
                        sum += weights[size_t(tap + 2)] * line[size_t(i + tap)];
                start[i * step] = uint8_t(std::lround(sum));
            }
        }
    }

public:
    int width, height;
    cairo_surface_t* mask;

private:
    std::array<double, 5> weights{};
    std::vector<uint8_t> line;
};

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void reportFrames(benchmark::State& state, double slowest) {
    state.counters["slowest frame ms"] = slowest;
    state.counters["frame budget ms"] = frameBudgetMilliseconds;
}

void PickerScrollFrame_Vornix(benchmark::State& state) {
    PickerScene& picker = scene();
    Ref<CGContext> bitmap = vorn_bench::windowBitmap(size_t(gridWidth), size_t(gridHeight));
    CGFloat offset = picker.grid->contentOffset().y;
    double slowest = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        offset = picker.nextOffset(offset);
        picker.grid->setContentOffset(CGPointMake(-35, offset));
        picker.grid->layoutIfNeeded();
        UIGraphicsPushContext(bitmap.get());
        picker.grid->layer()->renderInContext(bitmap.get());
        UIGraphicsPopContext();
        slowest = std::max(slowest, millisecondsSince(start));
    }
    reportFrames(state, slowest);
}

void PickerScrollFrame_Baseline(benchmark::State& state) {
    PickerScene& picker = scene();
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(gridWidth), int(gridHeight));
    cairo_surface_t* image = picker.preview->image()->surface();
    const double imageWidth = cairo_image_surface_get_width(image), imageHeight = cairo_image_surface_get_height(image);
    const CGSize previewSize = YJIDocumentPreview::maximumPreviewSizeForLandscape(true);
    TileShadow shadow(previewSize);
    // The grid's rules: 4 columns, 3.2 rows of the full-screen area.
    const double itemWidth = (gridWidth - 70 - 28 * 3) / 4;
    const double itemHeight = std::ceil((gridHeight - 35 - 27 * 3) / 3.2);
    CGFloat offset = -35;
    double slowest = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        offset = picker.nextOffset(offset);
        cairo_t* cr = cairo_create(target);
        cairo_set_source_rgb(cr, 0.25, 0.25, 0.25);
        cairo_paint(cr);
        cairo_translate(cr, 35, -offset);
        int firstRow = std::max(0, int(std::floor(offset / (itemHeight + 27))));
        for (int row = firstRow; (itemHeight + 27) * row < offset + gridHeight; ++row)
            for (int column = 0; column < 4; ++column) {
                int position = row * 4 + column;
                if (position >= documentCount)
                    break;
                double x = std::floor((itemWidth + 28) * column), y = std::floor((itemHeight + 27) * row);
                double left = std::floor(x + (itemWidth - previewSize.width) / 2);
                double top = std::floor(y + (itemHeight - previewSize.height) / 2);
                cairo_save(cr);
                cairo_translate(cr, left, top);
                cairo_set_source_rgba(cr, 0, 0, 0, 0.75);
                cairo_mask_surface(cr, shadow.mask, -TileShadow::room, 1 - TileShadow::room);
                cairo_scale(cr, previewSize.width / imageWidth, previewSize.height / imageHeight);
                cairo_set_source_surface(cr, image, 0, 0);
                cairo_paint(cr);
                cairo_restore(cr);
            }
        cairo_destroy(cr);
        cairo_surface_flush(target);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(target));
        slowest = std::max(slowest, millisecondsSince(start));
    }
    cairo_surface_destroy(target);
    reportFrames(state, slowest);
}

BENCHMARK(PickerScrollFrame_Vornix)->Name("PickerScrollFrame/Vornix")->Unit(benchmark::kMillisecond)->Iterations(400);
BENCHMARK(PickerScrollFrame_Baseline)->Name("PickerScrollFrame/Baseline")->Unit(benchmark::kMillisecond)->Iterations(400);

}  // namespace

int main(int argc, char** argv) {
    return vorn_bench::runWithRatios(argc, argv, {
        {"one frame of scrolling a grid of 2,000 documents", "PickerScrollFrame/Vornix", "PickerScrollFrame/Baseline",
         "the same cells computed and the same previews painted with Cairo directly", 2.0},
    });
}
