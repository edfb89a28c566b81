// The toolkit's text views beside the text interface they stand on, in the same run: 1,000
// overlay messages set, laid out, sized and drawn, against the same strings laid out by a
// framesetter, the same translucent box drawn under them as large as their text, and their
// lines drawn directly; and 1,000 completion-match labels drawn, against the same underlined
// lines in the same font and colour made, cut to the label's width where they are wider, and
// drawn directly.
//
// The overlay's box is cut from a strip stretched once (the overlay's own way of drawing it):
// the direct drawing does the same, with a strip of its own. The earlier baseline, the text
// alone without the box, stays beside it: nearly all the overlay's time over that one is the
// box's pixels blended over what lies under them.
#include <cmath>
#include <random>
#include <vector>

#include "bench/PairedComparison.h"
#include "foundation/DataStructures/TQCompletionMatch.h"
#include "platform/CoreText/CoreText.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/UIKit/UIGraphics.h"
#include "ui-toolkit/Completion/TQCompletionMatchLabel.h"
#include "ui-toolkit/Drawing/StretchedImageStrip.h"
#include "ui-toolkit/Overlay/YJIOverlayView.h"
#include "foundation/OpenStepExtensions/NSMutableAttributedString+TQExtensions.h"

namespace {

constexpr int Count = 1000;

const std::vector<Ref<NSString>>& messages() {
    static const std::vector<Ref<NSString>> made = [] {
        const char* words[] = {"Saved", "Copied", "actions", "to", "Inbox", "Flagged", "due", "tomorrow", "Review",
                               "project", "Moved", "3", "Completed", "context", "Errands", "Home"};
        std::mt19937 random(65);
        std::vector<Ref<NSString>> list;
        for (int i = 0; i < Count; ++i) {
            std::string text;
            for (int w = 0, n = 2 + int(random() % 4); w < n; ++w)
                text += std::string(w ? " " : "") + words[random() % 16];
            list.push_back(NSString::stringWithUTF8String(text));
        }
        return list;
    }();
    return made;
}

// Lines of a frame laid out within the overlay's constraint, drawn top-down as a view draws,
// inset by the overlay's border.
void drawFrameLines(CGContextRef c, const vorn_ct::FrameLayout& layout) {
    const CGFloat border = YJIOverlayView::DefaultBorder, constraint = YJIOverlayView::LayoutConstraint;
    for (size_t i = 0; i < layout.lines.size(); ++i) {
        CGContextSaveGState(c);
        CGContextTranslateCTM(c, border + layout.origins[i].x, border + constraint - layout.origins[i].y);
        CGContextScaleCTM(c, 1, -1);
        CGContextSetTextPosition(c, 0, 0);
        CTLineDraw(layout.lines[i].get(), c);
        CGContextRestoreGState(c);
    }
}

vorn_ct::FrameLayout layOutMessage(NSAttributedString* string) {
    const CGFloat constraint = YJIOverlayView::LayoutConstraint;
    return vorn_ct::layOutFrame(string, CFRangeMake(0, 0), CGSizeMake(constraint, constraint));
}

void OverlayMessages(benchmark::State& state) {
    NSBundle::setMainBundle(NSBundle::bundleWithPath(NS(VORNIX_SOURCE_DIR "/resources")));
    Ref<YJIOverlayView> overlay = make<YJIOverlayView>(CGRectMake(0, 0, 400, 40));
    Ref<CTFont> font = CTFontCreateWithName(NS("Helvetica"), YJIOverlayView::TextFontSize, nullptr);
    Ref<NSDictionary> attributes = NSDictionary::dictionaryWithPairs(
        {{kCTFontAttributeName, font}, {kCTForegroundColorAttributeName, UIColor::whiteColor()->CGColor()}});
    UIImage* box = YJIOverlayView::backgroundImage();
    if (!box)
        return state.SkipWithError("the overlay's background image is missing");
    StretchedImageStrip strip;
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(400, 40), false, 1);
    CGContextRef c = UIGraphicsGetCurrentContext();
    vorn_bench::comparePaired(
        state,
        [&] {
            return vorn_bench::secondsOf([&] {
                for (const Ref<NSString>& message : messages()) {
                    overlay->setText(message.get());
                    // As every display of a message does: the overlay as large as its text.
                    overlay->useSuggestedSize();
                    overlay->drawRect(overlay->bounds());
                }
            });
        },
        [&] {
            return vorn_bench::secondsOf([&] {
                const CGFloat border = YJIOverlayView::DefaultBorder;
                for (const Ref<NSString>& message : messages()) {
                    Ref<NSAttributedString> string = make<NSAttributedString>(message.get(), attributes.get());
                    vorn_ct::FrameLayout layout = layOutMessage(string.get());
                    CGRect bounds = CGRectMake(0, 0, std::ceil(layout.usedSize.width + 2 * border),
                                               std::ceil(layout.usedSize.height + 2 * border));
                    strip.drawImageInRect(c, box, bounds, YJIOverlayView::BackgroundAlpha);
                    drawFrameLines(c, layout);
                }
            });
        },
        {{"ours / text alone", [&] {
              return vorn_bench::secondsOf([&] {
                  for (const Ref<NSString>& message : messages()) {
                      Ref<NSAttributedString> string = make<NSAttributedString>(message.get(), attributes.get());
                      drawFrameLines(c, layOutMessage(string.get()));
                  }
              });
          }}});
    UIGraphicsEndImageContext();
}

void CompletionMatchCells(benchmark::State& state) {
    std::vector<Ref<TQCompletionMatchLabel>> labels;
    // The same lines, underlines and all, in the label's font and colour.
    std::vector<Ref<NSAttributedString>> lines;
    Ref<CTFont> font = TQCompletionMatchLabel::newCTFontWithUIFont(nullptr);
    for (const Ref<NSString>& message : messages()) {
        Ref<NSArray> matches = TQCompletionMatch::matchesForFilter_inString(NS("o"), message.get());
        Ref<TQCompletionMatch> match = matches->count() ? Ref<TQCompletionMatch>(cast<TQCompletionMatch>(matches->objectAtIndex(0)))
                                                        : TQCompletionMatch::completionMatchWithString(message.get());
        Ref<TQCompletionMatchLabel> label = make<TQCompletionMatchLabel>(CGRectMake(0, 0, 300, 44));
        label->setAttributedString(TQCompletionMatchLabel::attributedStringForCompletionMatch(match.get()).get());
        labels.push_back(label);
        Ref<NSMutableAttributedString> line = make<NSMutableAttributedString>(label->attributedString());
        setAttribute_value_inRange(line.get(), kCTFontAttributeName, font.get(), NSMakeRange(0, line->length()));
        setAttribute_value_inRange(line.get(), kCTForegroundColorAttributeName, UIColor::blackColor()->CGColor(),
                        NSMakeRange(0, line->length()));
        lines.push_back(line);
    }
    // The label cuts lines wider than itself with "…" in the same font and colour; so do the
    // lines drawn directly, or the comparison would leave out work the labels' lines need.
    Ref<NSMutableAttributedString> ellipsis = make<NSMutableAttributedString>(NS("\u2026"));
    setAttribute_value_inRange(ellipsis.get(), kCTFontAttributeName, font.get(), NSMakeRange(0, 1));
    setAttribute_value_inRange(ellipsis.get(), kCTForegroundColorAttributeName, UIColor::blackColor()->CGColor(), NSMakeRange(0, 1));
    Ref<CTLine> token = CTLineCreateWithAttributedString(ellipsis.get());
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(300, 44), false, 1);
    CGContextRef c = UIGraphicsGetCurrentContext();
    vorn_bench::comparePaired(
        state,
        [&] {
            return vorn_bench::secondsOf([&] {
                for (const Ref<TQCompletionMatchLabel>& label : labels)
                    label->drawRect(label->bounds());
            });
        },
        [&] {
            return vorn_bench::secondsOf([&] {
                for (const Ref<NSAttributedString>& string : lines) {
                    Ref<CTLine> line = CTLineCreateWithAttributedString(string.get());
                    if (CTLineGetTypographicBounds(line.get(), nullptr, nullptr, nullptr) > 300)
                        line = CTLineCreateTruncatedLine(line.get(), 300, kCTLineTruncationEnd, token.get());
                    CGContextSaveGState(c);
                    CGContextTranslateCTM(c, 0, 30);
                    CGContextScaleCTM(c, 1, -1);
                    CGContextSetTextPosition(c, 0, 0);
                    CTLineDraw(line.get(), c);
                    CGContextRestoreGState(c);
                }
            });
        });
    UIGraphicsEndImageContext();
}

BENCHMARK(OverlayMessages)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(CompletionMatchCells)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    return vorn_bench::runWithRatios(argc, argv, {
        {"1,000 overlay messages laid out and drawn", "OverlayMessages", "",
         "CoreText and the same box from a stretched strip directly", 1.2},
        {"1,000 overlay messages laid out and drawn (earlier baseline)", "OverlayMessages", "",
         "the text alone by CoreText directly", 0, "ours / text alone"},
        {"1,000 completion-match labels drawn", "CompletionMatchCells", "", "CoreText lines directly", 1.5},
    });
}
