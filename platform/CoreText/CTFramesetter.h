#pragma once
// Lays attributed text out in frames: paragraph by paragraph from the top of a rectangle down,
// each paragraph broken, indented, aligned and spaced as its paragraph style says.
#include "platform/CoreText/CTFrame.h"
#include "platform/CoreText/CTTypesetter.h"

class CTFramesetter : public NSObject {
    VORN_DECLARE_CLASS(CTFramesetter)
public:
    explicit CTFramesetter(NSAttributedString* string) : _typesetter(make<CTTypesetter>(string)) {}
    CTTypesetter* typesetter() const { return _typesetter.get(); }

private:
    Ref<CTTypesetter> _typesetter;
};

using CTFramesetterRef = CTFramesetter*;

namespace vorn_ct {

struct FrameLayout {
    std::vector<Ref<CTLine>> lines;
    // From the box's bottom-left corner, y up.
    std::vector<CGPoint> origins;
    CFRange visibleRange{};
    // The widest line's extent from the box's left and the lines' height together.
    CGSize usedSize{};
};

// The lines of the range that fit the size from the top down (an infinite height takes all).
FrameLayout layOutFrame(NSAttributedString* string, CFRange range, CGSize size);

}  // namespace vorn_ct

Ref<CTFramesetter> CTFramesetterCreateWithAttributedString(NSAttributedString* string);
CTTypesetterRef CTFramesetterGetTypesetter(CTFramesetterRef framesetter);
// The text of the range (length 0: to the end) in the path's bounding rectangle; a path of no
// width or height (or none) gives a frame without lines.
Ref<CTFrame> CTFramesetterCreateFrame(CTFramesetterRef framesetter, CFRange stringRange, CGPathRef path,
                                      NSDictionary* frameAttributes);
// The size the range's text takes within the constraints (an infinite or very large side does
// not limit); fitRange is the part that fits.
CGSize CTFramesetterSuggestFrameSizeWithConstraints(CTFramesetterRef framesetter, CFRange stringRange,
                                                    NSDictionary* frameAttributes, CGSize constraints,
                                                    CFRange* fitRange);
