// Popovers and split views through the whole platform, frame by frame, beside the same frames
// from a layer tree built by hand.
//
// PopoverPresent: a popover of a 20-row table shown from a toolbar item and dismissed, both
// animated, every display frame of the fades laid out and rendered. The baseline adds the same
// frame, content and rows as plain layers to a plain tree, fades them in and out with layer
// animations and renders the same frames.
//
// SplitRotation: a split view whose detail holds 200 views turned to landscape and back, every
// frame of both turns rendered. The baseline moves the same layers to the same frames with
// implicit layer animations.
//
// The counter "max frame ms" is the slowest of our frames, in the thread's time.
#include <algorithm>
#include <string>
#include <vector>

#include "bench/PairedComparison.h"
#include "bench/RatioReporter.h"
#include "platform/CoreGraphics/CGBitmapContext.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/VirtualClock.h"
#include "platform/QuartzCore/QuartzCore.h"
#include "platform/UIKit/NSString+UIStringDrawing.h"
#include "platform/UIKit/UIKit.h"
#include "platform/UIKit/UIPopoverController.h"
#include "platform/UIKit/UISplitViewController.h"

namespace {

// Each benchmark builds a UIKit scene and a matching tree of bare layers, then sends both through
// renderFrames, which moves a virtual clock on by one display frame at a time. Animations
// therefore advance by the clock and not by real time, and both sides draw the same number of
// frames however slow they are. The Application object holds the clock, the shared application and
// the window for one benchmark. Both sides use that one clock and one bitmap, and comparePaired
// receives their times.
constexpr int Width = 768, Height = 1024;
constexpr NSTimeInterval FrameTime = 1.0 / 60;
constexpr int Rows = 20, DetailViews = 200;

Ref<CGContext> windowBitmap() {
    // A square of 1024 holds the window both upright (768 by 1024) and turned (1024 by 768), so
    // one bitmap lasts through a rotation.
    Ref<CGContext> context = CGBitmapContextCreate(nullptr, 1024, 1024, 8, 1024 * 4, CGColorSpaceCreateDeviceRGB().get(),
                                                   kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
    // Flips the axes so that y = 0 is the top edge, as layers expect.
    CGContextTranslateCTM(context.get(), 0, 1024);
    CGContextScaleCTM(context.get(), 1, -1);
    return context;
}

std::string rowText(int row) { return "Action item number " + std::to_string(row); }

// Frames of the display for the given time: time moves on, animations step, layout runs as the
// host would run it, and the tree is rendered. Answers the slowest frame.
template <class Layout>
double renderFrames(VirtualClock& clock, NSTimeInterval duration, CALayer* root, CGContextRef context, Layout&& layout) {
    double slowest = 0;
    // The clock moves before each frame is drawn, and the loop runs one frame beyond the duration,
    // so the last picture shows the animation finished. A duration of 0.11 gives 8 frames and
    // moves the clock by 0.133 seconds.
    for (NSTimeInterval t = 0; t <= duration + FrameTime; t += FrameTime) {
        slowest = std::max(slowest, vorn_bench::secondsOf([&] {
                               clock.advance(FrameTime);
                               // Layout comes first so that the flush commits its changes, and
                               // animations begun by them are already in place when the tick steps
                               // to the new time. The baselines pass an empty layout and share all
                               // the other steps.
                               layout();
                               CATransaction::flush();
                               CALayer::tickAnimations(clock.now());
                               CGContextClearRect(context, CGRectMake(0, 0, 1024, 1024));
                               // Draws the values in mid-animation. The layers' own values already
                               // hold the end state, so rendering those would show no movement.
                               root->renderPresentationInContext(context);
                               CGContextFlush(context);
                           }));
    }
    return slowest;
}

class RowsSource : public UITableViewDataSource {
public:
    NSInteger tableView_numberOfRowsInSection(UITableView*, NSInteger) override { return Rows; }
    Ref<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView* table, NSIndexPath* path) override {
        Ref<UITableViewCell> cell = table->dequeueReusableCellWithIdentifier(NS("Row"));
        if (!cell)
            cell = make<UITableViewCell>(UITableViewCellStyleDefault, NS("Row"));
        // Set on new and reused cells alike, because a reused one still carries the text of its
        // earlier row.
        cell->textLabel()->setText(NSString::stringWithUTF8String(rowText(row(path))).get());
        return cell;
    }
};

// A layer that draws one line of text once, as a cell's label does.
class TextLayerDelegate : public CALayerDelegate {
public:
    // The string is converted once here, so that drawing pays for the text alone.
    explicit TextLayerDelegate(std::string text) : _text(NSString::stringWithUTF8String(text)) {}
    void drawLayer_inContext(CALayer*, CGContextRef context) override {
        // UIKit's string drawing goes to the current context, so this one is made current for the
        // call. The pop must match the push, or later drawing would land in the wrong context.
        UIGraphicsPushContext(context);
        UIColor::blackColor()->set();
        drawAtPoint_withFont(_text.get(), CGPointMake(10, 11), UIFont::boldSystemFontOfSize(20).get());
        UIGraphicsPopContext();
    }

private:
    Ref<NSString> _text;
};

Ref<CALayer> plainLayer(CGRect frame, CGFloat white) {
    auto layer = make<CALayer>();
    layer->setFrame(frame);
    // Held in a local so that the colour object lives until the layer has taken its CGColor.
    Ref<UIColor> colour = UIColor::colorWithWhite_alpha(white, 1);
    layer->setBackgroundColor(colour->CGColor());
    return layer;
}

// Sets up the application and its key window for one benchmark. Members are made in the order
// declared, so the application and window exist when the constructor's body uses them. The
// destructor's body runs before the members go, so the shared pointer is cleared while the
// application is still alive. Declare it first in a benchmark, so that it outlasts the other
// locals.
struct Application {
    Application() {
        UIApplication::setSharedApplication(application.get());
        window->setBackgroundColor(UIColor::whiteColor().get());
        window->makeKeyAndVisible();
    }
    ~Application() { UIApplication::setSharedApplication(nullptr); }
    VirtualClock clock{1000};
    Ref<UIApplication> application = make<UIApplication>();
    Ref<UIWindow> window = make<UIWindow>(CGRectMake(0, 0, Width, Height));
};

void PopoverPresent(benchmark::State& state) {
    Application app;
    auto toolbar = make<UIToolbar>(CGRectMake(0, 0, Width, 44));
    auto item = UIBarButtonItem::itemWithTitle_style_target_action(NS("Show"), UIBarButtonItemStyleBordered, nullptr, "");
    toolbar->setItems(NSArray::arrayWithObjects({item}).get());
    app.window->addSubview(toolbar.get());
    RowsSource source;
    auto content = make<UIViewController>();
    // 20 rows of 44 points make 880, so the table shows every row without scrolling, and the
    // baseline has to draw all 20 as well.
    auto table = make<UITableView>(CGRectMake(0, 0, 320, Rows * 44), UITableViewStylePlain);
    table->setDataSource(&source);
    content->setView(table.get());
    content->setContentSizeForViewInPopover(CGSizeMake(320, Rows * 44));
    auto popover = make<UIPopoverController>(content.get());
    Ref<CGContext> context = windowBitmap();
    // Settles the toolbar and window before timing, so that their first layout is not charged to
    // the popover.
    app.window->layoutIfNeeded();

    // The same tree by hand: a toolbar, and the popover's frame, content and rows with their text.
    auto root = plainLayer(CGRectMake(0, 0, Width, Height), 1);
    root->addSublayer(plainLayer(CGRectMake(0, 0, Width, 44), 0.85).get());
    // The frame leaves a border of 8 points around the content: 320 + 16 wide and 880 + 16 high,
    // with the body placed at 8, 8.
    auto frame = plainLayer(CGRectMake(10, 50, 336, Rows * 44 + 16), 0.2);
    frame->setCornerRadius(8);
    auto body = plainLayer(CGRectMake(8, 8, 320, Rows * 44), 1);
    frame->addSublayer(body.get());
    // The layers are given plain pointers to these delegates, so the vector must keep them for as
    // long as the lines may draw. Holding them by unique_ptr keeps their addresses fixed while the
    // vector grows.
    std::vector<std::unique_ptr<TextLayerDelegate>> texts;
    for (int row = 0; row < Rows; ++row) {
        auto line = plainLayer(CGRectMake(0, row * 44, 320, 44), 1);
        texts.push_back(std::make_unique<TextLayerDelegate>(rowText(row)));
        line->delegate = texts.back().get();
        // A layer asks its delegate to draw only after being marked; without this the rows would
        // be blank.
        line->setNeedsDisplay();
        body->addSublayer(line.get());
    }
    auto fade = [&](float from, float to) {
        auto animation = CABasicAnimation::animationWithKeyPath(NS("opacity"));
        animation->fromValue = id(NSNumber::numberWithFloat(from).get());
        animation->toValue = id(NSNumber::numberWithFloat(to).get());
        animation->duration = UIPopoverController::FadeDuration;
        // Stops setOpacity from starting an implicit animation beside the explicit one added
        // below.
        CATransaction::setDisableActions(true);
        // The layer itself takes the end value, because the animation is removed when it finishes
        // and the opacity would otherwise jump back to where it began.
        frame->setOpacity(to);
        frame->addAnimation_forKey(animation.get(), NS("fade"));
    };

    double slowest = 0;
    auto ours = [&] {
        return vorn_bench::secondsOf([&] {
            popover->presentPopoverFromBarButtonItem_permittedArrowDirections_animated(item.get(), UIPopoverArrowDirectionAny,
                                                                                      true);
            auto layout = [&] { app.window->layoutIfNeeded(); };
            // Kept across both fades and across passes, so the counter reports the worst frame of
            // the whole run.
            slowest = std::max(slowest, renderFrames(app.clock, UIPopoverController::FadeDuration, app.window->layer(),
                                                     context.get(), layout));
            popover->dismissPopoverAnimated(true);
            slowest = std::max(slowest, renderFrames(app.clock, UIPopoverController::FadeDuration, app.window->layer(),
                                                     context.get(), layout));
        });
    };
    auto baseline = [&] {
        return vorn_bench::secondsOf([&] {
            // Adding and removing the frame is timed, just as presenting and dismissing is on the
            // other side. The removal at the end leaves the tree ready for the next pass.
            root->addSublayer(frame.get());
            fade(0, 1);
            renderFrames(app.clock, UIPopoverController::FadeDuration, root.get(), context.get(), [] {});
            fade(1, 0);
            renderFrames(app.clock, UIPopoverController::FadeDuration, root.get(), context.get(), [] {});
            frame->removeFromSuperlayer();
        });
    };
    vorn_bench::comparePaired(state, ours, baseline);
    state.counters["max frame ms"] = slowest * 1e3;
    // The data source is a local object, so the table lets go of its address before the function
    // returns.
    table->setDataSource(nullptr);
}

// The detail's views: a grid whose cells keep their share of the width.
CGRect detailCell(int i, CGFloat width) {
    const CGFloat cellWidth = width / 10;
    // Ten columns, with i / 10 as the whole-number row. At width 768 cell 37 is in column 7 of row
    // 3: x = 7 * 76.8 = 537.6, y = 60 + 3 * 40 = 180, and it is 72.8 wide after the gap of 4.
    return CGRectMake(i % 10 * cellWidth, 60 + i / 10 * 40, cellWidth - 4, 36);
}

// Despite its name it accepts every orientation, so neither pane of the split view refuses the
// turn to landscape.
class Portrait : public UIViewController {
public:
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation) override { return true; }
};

void SplitRotation(benchmark::State& state) {
    Application app;
    auto master = make<Portrait>();
    auto detail = make<Portrait>();
    UIView* detailView = detail->view();
    // The width must be set before the cells are added, since autoresizing scales them from the
    // width their parent had when they were placed.
    detailView->setFrame(CGRectMake(0, 0, Width, Height));
    for (int i = 0; i < DetailViews; ++i) {
        auto cell = make<UIView>(detailCell(i, Width));
        cell->setBackgroundColor(UIColor::colorWithWhite_alpha(0.7 + 0.001 * i, 1).get());
        // Margins and width all flex, so a change of width is shared among them. No vertical flag
        // is set, so the cells keep their top and height when the view turns.
        cell->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleWidth |
                                  UIViewAutoresizingFlexibleRightMargin);
        detailView->addSubview(cell.get());
    }
    auto split = make<UISplitViewController>();
    split->setViewControllers(NSArray::arrayWithObjects({master, detail}).get());
    app.window->setRootViewController(split.get());
    app.window->layoutIfNeeded();
    Ref<CGContext> context = windowBitmap();

    auto root = plainLayer(CGRectMake(0, 0, Width, Height), 1);
    // In portrait the master waits just beyond the left edge, its 320 points ending at x = 0; the
    // turn to landscape slides it in.
    auto masterLayer = plainLayer(CGRectMake(-320, 0, 320, Height), 0.9);
    auto detailLayer = plainLayer(CGRectMake(0, 0, Width, Height), 1);
    root->addSublayer(masterLayer.get());
    root->addSublayer(detailLayer.get());
    std::vector<Ref<CALayer>> cells;
    for (int i = 0; i < DetailViews; ++i) {
        cells.push_back(plainLayer(detailCell(i, Width), 0.7 + 0.001 * i));
        detailLayer->addSublayer(cells.back().get());
    }
    auto turn = [&](bool landscape) {
        CATransaction::begin();
        // Applies to this transaction alone. Actions stay enabled here, unlike in the popover's
        // fade, because the implicit animations of the frame changes are the movement being
        // measured.
        CATransaction::setAnimationDuration(UIViewController::RotationDuration);
        const CGFloat width = landscape ? 1024 : Width, height = landscape ? 768 : Height;
        root->setFrame(CGRectMake(0, 0, width, height));
        masterLayer->setFrame(CGRectMake(landscape ? 0 : -320, 0, 320, height));
        // The master's 320 points and a gap of 1 put the detail at 321 in landscape. That leaves
        // 1024 - 321 = 703 points, so each column narrows from 76.8 to 70.3.
        const CGFloat detailX = landscape ? 321 : 0;
        detailLayer->setFrame(CGRectMake(detailX, 0, width - detailX, height));
        for (int i = 0; i < DetailViews; ++i)
            cells[size_t(i)]->setFrame(detailCell(i, width - detailX));
        CATransaction::commit();
    };

    double slowest = 0;
    auto ours = [&] {
        return vorn_bench::secondsOf([&] {
            // Ending on portrait brings the window back to where the pass began, so every pass
            // measures the same two turns. The baseline's true, false does the same.
            for (UIInterfaceOrientation orientation : {UIInterfaceOrientationLandscapeLeft, UIInterfaceOrientationPortrait}) {
                app.application->rotateToInterfaceOrientation(orientation);
                slowest = std::max(slowest, renderFrames(app.clock, UIViewController::RotationDuration,
                                                         app.window->layer(), context.get(),
                                                         [&] { app.window->layoutIfNeeded(); }));
            }
        });
    };
    auto baseline = [&] {
        return vorn_bench::secondsOf([&] {
            for (bool landscape : {true, false}) {
                turn(landscape);
                renderFrames(app.clock, UIViewController::RotationDuration, root.get(), context.get(), [] {});
            }
        });
    };
    vorn_bench::comparePaired(state, ours, baseline);
    state.counters["max frame ms"] = slowest * 1e3;
    // Takes the split view off the window while the shared application is still in place; it is
    // cleared when app goes out of scope.
    app.window->setRootViewController(nullptr);
}

// No iteration count is fixed, so the library chooses one from the seconds reported to it.
BENCHMARK(PopoverPresent)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(SplitRotation)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    // The names in the second field must stay the same as the functions registered above.
    return vorn_bench::runWithRatios(argc, argv, {
        {"a 20-row popover shown from an item and dismissed, every frame", "PopoverPresent", "", "a layer tree by hand", 1.3},
        {"a split view with 200 detail views turned both ways, every frame", "SplitRotation", "", "a layer tree by hand", 1.3},
    });
}
