// The colour pickers against independent oracles: Python's colorsys for the track colours and
// lumas, PIL for the drawn tracks, plistlib for theme files and the user-defaults file; goldens
// of the pickers at both scales; and an RGB slider dragged by xdotool in the desktop window,
// which must leave the trace the headless host leaves for the same drag.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/Foundation/NSUserDefaults.h"
#include "platform/UIKit/UIScreen.h"
#include "platform/UIKitHost/ApplicationHostBridge.h"
#include "platform/UIKitHost/HeadlessHost.h"
#include "platform/UIKitHost/TestSupport/DesktopSession.h"
#include "ui-library/iPad/Inspectors/TestSupport/ColorFixture.h"
#include "ui-library/iPad/Inspectors/TestSupport/InspectorFixture.h"
#include "ui-library/iPad/Inspectors/TestSupport/InspectorNotices.h"
#include "ui-library/iPad/Inspectors/TestSupport/PythonCheck.h"
#include "styled-text/Text/YJIInspection.h"
#include "ui-library/iPad/Inspectors/YJIColorInspectorSlice.h"
#include "ui-library/iPad/Inspectors/YJIColorSwatchPicker.h"
#include "ui-library/iPad/Inspectors/YJIHSVColorPicker.h"
#include "ui-library/iPad/Inspectors/YJIPaletteTheme.h"
#include "ui-library/iPad/Inspectors/YJIRGBColorPicker.h"
#include "ui-toolkit/Extensions/YJIAnimationWrappers.h"

using namespace color_test;
using namespace inspector_test;

namespace {

std::pair<int, std::string> colorCheck(const std::string& arguments) {
    return runPythonCheck("color_checks.py", arguments);
}

std::string colorScratch(const std::string& name) {
    return scratchPath("color-checks", name);
}

}  // namespace

// Each sample is put into a fresh picker. What its sliders hold is written out as lines of inputs
// and results, and the script then works the results out again by its own means. Only RGB goes
// into the file, so the samples' alpha of 0.4 must leave no mark on the track colours.
TEST(YJIColorChecks_Integration, TrackColoursAndLumasAgreeWithColorsys) {
    vorn_test::YJIUseSourceTreeResources();
    const std::string path = colorScratch("tracks.txt");
    std::ofstream out(path);
    // The last sample has no saturation, so its hue track must come out as the same grey, 0.5 in
    // each channel, at every step.
    const float samples[][3] = {{0.1f, 0.8f, 0.6f}, {0.55f, 0.3f, 1}, {0.9f, 1, 0.25f}, {0, 0, 0.5f}};
    for (const auto& hsv : samples) {
        Ref<YJIHSVColorPicker> picker = make<YJIHSVColorPicker>();
        picker->setSelectionValue(
            selectionOf(HVColor::colorWithHue_saturation_brightness_alpha(hsv[0], hsv[1], hsv[2], 0.4f)));
        YJIColorComponentSlider* hue = sliderOf(picker, 0);
        // The hue runs from 0 to 0.95 in steps of 0.05, with the sample's saturation and
        // brightness held fixed. A hue of 1 is left out, being the same colour as 0.
        for (int i = 0; i < 20; ++i) {
            const CGFloat t = i / 20.0;
            const std::vector<CGFloat> rgb = hue->shadingFunction()->evaluate(t);
            out << "hsv " << t << ' ' << hsv[1] << ' ' << hsv[2] << ' ' << rgb[0] << ' ' << rgb[1] << ' ' << rgb[2] << '\n';
        }
        // Saturation and brightness tracks: their two stops, and the lumas at both ends.
        for (NSUInteger index : {1u, 2u}) {
            YJIColorComponentSlider* slider = sliderOf(picker, index);
            const auto& stops = slider->gradient()->stops();
            // The loop below indexes both stops, so a track with another number of them has to end
            // the test here.
            ASSERT_EQ(stops.size(), 2u);
            for (int end = 0; end < 2; ++end) {
                // The slider's own component goes to 0 and then 1 while the other one keeps the
                // sample's value. For the first sample the saturation track is checked at (0.1, 0,
                // 0.6) and (0.1, 1, 0.6), and the brightness track at (0.1, 0.8, 0) and (0.1, 0.8,
                // 1).
                const float s = index == 1 ? float(end) : hsv[1];
                const float v = index == 2 ? float(end) : hsv[2];
                const CGFloat* c = stops[size_t(end)].rgba;
                out << "hsv " << hsv[0] << ' ' << s << ' ' << v << ' ' << c[0] << ' ' << c[1] << ' ' << c[2] << '\n';
                // The luma is checked against the stop's own colour, so a left luma handed to the
                // right end would show up as a mismatch.
                out << "luma " << c[0] << ' ' << c[1] << ' ' << c[2] << ' '
                    << (end ? slider->rightLuma() : slider->leftLuma()) << '\n';
            }
        }
    }
    // Closing flushes the stream; the script would otherwise read a file cut short.
    out.close();
    const auto [status, output] = colorCheck("tracks " + path);
    EXPECT_EQ(status, 0) << output;
}

namespace {

// An RGB picker in the window at (0, 100), for pictures of its tracks.
class PickerPicture : public InspectorStage {
protected:
    explicit PickerPicture(CGFloat scale) : InspectorStage(scale) {
        picker->view()->setFrame(CGRectMake(0, 100, 320, picker->view()->frame().size.height));
        window->addSubview(picker->view());
        swatches->setShowsNavigationSwatch(true);
        swatches->setShowsNoneSwatch(true);
        swatches->setColors({rgbColor(1, 0, 0), rgbColor(0, 0.5, 1, 0.5), HVColor::colorWithWhite_alpha(0.3, 1)});
        swatches->setSwatchSelectionColor(rgbColor(1, 0, 0));
        window->addSubview(swatches);
    }

    // The red track at 40% of its way, at two thirds of it and near its right end: red runs
    // from the track's left end plus half its height to its right end less that.
    void expectTrackPixels(const std::string& name) {
        // With red at 0 the knob stands at the left end, away from the sampled points. Green and
        // blue stay fixed along the red track, at 255 * 0.4 = 102 and 255 * 0.8 = 204, which are
        // the last two numbers of each sample.
        picker->setSelectionValue(selectionOf(rgbColor(0, 0.4, 0.8)));
        render();
        const std::string path = colorScratch(name);
        Ref<NSError> error;
        ASSERT_TRUE(host.writeWindowPNG_error(NSString::stringWithUTF8String(path), &error));
        const CGFloat scale = UIScreen::mainScreen()->scale();
        YJIColorComponentSlider* red = sliderOf(picker, 0);
        const CGRect track = red->convertRect_toView(red->bounds(), window);
        // The same inset that the slider's drawRect gives the two ends of its shading. The two
        // have to change together.
        const CGFloat h = track.size.height / 2;
        std::string samples;
        for (double along : {0.4, 0.66, 0.8}) {
            const CGFloat x = CGRectGetMinX(track) + h + along * (track.size.width - 2 * h);
            const CGFloat y = CGRectGetMidY(track) + 6;
            // The expected value is taken at the centre of the pixel and not at x itself. At scale
            // 2 an x of 100.3 falls in pixel 200, whose centre is at 200.5 / 2 = 100.25.
            const double value = (std::floor(x * scale) + 0.5) / scale - (CGRectGetMinX(track) + h);
            // Red grows evenly from 0 to 255 between the two insets, so a pixel centre 40% of the
            // way along should have a red of 102.
            const int r = int(std::lround(255 * value / (track.size.width - 2 * h)));
            samples += " " + std::to_string(int(x * scale)) + "," + std::to_string(int(y * scale)) + "," +
                       std::to_string(r) + ",102,204";
        }
        const auto [status, output] = colorCheck("pixels " + path + samples);
        EXPECT_EQ(status, 0) << output;
    }

    // Both views are made by these initialisers before the constructor's body runs, which already
    // places them in the window.
    Ref<YJIRGBColorPicker> picker = make<YJIRGBColorPicker>();
    Ref<YJIColorSwatchPicker> swatches = make<YJIColorSwatchPicker>(CGRectMake(10, 400, 240, 46));
};

class PickerAtScale1_Integration : public PickerPicture {
protected:
    PickerAtScale1_Integration() : PickerPicture(1) {}
};
class PickerAtScale2_Integration : public PickerPicture {
protected:
    PickerAtScale2_Integration() : PickerPicture(2) {}
};

}  // namespace

TEST_F(PickerAtScale1_Integration, DrawnTracksAgreeWithPILAndTheGolden) {
    expectTrackPixels("rgb-picker.png");
    // The golden shows this translucent colour and not the one used for the pixels, so the order
    // of the two checks matters: expectTrackPixels leaves its own colour selected.
    picker->setSelectionValue(selectionOf(rgbColor(0.9, 0.3, 0.5, 0.5)));
    run("advance 1");
    expectGoldenIn("color-pickers", "/ui-library/goldens/");
}

TEST_F(PickerAtScale2_Integration, DrawnTracksAgreeWithPILAndTheGolden) {
    expectTrackPixels("rgb-picker@2x.png");
    picker->setSelectionValue(selectionOf(rgbColor(0.9, 0.3, 0.5, 0.5)));
    run("advance 1");
    expectGoldenIn("color-pickers@2x", "/ui-library/goldens/");
}

TEST(YJIColorChecks_Integration, ThemeFilesWrittenByPlistlib) {
    vorn_test::YJIUseSourceTreeResources();
    const std::string folder = colorScratch("themes");
    // Files left by an earlier run would otherwise be read along with the ones the script is about
    // to write.
    std::filesystem::remove_all(folder);
    const auto [status, output] = colorCheck("themes " + folder);
    ASSERT_EQ(status, 0) << output;
    // An empty folder, made here because it stands for a bundle without any theme file.
    std::filesystem::create_directories(folder + "/missing");
    NSBundle* sourceTree = NSBundle::mainBundle();
    // Loads the default themes with one of the folders posing as the main bundle, and hands back
    // what was written to stderr meanwhile. The source tree's bundle is put back before returning,
    // so the checks between the calls and later tests find their resources.
    const auto themesIn = [&](const char* name, std::string* log) {
        NSBundle::setMainBundle(NSBundle::bundleWithPath(NSString::stringWithUTF8String(folder + "/" + name)));
        testing::internal::CaptureStderr();
        Ref<NSArray> themes = YJIPaletteTheme::defaultThemes();
        *log = testing::internal::GetCapturedStderr();
        NSBundle::setMainBundle(sourceTree);
        return themes;
    };
    std::string log;
    Ref<NSArray> good = themesIn("good", &log);
    // A null array means that no themes could be loaded, which is a different outcome from an
    // array with fewer themes in it.
    ASSERT_TRUE(good);
    ASSERT_EQ(good->count(), 2u);
    auto* warm = cast<YJIPaletteTheme>(good->objectAtIndex(0));
    EXPECT_EQ(stringOf(warm->displayName()), "Warm Colours");
    EXPECT_EQ(describe(warm->colors()[2]), "1 1 0 0.5");
    EXPECT_EQ(stringOf(cast<YJIPaletteTheme>(good->objectAtIndex(1))->displayName()), "Cool");
    EXPECT_EQ(log, "");

    // One bad entry must not cost the whole file: the valid theme is kept, and each of the five
    // others is reported once.
    Ref<NSArray> elements = themesIn("elements", &log);
    ASSERT_TRUE(elements);
    ASSERT_EQ(elements->count(), 1u);
    EXPECT_EQ(stringOf(cast<YJIPaletteTheme>(elements->objectAtIndex(0))->identifier()), "Warm");
    size_t rejected = 0;
    // Counts the message by searching again from one character past the last match, until nothing
    // more is found.
    for (size_t at = log.find("cannot create theme from dict"); at != std::string::npos;
         at = log.find("cannot create theme from dict", at + 1))
        ++rejected;
    EXPECT_EQ(rejected, 5u) << log;

    // Both remaining cases give null, but only a file that is there and cannot be read is worth a
    // message. A bundle without one stays silent.
    EXPECT_FALSE(themesIn("unparsable", &log));
    EXPECT_NE(log.find("Unable to parse theme file"), std::string::npos) << log;
    EXPECT_FALSE(themesIn("missing", &log));
    EXPECT_EQ(log, "");
}

namespace {

constexpr NSString* RecentColorsKey = NS("ColorChecksRecentColors");

// A minimal inspected object: the slice reads its colour from here and writes changes back, so the
// field shows what the slice really applied. The preference key keeps the recent colours of these
// tests apart from other entries in the defaults.
class PaintedObject : public NSObject, public YJIColorInspection {
public:
    explicit PaintedObject(HVColor* color) : color(color) {}
    Ref<HVColor> color;
    Ref<HVColor> colorForInspectorSlice(YJIInspectorSlice*) override { return color; }
    void setColor_fromInspectorSlice(HVColor* value, YJIInspectorSlice*) override { color = value; }
    Ref<NSString> preferenceKeyForInspectorSlice(YJIInspectorSlice*) override { return RecentColorsKey; }
};

class TracingInspector : public YJIInspector {
public:
    using YJIInspector::YJIInspector;
    // Has to be set before the first change group opens, since both overrides write through it.
    // SliderStage points it at the list of notices, so that brackets and notices end up in one
    // sequence and their order can be compared.
    std::vector<std::string>* trace = nullptr;
    void beginChangeGroup() override { trace->push_back("("); }
    void endChangeGroup() override { trace->push_back(")"); }
};

// A colour slice over two painted objects in an inspector that is not shown, and an RGB picker
// in the window reporting to the slice, as the colour pane would pass its changes on.
struct SliderStage {
    // The order of these members counts: the inspector is built from the pane, and the notices
    // from the inspector.
    Ref<YJIStackedSlicesInspectorPane> pane = make<YJIStackedSlicesInspectorPane>();
    Ref<TracingInspector> inspector = make<TracingInspector>(pane.get(), 500);
    InspectorNotices notices{inspector};
    Ref<YJIColorInspectorSlice> slice = YJIInspectorSlice::slice<YJIColorInspectorSlice>();
    Ref<PaintedObject> first = make<PaintedObject>(rgbColor(0.2, 0.4, 0.6));
    Ref<PaintedObject> second = make<PaintedObject>(rgbColor(1, 1, 1));
    Ref<YJIRGBColorPicker> picker = make<YJIRGBColorPicker>();

    explicit SliderStage(UIWindow* window) {
        // Comes first, before anything below can open a change group.
        inspector->trace = &notices.notices;
        pane->setAvailableSlices(NSArray::arrayWithObjects({slice}));
        slice->view();
        YJIWithoutAnimating([&] {
            pane->setInspectedObjects(NSArray::arrayWithObjects({first, second}));
            inspector->updateInterfaceFromInspectedObjects(YJIInspectorUpdateReasonDefault);
        });
        picker->setTarget(slice);
        // Taken after the update above, when the slice has gathered its selection from the two
        // objects. The picker would otherwise start from a selection without their colours.
        picker->setSelectionValue(slice->selectionValue());
        picker->view()->setFrame(CGRectMake(100, 300, 320, picker->view()->frame().size.height));
        window->addSubview(picker->view());
    }
    // A point on the green track at the value, in the window.
    CGPoint greenAt(float value) const {
        YJIColorComponentSlider* green = sliderOf(picker, 1);
        // The reverse of the slider's valueForTouchX for a knob 34 wide: half a knob is left free
        // at each end. On a track 234 wide the value 0.5 gives 17 + 0.5 * 200 = 117, and a touch
        // there gives back (117 - 17) / 200 = 0.5.
        const CGFloat x = 17 + value * (green->bounds().size.width - 34);
        // Converting to a null view gives window coordinates, which the touch scripts use.
        return green->convertPoint_toView(CGPointMake(x, 18), nullptr);
    }
    // The final colours go in last, after the notices, so the last notice is the entry before the
    // end. The test on the desktop relies on that.
    std::vector<std::string> trace() const {
        std::vector<std::string> all = notices.notices;
        all.push_back(describe(first->color) + " / " + describe(second->color));
        return all;
    }
};

}  // namespace

namespace {

// The shared application with a key window filling the screen, for a host to drive.
struct ScreenApplication {
    // The bridge takes the application's pointer, so the application has to be declared before it.
    Ref<UIApplication> application = make<UIApplication>();
    ApplicationHostBridge bridge{application.get()};
    Ref<UIWindow> window;
    ScreenApplication() {
        // The application is installed as the shared one before the window is made and becomes
        // key.
        UIApplication::setSharedApplication(application.get());
        window = make<UIWindow>(UIScreen::mainScreen()->bounds());
        window->makeKeyAndVisible();
    }
    // Clears the shared application while the object still lives, as a destructor's body runs
    // before its members go. Two of these must not overlap, or the first to go would clear the
    // other's.
    ~ScreenApplication() { UIApplication::setSharedApplication(nullptr); }
};

}  // namespace

TEST(YJIColorChecks_Integration, RecentColoursInTheDefaultsFileAreThePercentGForms) {
    vorn_test::YJIUseSourceTreeResources();
    // Recent colours kept from an earlier run would spoil the count of two below.
    NSUserDefaults::standardUserDefaults()->removeObjectForKey(RecentColorsKey);
    {
        ScreenApplication screen;
        SliderStage stage(screen.window);
        YJIColorSwatchPicker* row = stage.slice->swatchPicker();
        for (const auto& color : {rgbColor(0.125, 0.5, 1), rgbColor(0.1, 0.2, 0.3, 0.75)}) {
            stage.slice->showDetails(nullptr);
            // Stands in for a tap on a swatch in the details, which is how a colour comes to be
            // among the recent ones.
            stage.slice->changeColor(make<YJIColorSwatch>(color.get()));
        }
        EXPECT_EQ(row->colors().size(), 2u);
    }
    // Writes the defaults out to their file, which the script reads from outside this process.
    NSUserDefaults::standardUserDefaults()->synchronize();
    const char* home = std::getenv("VORNIX_HOME");
    ASSERT_TRUE(home);
    // The colours are expected newest first, so the one applied second leads. The opaque one is
    // expected with its alpha of 1 written out.
    const auto [status, output] = colorCheck(std::string("defaults ") + home + " ColorChecksRecentColors 0.1,0.2,0.3,0.75 "
                                        "0.125,0.5,1,1");
    EXPECT_EQ(status, 0) << output;
    NSUserDefaults::standardUserDefaults()->removeObjectForKey(RecentColorsKey);
}


TEST(YJIColorChecks_Integration, AnRGBSliderDraggedOnTheDesktopLeavesTheHeadlessTrace) {
    vorn_test::YJIUseSourceTreeResources();
    const float path[] = {0.1f, 0.3f, 0.6f, 0.9f};
    std::vector<std::string> headless;
    std::vector<CGPoint> points;
    {
        ScreenApplication screen;
        SliderStage stage(screen.window);
        HeadlessHost host(&screen.bridge, 1000);
        host.advance(0.5);
        std::string script;
        for (size_t i = 0; i < std::size(path); ++i) {
            const CGPoint at = stage.greenAt(path[i]);
            // Kept for the desktop run, which cuts the coordinates to whole numbers in the same
            // way as the script below.
            points.push_back(at);
            char line[120];
            std::snprintf(line, sizeof line, "touch 1 %s %d %d\nadvance 0.1\n", i == 0 ? "began" : "moved", int(at.x),
                          int(at.y));
            script += line;
        }
        char end[80];
        // The touch ends where it last moved to, so lifting it brings no further change of value.
        std::snprintf(end, sizeof end, "touch 1 ended %d %d\nadvance 0.5\n", int(points.back().x), int(points.back().y));
        script += end;
        ASSERT_TRUE(host.runScript_baseFolder_error(NSString::stringWithUTF8String(script).get(), nullptr, nullptr));
        headless = stage.trace();
        // The objects end with the colour of the knob's last position.
        const float green = sliderOf(stage.picker, 1)->value();
        // Cutting the point to whole numbers loses less than one point of the track, hence the
        // tolerance. On a travel of 200 points that is less than 0.005.
        EXPECT_NEAR(green, 0.9, 0.01);
        // An exact comparison is right here, since the objects should hold the very number the
        // slider has.
        EXPECT_EQ(stage.first->color->greenComponent(), green);
        EXPECT_EQ(stage.second->color->greenComponent(), green);
    }
    // Guards the index size() - 2 below, and makes sure that something was recorded between the
    // first and last notices.
    ASSERT_GE(headless.size(), 4u);
    EXPECT_EQ(headless.front(), "will");
    EXPECT_EQ(headless[headless.size() - 2], "did");

    vorn_test::DesktopSession session("color-slider-desktop");
    ASSERT_TRUE(session.started()) << session.problem();
    ScreenApplication screen;
    SliderStage stage(screen.window);
    session.playShell(
        &screen.bridge,
        [&](const std::string& id) {
            const CGSize size = UIScreen::mainScreen()->bounds().size;
            // The eval turns xdotool's report into the shell variables WIDTH and HEIGHT, the real
            // size of the window. With && between the parts, a failed step keeps the drag from
            // starting.
            std::string script = "xdotool windowfocus --sync " + id + " && eval $(xdotool getwindowgeometry --shell " +
                                 id + ") && xdotool";
            for (size_t i = 0; i < points.size(); ++i) {
                char words[200];
                // Scales a point on the screen to the window's pixels: x = 200 on a screen 1024
                // wide becomes 400 in a window 2048 wide. Multiplying before dividing matters, as
                // the shell's arithmetic drops fractions. The button goes down only after the
                // first move, so the press lands on the track.
                std::snprintf(words, sizeof words, " mousemove --window %s $((%d * WIDTH / %d)) $((%d * HEIGHT / %d))%s",
                              id.c_str(), int(points[i].x), int(size.width), int(points[i].y), int(size.height),
                              i == 0 ? " sleep 0.3 mousedown 1 sleep 0.2" : " sleep 0.2");
                script += words;
            }
            // The button is released without another move, like the end of the headless touch.
            return script + " mouseup 1 sleep 0.5";
        },
        [] {});
    // Compares the notices, the change groups and both final colours in one go.
    EXPECT_EQ(stage.trace(), headless);
}
