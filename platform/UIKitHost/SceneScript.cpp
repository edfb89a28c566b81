/*
 * Turns each scene command into a closure that draws one shape, text or picture, and replays the
 * closures whenever the window is drawn. The words are parsed and checked once, when the command
 * arrives, and colours, fonts and images are made then, so drawing works from ready values. The
 * small readers give nothing for a word they cannot use, and the command then fails with a usage
 * text and adds nothing. The list of closures is what both halves share: commands append to it and
 * drawing walks it from the first, so later lines paint over earlier ones.
 */
#include "platform/UIKitHost/SceneScript.h"

#include <cstdlib>
#include <optional>

#include "platform/CoreGraphics/CGGradient.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/Foundation/NSURL.h"
#include "platform/ImageIO/CGImageSource.h"
#include "platform/UIKit/NSString+UIStringDrawing.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKitHost/HostScript.h"

namespace {

// Gives nothing unless the number read after the # runs to the word's last character, so "#12345g"
// is refused although its first digits can be read.
std::optional<Ref<CGColor>> colorNamed(const std::string& word) {
    if ((word.size() != 7 && word.size() != 9) || word[0] != '#')
        return std::nullopt;
    char* end = nullptr;
    unsigned long value = std::strtoul(word.c_str() + 1, &end, 16);
    if (end != word.c_str() + word.size())
        return std::nullopt;
    // Six digits get an opaque alpha appended, so both forms go on as red, green, blue and alpha
    // from the high byte down: 3c3f44 becomes 3c3f44ff.
    if (word.size() == 7)
        value = value << 8 | 0xFF;
    const CGFloat components[] = {CGFloat(value >> 24 & 0xFF) / 255, CGFloat(value >> 16 & 0xFF) / 255,
                                  CGFloat(value >> 8 & 0xFF) / 255, CGFloat(value & 0xFF) / 255};
    return CGColorCreate(CGColorSpaceCreateDeviceRGB().get(), components);
}

// The numbers of words first to first + count, or nothing when one is not a number.
std::optional<std::vector<CGFloat>> numbers(const std::vector<std::string>& words, size_t first, size_t count) {
    std::vector<CGFloat> values;
    for (size_t i = first; i < first + count; ++i) {
        // A word past the end counts as no number, so callers may ask before they check how many
        // words there are: "fill 1 2 3" lacks its fourth number and gives nothing.
        std::optional<double> value = i < words.size() ? vorn_host::scriptNumber(words[i]) : std::nullopt;
        if (!value)
            return std::nullopt;
        values.push_back(*value);
    }
    return values;
}

std::optional<NSTextAlignment> alignmentNamed(const std::string& word) {
    if (word == "left")
        return NSTextAlignmentLeft;
    if (word == "center")
        return NSTextAlignmentCenter;
    if (word == "right")
        return NSTextAlignmentRight;
    return std::nullopt;
}

}  // namespace

SceneScript::SceneScript(NSString* baseFolder) : _baseFolder(baseFolder) {}

void SceneScript::hostDrawWindow(CGContextRef context, CGSize) {
    for (const auto& draw : _drawing) {
        // The gradient's clip and the image's flip change the context, and without the save and
        // restore they would carry over into the drawings that follow.
        CGContextSaveGState(context);
        draw(context);
        CGContextRestoreGState(context);
    }
}

// The words must hold at least the command itself. Both a bad argument and an unknown command
// return false, but only a known command writes to problem.
bool SceneScript::hostHandleScriptCommand(const std::vector<std::string>& words, std::string* problem) {
    const std::string& command = words[0];
    auto usage = [&](const char* text) {
        *problem = "\"" + command + "\" takes " + text;
        return false;
    };
    if (command == "fill" || command == "ellipse") {
        auto box = numbers(words, 1, 4);
        // Six words are the command, four numbers and the colour. The count is exact, so a surplus
        // word is refused, and words[5] is read only when it exists.
        auto color = words.size() == 6 ? colorNamed(words[5]) : std::nullopt;
        if (!box || !color)
            return usage("a box and a colour");
        CGRect rect = CGRectMake((*box)[0], (*box)[1], (*box)[2], (*box)[3]);
        bool ellipse = command == "ellipse";
        // Captures by value, because the closure runs at later draws, when the words and the
        // locals here are gone.
        _drawing.push_back([rect, color = *color, ellipse](CGContextRef c) {
            CGContextSetFillColorWithColor(c, color.get());
            ellipse ? CGContextFillEllipseInRect(c, rect) : CGContextFillRect(c, rect);
        });
    } else if (command == "stroke" || command == "line") {
        auto values = numbers(words, 1, 4);
        auto width = numbers(words, 6, 1);
        auto color = words.size() == 7 ? colorNamed(words[5]) : std::nullopt;
        if (!values || !width || !color)
            return usage("four numbers, a colour and a line width");
        // The same four numbers are two end points for a line, but an origin and a size for a
        // stroked box.
        std::vector<CGFloat> v = *values;
        bool line = command == "line";
        _drawing.push_back([v, color = *color, width = (*width)[0], line](CGContextRef c) {
            CGContextSetStrokeColorWithColor(c, color.get());
            CGContextSetLineWidth(c, width);
            if (line) {
                const CGPoint points[] = {{v[0], v[1]}, {v[2], v[3]}};
                CGContextStrokeLineSegments(c, points, 2);
            } else {
                CGContextStrokeRect(c, CGRectMake(v[0], v[1], v[2], v[3]));
            }
        });
    } else if (command == "gradient") {
        auto box = numbers(words, 1, 4);
        auto top = words.size() == 7 ? colorNamed(words[5]) : std::nullopt;
        auto bottom = words.size() == 7 ? colorNamed(words[6]) : std::nullopt;
        if (!box || !top || !bottom)
            return usage("a box and two colours");
        CGRect rect = CGRectMake((*box)[0], (*box)[1], (*box)[2], (*box)[3]);
        const CGFloat* t = (*top)->components().data();
        const CGFloat* b = (*bottom)->components().data();
        const CGFloat components[] = {t[0], t[1], t[2], t[3], b[0], b[1], b[2], b[3]};
        // Without locations the two colours sit at the ends of the gradient, the top one at 0 and
        // the bottom one at 1.
        Ref<CGGradient> gradient =
            CGGradientCreateWithColorComponents(CGColorSpaceCreateDeviceRGB().get(), components, nullptr, 2);
        _drawing.push_back([rect, gradient](CGContextRef c) {
            // A linear gradient spreads sideways without limit, so the clip is what keeps it
            // within the box's left and right edges.
            CGContextClipToRect(c, rect);
            CGContextDrawLinearGradient(c, gradient.get(), rect.origin,
                                        CGPointMake(rect.origin.x, rect.origin.y + rect.size.height), 0);
        });
    } else if (command == "label") {
        auto values = numbers(words, 1, 5);
        auto color = words.size() == 9 ? colorNamed(words[6]) : std::nullopt;
        auto alignment = words.size() == 9 ? alignmentNamed(words[7]) : std::nullopt;
        // Written as a negated comparison so that a font size that is not a number is refused
        // along with zero and negative ones.
        if (!values || !color || !alignment || !((*values)[4] > 0))
            return usage("a box, a font size, a colour, an alignment and the text");
        std::vector<CGFloat> v = *values;
        Ref<NSString> text = NSString::stringWithUTF8String(words[8]);
        Ref<UIFont> font = UIFont::systemFontOfSize(v[4]);
        _drawing.push_back([v, text, font, color = *color, alignment = *alignment](CGContextRef c) {
            CGContextSetFillColorWithColor(c, color.get());
            drawInRect_withFont_lineBreakMode_alignment(text.get(), CGRectMake(v[0], v[1], v[2], v[3]), font.get(),
                                                        NSLineBreakByTruncatingTail, alignment);
        });
    } else if (command == "image") {
        auto box = numbers(words, 1, 4);
        if (!box || words.size() != 6)
            return usage("a box and an image file");
        Ref<NSString> path = NSString::stringWithUTF8String(words[5]);
        // Without a base folder a relative path is used as it stands.
        if (!isAbsolutePath(path.get()) && _baseFolder)
            path = stringByAppendingPathComponent(_baseFolder.get(), path.get());
        Ref<CGImageSource> source = CGImageSourceCreateWithURL(NSURL::fileURLWithPath(path.get()).get(), nullptr);
        Ref<CGImage> image = CGImageSourceCreateImageAtIndex(source.get(), 0, nullptr);
        // The file is opened while the command is handled, so an unreadable one fails the command
        // here and leaves no closure behind.
        if (!image) {
            *problem = "no image can be read from " + words[5];
            return false;
        }
        CGRect rect = CGRectMake((*box)[0], (*box)[1], (*box)[2], (*box)[3]);
        _drawing.push_back([rect, image](CGContextRef c) {
            // Upright in the flipped window space.
            CGContextTranslateCTM(c, 0, rect.origin.y * 2 + rect.size.height);
            // With Y 10 and H 30 the shift is 50, so 10 lands on 40 and 40 on 10: the box covers
            // its own place, turned over. The shift has to come before the flip, which would
            // otherwise reverse it.
            CGContextScaleCTM(c, 1, -1);
            CGContextDrawImage(c, rect, image.get());
        });
    } else {
        return false;
    }
    return true;
}
