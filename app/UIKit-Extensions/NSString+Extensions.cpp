/*
 * Measures lists of strings, draws text shrunk to fit a box, and turns plain text into HTML with
 * links. The HTML path cuts the text at each address match and sends both the plain stretches and
 * the matches through one quoting helper. A scheme check then decides whether a match gets an
 * anchor, and the anchor tags are the only pieces appended without quoting.
 */
#include "app/UIKit-Extensions/NSString+Extensions.h"

#include <algorithm>

#include "foundation/XML/TQXMLQuoting.h"
#include "model/TQRegularExpression+TQMURLs.h"
#include "platform/Foundation/NSMutableString.h"
#include "platform/UIKit/NSString+UIStringDrawing.h"

CGFloat NSString_Extensions::widthOfWidestStringFromArray_withFont(NSArray* strings, UIFont* font) {
    CGFloat widest = 0;
    // A null list measures 0 like an empty one, and objects that are not strings are skipped.
    if (strings)
        for (NSObject* object : *strings)
            if (auto* string = cast<NSString>(object))
                widest = std::max(widest, sizeWithFont(string, font).width);
    return widest;
}

CGFloat NSString_Extensions::heightOfTallestStringFromArray_withFont_constrainedToSize(NSArray* strings, UIFont* font,
                                                                                     CGSize size) {
    CGFloat tallest = 0;
    if (strings)
        for (NSObject* object : *strings)
            if (auto* string = cast<NSString>(object))
                tallest = std::max(tallest, sizeWithFont_constrainedToSize(string, font, size).height);
    return tallest;
}

CGRect drawVerticallyCenteredInRect_withFont_minFontSize(NSString* string, CGRect rect, Ref<UIFont>* font,
                                                        CGFloat minFontSize) {
    constexpr CGFloat Unlimited = 1e9;
    Ref<UIFont> current = *font;
    CGFloat pointSize = current->pointSize();
    CGSize measured = CGSizeMake(rect.size.width, Unlimited);
    // With 17 points and a minimum of 12 this tries 17, 15 and 13, then stops at 11 and keeps 13
    // even if the text is still too tall. A font that starts below the minimum is never measured,
    // so it draws unchanged from the top of the rectangle.
    while (pointSize >= minFontSize && rect.size.height < Unlimited) {
        current = current->fontWithSize(pointSize);
        measured = sizeWithFont_constrainedToSize_lineBreakMode(string, current.get(),
                                                                CGSizeMake(rect.size.width, Unlimited),
                                                                NSLineBreakByWordWrapping);
        // This is the size for the next pass; the current font stays the one just measured.
        pointSize -= 2;
        if (measured.height <= rect.size.height)
            break;
    }
    CGRect drawn = rect;
    drawn.size.width = measured.width;
    // Text that is still too tall keeps the rectangle's own top and height.
    if (measured.height <= rect.size.height) {
        drawn.origin.y += (rect.size.height - measured.height) / 2;
        drawn.size.height = measured.height;
    }
    drawInRect_withFont_lineBreakMode(string, drawn, current.get(), NSLineBreakByWordWrapping);
    *font = current;
    return drawn;
}

namespace {

Ref<NSString> quoted(NSString* text) {
    return TQXMLCreateQuotedString(text, TQXMLHTMLQuotingMask, NS("<br/>"), kCFStringEncodingUTF8);
}

// Only these become live links; "javascript:" and the like would run or open something else.
bool isLinkableAddress(NSString* address) {
    // Lowercased so that "HTTP:" matches too.
    Ref<NSString> lower = address->lowercaseString();
    for (NSString* scheme : {NS("http:"), NS("https:"), NS("ftp:"), NS("mailto:")})
        if (lower->hasPrefix(scheme))
            return true;
    return false;
}

}  // namespace

Ref<NSString> htmlString(NSString* string) {
    if (!string)
        return nullptr;
    const NSRange whole = NSMakeRange(0, string->length());
    if (!TQRegularExpression_TQMURLs::mightMatchURLRegularExpression_range(string, whole))
        return quoted(string);
    Ref<NSMutableString> html = make<NSMutableString>();
    TQMURLScanner scanner(string, whole);
    NSUInteger location = 0;
    for (NSRange match = scanner.nextMatchFromLocation(0); match.location != NSNotFound;
         match = scanner.nextMatchFromLocation(location)) {
        html->appendString(quoted(string->substringWithRange(NSMakeRange(location, match.location - location)).get()).get());
        Ref<NSString> text = string->substringWithRange(match);
        Ref<NSString> address = TQRegularExpression_TQMURLs::urlStringFromString(text.get());
        if (address && isLinkableAddress(address.get())) {
            html->appendString(NS("<a href=\""));
            // Quoted as well, so a quotation mark in the address cannot end the attribute.
            html->appendString(quoted(address.get()).get());
            html->appendString(NS("\">"));
            html->appendString(quoted(text.get()).get());
            html->appendString(NS("</a>"));
        } else {
            html->appendString(quoted(text.get()).get());
        }
        location = NSMaxRange(match);
        // An empty match would leave the location in place and be found again forever; the rest is
        // appended as plain text.
        if (match.length == 0)
            break;
    }
    html->appendString(quoted(string->substringFromIndex(location).get()).get());
    return html;
}
