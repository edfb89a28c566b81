/*
 * Measures and draws attributed strings by turning their attributes into styled runs and laying
 * those out as a paragraph. Each call builds its own layout, and the returned sizes are rounded
 * up. Drawing goes to the current graphics context, so one must be set up first, while measuring
 * does not use it.
 */
#include "platform/UIKit/NSAttributedString+UIStringDrawing.h"

#include "platform/UIKit/NSParagraphStyle.h"
#include "platform/UIKit/TextDrawing.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UIGraphics.h"

namespace {

std::optional<vorn_text::RGBA> colorOf(NSObject* value) {
    // A missing attribute and one that is not a color both give no color.
    auto* color = dynamic_cast<UIColor*>(value);
    if (!color)
        return std::nullopt;
    vorn_text::RGBA rgba;
    color->CGColor()->getRGBA(rgba.data());
    return rgba;
}

// Runs carry lengths, not positions, so they must follow one another and cover the whole string.
vorn_text::StyledText styled(NSAttributedString* string) {
    static const vorn_text::Font defaultFont = vorn_text::FontFace::named("Helvetica", 12);
    vorn_text::StyledText text{std::u16string(string->characters()), {}};
    NSUInteger index = 0;
    while (index < string->length()) {
        NSRange range;
        NSDictionary* attributes = string->attributesAtIndex_effectiveRange(index, &range);
        auto* font = dynamic_cast<UIFont*>(attributes->objectForKey(NSFontAttributeName));
        vorn_text::TextStyle style{font ? font->face() : defaultFont,
                                   colorOf(attributes->objectForKey(NSForegroundColorAttributeName)),
                                   colorOf(attributes->objectForKey(NSBackgroundColorAttributeName))};
        // Text without a color is drawn black; a missing background stays unset.
        if (!style.foreground)
            style.foreground = vorn_text::RGBA{0, 0, 0, 1};
        // Effective ranges 0 to 5 and 5 to 8 give runs of 5 and 3. The next step starts where the
        // range ends.
        text.runs.push_back({NSMaxRange(range) - index, style});
        index = NSMaxRange(range);
    }
    return text;
}

// The style at the first character governs the whole string. An empty string has no character to
// ask, hence the early null.
NSParagraphStyle* paragraphStyle(NSAttributedString* string) {
    if (string->length() == 0)
        return nullptr;
    return dynamic_cast<NSParagraphStyle*>(
        string->attributesAtIndex_effectiveRange(0, nullptr)->objectForKey(NSParagraphStyleAttributeName));
}

std::unique_ptr<vorn_text::ParagraphLayout> layoutIn(NSAttributedString* string, CGSize size) {
    NSParagraphStyle* style = paragraphStyle(string);
    return vorn_uikit::wrapped(styled(string), size, style ? style->lineBreakMode() : NSLineBreakByWordWrapping,
                               style ? style->alignment() : NSTextAlignmentNatural);
}

// An endless width and height let text break only where it has line breaks of its own.
constexpr CGFloat Unlimited = std::numeric_limits<CGFloat>::infinity();

}  // namespace

CGSize size(NSAttributedString* string) {
    return string ? vorn_uikit::roundedUp(layoutIn(string, {Unlimited, Unlimited})->size()) : CGSizeZero;
}

CGSize drawAtPoint(NSAttributedString* string, CGPoint point) {
    if (!string)
        return CGSizeZero;
    auto layout = layoutIn(string, {Unlimited, Unlimited});
    layout->draw(UIGraphicsGetCurrentContext(), point);
    return vorn_uikit::roundedUp(layout->size());
}

CGSize drawInRect(NSAttributedString* string, CGRect rect) {
    if (!string)
        return CGSizeZero;
    auto layout = layoutIn(string, rect.size);
    NSParagraphStyle* style = paragraphStyle(string);
    // The rectangle limits the drawing only in clipping mode. In other modes it sets the layout
    // size and origin, and no clip is passed.
    bool clips = style && style->lineBreakMode() == NSLineBreakByClipping;
    layout->draw(UIGraphicsGetCurrentContext(), rect.origin, clips ? &rect : nullptr);
    // This is the size of the laid-out text, not of the rectangle given.
    return vorn_uikit::roundedUp(layout->size());
}
