// One frame of a screen of standard controls (labels that shrink to fit, buttons over stretched
// backgrounds, switches, segmented controls, and a toolbar of items) laid out and rendered
// through the views and the layer tree, beside the same shapes, images and text drawn with Cairo
// and Pango directly, both in the same iterations. Every frame redraws every control, as the
// first frame of a screen does; text keeps its layout between frames on our side, as labels do.
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <string>
#include <vector>

#include "bench/PairedComparison.h"
#include "platform/CoreGraphics/CGBitmapContext.h"
#include "platform/TextEngine/FontConfiguration.h"
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UISegmentedControl.h"
#include "platform/UIKit/UISwitch.h"
#include "platform/UIKit/UIToolbar.h"

namespace {

// Columns equals Kinds, so control i sits in the column of its kind: labels in the first, buttons
// in the second, switches in the third, segmented controls in the last.
constexpr int Columns = 4;
constexpr double CellWidth = 192, CellHeight = 40, ToolbarHeight = 44;
// The kind of control i is i % Kinds. The constructor, layoutSubviews, labelSizes and
// Baseline::frame each work this out for themselves, so a new or moved kind has to change in all
// four.
constexpr int Kinds = 4;  // label, button, switch, segmented control

// Rounds up, so that a part-filled last row still gets its height: 5 controls give (5 + 3) / 4 = 2
// rows.
int rows(int controls) { return (controls + Columns - 1) / Columns; }
int width() { return Columns * int(CellWidth); }
int height(int controls) { return int(ToolbarHeight) + rows(controls) * int(CellHeight); }

// The integer division picks the row before the height is multiplied in. Control 5 is in column 1
// of row 1: x = 192 + 4 = 196, y = 44 + 40 + 4 = 88, and the margin of 4 on every side leaves 184
// by 32.
CGRect cellFrame(int i) {
    return CGRectMake(i % Columns * CellWidth + 4, ToolbarHeight + i / Columns * CellHeight + 4, CellWidth - 8,
                      CellHeight - 8);
}

// The number at the end makes every text different, so no two labels share a layout by having
// equal strings. Control 12 gives "café the pending and café #12".
std::string labelText(int i) {
    const char* const words[] = {"Review", "pending", "projects", "call", "café", "booking", "file", "expenses"};
    return std::string(words[i % 8]) + " the " + words[(i / 8) % 8] + " and " + words[(i / 3) % 8] + " #" +
           std::to_string(i);
}

// A small framed picture, stretched between caps of 6 points.
Ref<UIImage> frameImage() {
    // Scale 1 makes a point one pixel, as in the 16-pixel surface that Baseline draws for itself.
    // The two pictures must keep the same size, colours and border.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(16, 16), false, 1);
    CGContextRef c = UIGraphicsGetCurrentContext();
    CGContextSetRGBFillColor(c, 0.3, 0.4, 0.6, 1);
    CGContextFillRect(c, CGRectMake(0, 0, 16, 16));
    CGContextSetRGBFillColor(c, 0.9, 0.93, 1, 1);
    CGContextFillRect(c, CGRectMake(2, 2, 12, 12));
    // The image has to be taken while its context is still current, before the call that ends it.
    Ref<UIImage> image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    // Caps of 6 leave 16 - 12 = 4 points in the middle to stretch. The border is 2 points wide and
    // lies wholly inside the caps, so it keeps its width at the corners.
    return image->resizableImageWithCapInsets(UIEdgeInsetsMake(6, 6, 6, 6));
}

// Our side of the comparison. The constructor builds the controls once; each frame then calls
// invalidate, layoutIfNeeded and a render of the layer, so building views is not part of the time.
class ControlsScreen : public UIView {
public:
    explicit ControlsScreen(int controls) : UIView(CGRectMake(0, 0, width(), height(controls))) {
        setBackgroundColor(UIColor::whiteColor().get());
        // One image serves all the buttons, as one surface does in Baseline.
        Ref<UIImage> background = frameImage();
        for (int i = 0; i < controls; ++i) {
            Ref<UIView> view;
            switch (i % Kinds) {
            case 0: {
                auto label = make<UILabel>();
                label->setText(NSString::stringWithUTF8String(labelText(i)).get());
                // The size a label ends up with depends on its text and the cell's width, which is
                // why labelSizes asks the labels for it instead of the baseline assuming one.
                label->setAdjustsFontSizeToFitWidth(true);
                label->setMinimumFontSize(8);
                view = label.get();
                break;
            }
            case 1: {
                auto button = UIButton::buttonWithType(UIButtonTypeCustom);
                button->setBackgroundImage_forState(background.get(), UIControlStateNormal);
                button->setTitle_forState(NS("Send"), UIControlStateNormal);
                button->setTitleColor_forState(UIColor::blackColor().get(), UIControlStateNormal);
                view = button.get();
                break;
            }
            case 2: {
                auto toggle = make<UISwitch>();
                view = toggle.get();
                break;
            }
            default: {
                auto segments = UISegmentedControl::segmentedControlWithItems(
                    NSArray::arrayWithObjects({NS("Day"), NS("Week"), NS("Month")}).get());
                view = segments.get();
                break;
            }
            }
            addSubview(view.get());
            // The position in this vector is the control's number i, which layoutSubviews hands to
            // cellFrame and labelSizes steps through.
            _controls.push_back(view);
        }
        auto item = [](UIBarButtonSystemItem system) {
            return UIBarButtonItem::itemWithBarButtonSystemItem_target_action(system, nullptr, "");
        };
        // The flexible space takes the spare width, so Edit stays at the left while Add and Done
        // go to the right; Baseline::frame places its three buttons by hand to match.
        _toolbar->setItems(NSArray::arrayWithObjects({item(UIBarButtonSystemItemEdit),
                                                      item(UIBarButtonSystemItemFlexibleSpace),
                                                      item(UIBarButtonSystemItemAdd), item(UIBarButtonSystemItemDone)})
                               .get());
        // The toolbar stays out of _controls, since it has no cell, and is laid out and
        // invalidated separately.
        addSubview(_toolbar.get());
    }
    void layoutSubviews() override {
        _toolbar->setFrame(CGRectMake(0, 0, width(), ToolbarHeight));
        for (size_t i = 0; i < _controls.size(); ++i) {
            const CGRect cell = cellFrame(int(i));
            // A switch keeps its own size.
            _controls[i]->setFrame(i % Kinds == 2 ? CGRectMake(cell.origin.x, cell.origin.y, 0, 0) : cell);
        }
    }
    // What the first frame of a screen does: lay out and draw everything.
    void invalidate() {
        // Without this the layoutIfNeeded that follows would find nothing to do after the first
        // frame.
        setNeedsLayout();
        _toolbar->setNeedsDisplay();
        for (auto& control : _controls)
            control->setNeedsDisplay();
        // The views of the items are marked one by one, beside the toolbar itself, so that their
        // content is drawn again too.
        for (auto& view : _toolbar->itemViews())
            view->setNeedsDisplay();
    }
    // One size per label, in the order of Baseline's texts. Stepping by Kinds visits 0, 4, 8 and
    // so on, which are all labels, and that is what makes the static_cast valid. All cells are
    // equally wide, so the first one's width serves for each.
    std::vector<CGFloat> labelSizes() {
        std::vector<CGFloat> sizes;
        for (size_t i = 0; i < _controls.size(); i += Kinds)
            sizes.push_back(static_cast<UILabel*>(_controls[i].get())->fittedFontSize(cellFrame(0).size.width));
        return sizes;
    }

private:
    std::vector<Ref<UIView>> _controls;
    Ref<UIToolbar> _toolbar = make<UIToolbar>();
};

Ref<CGContext> bitmap(int controls) {
    Ref<CGContext> context =
        CGBitmapContextCreate(nullptr, size_t(width()), size_t(height(controls)), 8, size_t(width()) * 4,
                              CGColorSpaceCreateDeviceRGB().get(), kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
    // Moves the origin to the top left with y downwards, as UIKit and Cairo have it: a point at y
    // lands at height - y in the bitmap's own coordinates. The translation must come before the
    // flip, or it would move the wrong way.
    CGContextTranslateCTM(context.get(), 0, height(controls));
    CGContextScaleCTM(context.get(), 1, -1);
    return context;
}

// Leaves the path for the caller to fill or stroke. The new sub-path keeps Cairo from joining the
// first arc to a current point left by earlier text; the arcs run clockwise from the top right,
// and Cairo adds the straight sides between them.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 1.5 * M_PI);
    cairo_close_path(cr);
}

// The nine parts of the 16-point image with 6-point caps, each drawn from its own pixels.
void drawStretched(cairo_t* cr, cairo_surface_t* image, CGRect r) {
    // Edges of the three parts along either axis, in the image and in the target. In a button's
    // cell of 184 by 32 the caps stay 6 and the middle becomes 172 by 20.
    const double src[] = {0, 6, 10, 16};
    const double dstX[] = {r.origin.x, r.origin.x + 6, CGRectGetMaxX(r) - 6, CGRectGetMaxX(r)};
    const double dstY[] = {r.origin.y, r.origin.y + 6, CGRectGetMaxY(r) - 6, CGRectGetMaxY(r)};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            // The save and restore around each part undo its clip and its scale; a clip can
            // otherwise only shrink, and the next part would be cut away.
            cairo_save(cr);
            cairo_rectangle(cr, dstX[column], dstY[row], dstX[column + 1] - dstX[column], dstY[row + 1] - dstY[row]);
            cairo_clip(cr);
            cairo_translate(cr, dstX[column], dstY[row]);
            // Caps come out at scale 1. The middle of a cell is stretched 172 / 4 = 43 times
            // across and 20 / 4 = 5 times down.
            cairo_scale(cr, (dstX[column + 1] - dstX[column]) / (src[column + 1] - src[column]),
                        (dstY[row + 1] - dstY[row]) / (src[row + 1] - src[row]));
            // Shifts the image so that the part's first pixel falls on the translated origin; the
            // middle column moves by -6.
            cairo_set_source_surface(cr, image, -src[column], -src[row]);
            // Repeats the edge pixels, so that filtering at the image's border does not mix in
            // transparency. It applies to the pattern just set as source, so it must follow that
            // call.
            cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
            cairo_paint(cr);
            cairo_restore(cr);
        }
}

// Holds the surface, layout and font from frame to frame, so that only drawing is timed. It owns
// them as raw pointers and must not be copied, as two destructors would release the same objects.
struct Baseline {
    explicit Baseline(int controls, std::vector<CGFloat> labelSizes)
        : controls(controls), sizes(std::move(labelSizes)) {
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width(), height(controls));
        cr = cairo_create(surface);
        pango = vorn_text::newContext();
        layout = pango_layout_new(pango);
        font = pango_font_description_from_string("Helvetica");
        image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 16, 16);
        cairo_t* c = cairo_create(image);
        cairo_set_source_rgb(c, 0.3, 0.4, 0.6);
        cairo_paint(c);
        cairo_set_source_rgb(c, 0.9, 0.93, 1);
        cairo_rectangle(c, 2, 2, 12, 12);
        cairo_fill(c);
        cairo_destroy(c);
        // Only labels have an entry, so control i finds its text and its size at i / Kinds:
        // control 8 uses entry 2.
        for (int i = 0; i < controls; i += Kinds)
            texts.push_back(labelText(i));
    }
    ~Baseline() {
        cairo_surface_destroy(image);
        pango_font_description_free(font);
        g_object_unref(layout);
        g_object_unref(pango);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    // Draws with the layout's top left corner at x, y. The font description and layout are shared
    // by all calls, so weight and size are set anew each time. An absolute size is in device units
    // times PANGO_SCALE: 12 becomes 12 * 1024 = 12288.
    void text(const char* utf8, double size, bool bold, double x, double y) {
        pango_font_description_set_weight(font, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
        pango_layout_set_font_description(layout, font);
        pango_layout_set_text(layout, utf8, -1);
        cairo_move_to(cr, x, y);
        pango_cairo_show_layout(cr, layout);
    }
    void frame() {
        // Opaque white over the whole surface wipes the last frame, as the clear and the white
        // background do on our side.
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_pattern_t* bar = cairo_pattern_create_linear(0, 0, 0, ToolbarHeight);
        cairo_pattern_add_color_stop_rgb(bar, 0, 0.92, 0.93, 0.95);
        cairo_pattern_add_color_stop_rgb(bar, 1, 0.76, 0.78, 0.82);
        cairo_set_source(cr, bar);
        cairo_rectangle(cr, 0, 0, width(), ToolbarHeight);
        cairo_fill(cr);
        // The context keeps its own reference to the source pattern, so ours can be dropped here.
        cairo_pattern_destroy(bar);
        // Left edges of the three toolbar buttons; the last ends at 716 + 40 = 756, as far from
        // the right edge as the first is from the left.
        for (double x : {12.0, 660.0, 716.0}) {
            roundedRect(cr, x + 0.5, 7.5, 40, 29, 5);
            cairo_set_source_rgb(cr, 0.98, 0.98, 0.98);
            // Preserving the path lets the stroke below outline the same shape without building it
            // again.
            cairo_fill_preserve(cr);
            cairo_set_source_rgb(cr, 0.62, 0.64, 0.68);
            cairo_stroke(cr);
            cairo_set_source_rgb(cr, 0.1, 0.1, 0.12);
            text("Edit", 12, true, x + 8, 14);
        }
        for (int i = 0; i < controls; ++i) {
            const CGRect r = cellFrame(i);
            switch (i % Kinds) {
            case 0:
                cairo_set_source_rgb(cr, 0, 0, 0);
                text(texts[size_t(i / Kinds)].c_str(), sizes[size_t(i / Kinds)], false, r.origin.x, r.origin.y + 6);
                break;
            case 1:
                drawStretched(cr, image, r);
                cairo_set_source_rgb(cr, 0, 0, 0);
                text("Send", 18, false, r.origin.x + 70, r.origin.y + 5);
                break;
            case 2:
                // A radius of half the height, 27 / 2 = 13.5, turns both ends into half circles;
                // the knob is centred on the left one.
                roundedRect(cr, r.origin.x, r.origin.y, 79, 27, 13.5);
                cairo_set_source_rgb(cr, 0.84, 0.85, 0.87);
                cairo_fill(cr);
                cairo_arc(cr, r.origin.x + 13.5, r.origin.y + 13.5, 13, 0, 2 * M_PI);
                cairo_set_source_rgb(cr, 1, 1, 1);
                cairo_fill_preserve(cr);
                cairo_set_source_rgb(cr, 0.62, 0.64, 0.68);
                cairo_stroke(cr);
                break;
            default:
                roundedRect(cr, r.origin.x + 0.5, r.origin.y + 0.5, r.size.width - 1, r.size.height - 1, 6);
                cairo_set_source_rgb(cr, 0.98, 0.98, 0.98);
                cairo_fill_preserve(cr);
                cairo_set_source_rgb(cr, 0.62, 0.64, 0.68);
                cairo_stroke(cr);
                for (int s = 0; s < 3; ++s) {
                    const char* const titles[] = {"Day", "Week", "Month"};
                    cairo_set_source_rgb(cr, 0.1, 0.1, 0.12);
                    // Each title starts 16 points into its third of the cell: the second at 184 /
                    // 3 + 16, about 77.
                    text(titles[s], 13, true, r.origin.x + s * r.size.width / 3 + 16, r.origin.y + 8);
                }
                break;
            }
        }
        // Finishes any pending drawing inside the timed part, as CGContextFlush does for ours.
        cairo_surface_flush(surface);
    }

    int controls;
    std::vector<CGFloat> sizes;
    std::vector<std::string> texts;
    cairo_surface_t* surface;
    cairo_t* cr;
    PangoContext* pango;
    PangoLayout* layout;
    PangoFontDescription* font;
    cairo_surface_t* image;
};

void ControlsFrame(benchmark::State& state) {
    const int controls = int(state.range(0));
    auto screen = make<ControlsScreen>(controls);
    screen->layoutIfNeeded();
    // The baseline takes its font sizes from the screen's own labels, so both sides draw the text
    // equally large.
    Baseline baseline(controls, screen->labelSizes());
    Ref<CGContext> context = bitmap(controls);
    const CGRect all = CGRectMake(0, 0, width(), height(controls));
    std::vector<double> frames;
    vorn_bench::compareInterleaved(
        state,
        [&] {
            const double seconds = vorn_bench::wallSecondsOf([&] {
                screen->invalidate();
                screen->layoutIfNeeded();
                // The bitmap is reused, so the last frame is cleared first, and the clearing
                // counts in the time as the baseline's white fill does.
                CGContextClearRect(context.get(), all);
                screen->layer()->renderInContext(context.get());
                CGContextFlush(context.get());
            });
            // Kept outside the timed block, so that a growing vector adds nothing to the frame.
            frames.push_back(seconds);
        },
        [&] { baseline.frame(); });
    // The median keeps a few slow frames from moving the figure; seconds become milliseconds.
    state.counters["frame ms"] = vorn_bench::medianOf(frames) * 1e3;
}

BENCHMARK(ControlsFrame)->Arg(400)->Arg(100)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);

}  // namespace

// The names here repeat the benchmark's function and its argument, so a change to either above
// must be made here too.
int main(int argc, char** argv) {
    return vorn_bench::runWithRatios(argc, argv, {
        {"a frame of 400 controls", "ControlsFrame/400", "", "Cairo and Pango", 2.5},
        {"a frame of 100 controls (768x1004 screen)", "ControlsFrame/100", "", "Cairo and Pango", 2.5},
    });
}
