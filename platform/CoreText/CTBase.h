#pragma once
// The scalar types and attribute names the text interface shares, in the platform's numbers.
// Attributed text is NSAttributedString; indexes and ranges count UTF-16 units.
#include "platform/Foundation/CFCollectionCallBacks.h"
#include "platform/Foundation/CGGeometry.h"
#include "platform/Foundation/NSString.h"

struct CFRange {
    CFIndex location = 0;
    CFIndex length = 0;
    bool operator==(const CFRange&) const = default;
};

inline CFRange CFRangeMake(CFIndex location, CFIndex length) { return CFRange{location, length}; }

inline constexpr CFIndex kCFNotFound = -1;

using CGGlyph = uint16_t;

// Attribute names of attributed text.
inline constexpr NSString* kCTFontAttributeName = NS("NSFont");
inline constexpr NSString* kCTForegroundColorAttributeName = NS("CTForegroundColor");
inline constexpr NSString* kCTForegroundColorFromContextAttributeName = NS("CTForegroundColorFromContext");
inline constexpr NSString* kCTStrokeWidthAttributeName = NS("NSStrokeWidth");
inline constexpr NSString* kCTStrokeColorAttributeName = NS("NSStrokeColor");
inline constexpr NSString* kCTUnderlineStyleAttributeName = NS("NSUnderline");
inline constexpr NSString* kCTUnderlineColorAttributeName = NS("NSUnderlineColor");
inline constexpr NSString* kCTSuperscriptAttributeName = NS("NSSuperScript");
inline constexpr NSString* kCTParagraphStyleAttributeName = NS("NSParagraphStyle");
inline constexpr NSString* kCTRunDelegateAttributeName = NS("CTRunDelegate");

// The low byte is the line's style; the by-word bit underlines words but not the white space
// between them.
enum CTUnderlineStyle : int32_t {
    kCTUnderlineStyleNone = 0x00,
    kCTUnderlineStyleSingle = 0x01,
    kCTUnderlineStyleThick = 0x02,
    kCTUnderlineStyleDouble = 0x09,
};
inline constexpr int32_t kCTUnderlineByWord = 0x8000;
