/*
 * Lays out the blocks of a web document from top to bottom, draws the part of the page that the
 * view covers and reports taps on links. setDocument discards the old layout, layoutPage builds
 * the new one and returns the page's height, and showPageRect picks the part to show. Frames are
 * in page coordinates, so drawing subtracts the origin of the shown part and a touch adds it. The
 * placed blocks point into the stored document and stand in ascending order, which the binary
 * searches rely on.
 */
#include "platform/UIKit/WebPageView.h"

#include <algorithm>

#include "platform/Foundation/NSSet.h"
#include "platform/Foundation/NSURL.h"
#include "platform/Foundation/UnicodeConversion.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKit/UIImage.h"
#include "platform/UIKit/UITouch.h"

namespace vorn_uikit {

using namespace vorn_text;

VORN_DEFINE_CLASS(WebPageView, UIView)
namespace {

constexpr CGFloat PageMargin = 8;
constexpr CGFloat BodySize = 16;
constexpr CGFloat ListIndent = 24;
constexpr CGFloat BlockSpacing = 10;
constexpr CGFloat HeadingSizes[] = {28, 24, 20, 18, 16, 14};
constexpr CGSize MissingImageSize = {120, 90};
constexpr RGBA LinkColour = {0.0, 0.2, 0.8, 1.0};

Font fontFor(const WebBlock& block, const WebTextRun& run) {
    const bool heading = block.kind == WebBlockKind::Heading;
    // The clamp keeps the index inside the table whatever the level: 1 gives 28, and 6 or more
    // gives 14.
    const CGFloat size = heading ? HeadingSizes[std::clamp(block.level, 1, 6) - 1] : block.kind == WebBlockKind::Preformatted ? 14 : BodySize;
    if (block.kind == WebBlockKind::Preformatted) {
        // Without a Courier face the text falls through to Helvetica at the same size.
        if (Font mono = FontFace::family("Courier", run.bold, run.italic, size))
            return mono;
    }
    return FontFace::family("Helvetica", heading || run.bold, run.italic, size);
}

// The runs' texts are joined unchanged and in order. linkAtPagePoint counts on this to lead a
// glyph back to its run.
StyledText styledText(const WebBlock& block) {
    StyledText text;
    for (const WebTextRun& run : block.runs) {
        text.text += run.text;
        TextStyle style{fontFor(block, run), std::nullopt, std::nullopt};
        if (!run.link.empty())
            style.foreground = LinkColour;
        text.runs.push_back(StyledRun{run.text.size(), style});
    }
    return text;
}

std::u16string listMarker(const WebBlock& block) {
    // An ordinal of 3 gives "3."; 0 means a bullet.
    if (block.ordinal > 0)
        return utf16FromUTF8(std::to_string(block.ordinal) + ".").value_or(u"");
    return u"\u2022";
}

}  // namespace

// An image block has no layout, and its image is null when it could not be loaded; marker is set
// for list items only. The block pointer is valid only while the view's document stays unchanged.
struct WebPageView::PlacedBlock {
    const WebBlock* block;
    CGRect frame;
    std::unique_ptr<ParagraphLayout> layout;
    std::unique_ptr<ParagraphLayout> marker;
    Ref<UIImage> image;
};

WebPageView::WebPageView() : UIView(CGRectZero) {
    setBackgroundColor(UIColor::whiteColor().get());
}

WebPageView::~WebPageView() = default;

void WebPageView::setDocument(WebDocument document) {
    // Cleared first, because the placed blocks point into the document that is about to be
    // replaced. Nothing is drawn until layoutPage runs again.
    _placed.clear();
    _document = std::move(document);
    setNeedsDisplay();
}

CGFloat WebPageView::layoutPage(CGFloat width, bool scaleImagesToFit) {
    _placed.clear();
    // Two blocks of height 20 start at 8 and 38; y ends at 68 and the page is 76 high.
    CGFloat y = PageMargin;
    for (const WebBlock& block : _document.blocks) {
        auto placed = std::make_unique<PlacedBlock>();
        placed->block = &block;
        const CGFloat indent = block.kind == WebBlockKind::ListItem ? ListIndent * CGFloat(block.level) : 0;
        // At width 320 a list item of level 2 starts at 8 + 48 = 56 and has 320 - 56 - 8 = 256
        // left. The minimum of 1 keeps the width positive on a very narrow page.
        const CGFloat left = PageMargin + indent, available = std::max<CGFloat>(1, width - left - PageMargin);
        CGSize size;
        if (block.kind == WebBlockKind::Image) {
            Ref<NSURL> url = NSURL::URLWithString(NSString::stringWithUTF8String(block.source).get());
            // Only file URLs are loaded; other images get the placeholder size and an outlined
            // box.
            if (url && url->isFileURL())
                placed->image = UIImage::imageWithContentsOfFile(url->path());
            size = placed->image ? placed->image->size() : MissingImageSize;
            // Height shrinks in the same ratio, for the placeholder too: 120 by 90 in a width of
            // 60 becomes 60 by 45.
            if (scaleImagesToFit && size.width > available)
                size = CGSizeMake(available, size.height * available / size.width);
        } else {
            LayoutOptions options;
            options.width = available;
            placed->layout = std::make_unique<ParagraphLayout>(styledText(block), options);
            size = placed->layout->size();
            if (block.kind == WebBlockKind::ListItem) {
                const Font font = FontFace::family("Helvetica", false, false, BodySize);
                placed->marker = std::make_unique<ParagraphLayout>(StyledText::plain(listMarker(block), font), LayoutOptions{});
                // The marker may be taller than the text, above all when the item is empty, and
                // the next block must clear it.
                size.height = std::max(size.height, placed->marker->size().height);
            }
        }
        placed->frame = CGRectMake(left, y, size.width, size.height);
        y += size.height + BlockSpacing;
        _placed.push_back(std::move(placed));
    }
    setNeedsDisplay();
    return y + PageMargin;
}

void WebPageView::showPageRect(CGRect rect) {
    if (CGRectEqualToRect(rect, _pageRect))
        return;
    _pageRect = rect;
    // The view itself lies over the shown part of the page, so its frame in the superview is the
    // same rectangle.
    setFrame(rect);
    setNeedsDisplay();
}

const WebPageView::PlacedBlock* WebPageView::blockAt(CGFloat y) const {
    // Finds the first block that starts below y, so only the one before it can contain y. With
    // blocks at 8 to 28 and 38 to 58, a y of 30 leads to the first, which has ended, and the
    // answer is null.
    auto after = std::upper_bound(_placed.begin(), _placed.end(), y,
                                  [](CGFloat value, const std::unique_ptr<PlacedBlock>& placed) { return value < placed->frame.origin.y; });
    if (after == _placed.begin())
        return nullptr;
    const PlacedBlock* placed = std::prev(after)->get();
    return y < CGRectGetMaxY(placed->frame) ? placed : nullptr;
}

const WebTextRun* WebPageView::linkAtPagePoint(CGPoint point) const {
    const PlacedBlock* placed = blockAt(point.y);
    if (!placed || !placed->layout)
        return nullptr;
    const CGFloat x = point.x - placed->frame.origin.x, y = point.y - placed->frame.origin.y;
    const std::vector<LayoutLine>& lines = placed->layout->lines();
    for (size_t line = 0; line < lines.size(); ++line) {
        if (y < lines[line].top || y >= lines[line].top + lines[line].height)
            continue;
        for (const LayoutGlyph& glyph : placed->layout->glyphs(line)) {
            if (x < lines[line].x + glyph.x || x >= lines[line].x + glyph.x + glyph.advance)
                continue;
            size_t start = 0;
            for (const WebTextRun& run : placed->block->runs) {
                // The cluster is taken as an offset into the joined text. With runs of 4 and 5
                // characters, cluster 6 is past the first and below 4 + 5, so it belongs to the
                // second.
                if (glyph.cluster < start + run.text.size())
                    return run.link.empty() ? nullptr : &run;
                start += run.text.size();
            }
        }
    }
    return nullptr;
}

std::vector<CGRect> WebPageView::blockFrames() const {
    std::vector<CGRect> frames;
    for (const auto& placed : _placed)
        frames.push_back(placed->frame);
    return frames;
}

void WebPageView::drawRect(CGRect) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    const CGFloat top = _pageRect.origin.y, bottom = CGRectGetMaxY(_pageRect);
    // Skips the blocks that end at or above the top edge; the loop stops at the first one that
    // starts at or below the bottom edge.
    auto first = std::upper_bound(_placed.begin(), _placed.end(), top,
                                  [](CGFloat value, const std::unique_ptr<PlacedBlock>& placed) { return value < CGRectGetMaxY(placed->frame); });
    CGContextSetRGBFillColor(context, 0, 0, 0, 1);
    for (auto it = first; it != _placed.end() && (*it)->frame.origin.y < bottom; ++it) {
        const PlacedBlock& placed = **it;
        const CGPoint origin = CGPointMake(placed.frame.origin.x - _pageRect.origin.x, placed.frame.origin.y - top);
        if (placed.layout)
            placed.layout->draw(context, origin);
        // Right-aligned, so that markers of any width end 6 before the item's text.
        if (placed.marker)
            placed.marker->draw(context, CGPointMake(origin.x - placed.marker->size().width - 6, origin.y));
        if (placed.block->kind != WebBlockKind::Image)
            continue;
        const CGRect box = CGRectMake(origin.x, origin.y, placed.frame.size.width, placed.frame.size.height);
        if (placed.image) {
            placed.image->drawInRect(box);
        } else {
            CGContextSetRGBStrokeColor(context, 0.6, 0.6, 0.6, 1);
            // Inset by half the default line width, which keeps the outline inside the box.
            CGContextStrokeRect(context, CGRectInset(box, 0.5, 0.5));
        }
        // Puts black back after an image, so the next block does not depend on the colour that
        // drawing it left.
        CGContextSetRGBFillColor(context, 0, 0, 0, 1);
    }
}

void WebPageView::touchesEnded_withEvent(NSSet* touches, UIEvent* event) {
    UIView::touchesEnded_withEvent(touches, event);
    auto* touch = cast<UITouch>(touches->anyObject());
    if (!touch || !linkTapped)
        return;
    const CGPoint point = touch->locationInView(this);
    // The run passed on lives in the stored document, so a handler must copy what it needs before
    // it calls setDocument.
    if (const WebTextRun* run = linkAtPagePoint(CGPointMake(point.x + _pageRect.origin.x, point.y + _pageRect.origin.y)))
        linkTapped(*run);
}

}  // namespace vorn_uikit
