#pragma once
// How a paragraph's lines break, align, indent and stack, made from a list of settings and read
// back one setting at a time. A setting not given reads as the platform's default.
#include <array>
#include <optional>

#include "platform/CoreText/CTBase.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSDictionary.h"

enum CTTextAlignment : uint8_t {
    kCTTextAlignmentLeft = 0,
    kCTTextAlignmentRight = 1,
    kCTTextAlignmentCenter = 2,
    kCTTextAlignmentJustified = 3,
    kCTTextAlignmentNatural = 4,
    kCTLeftTextAlignment = 0,
    kCTRightTextAlignment = 1,
    kCTCenterTextAlignment = 2,
    kCTJustifiedTextAlignment = 3,
    kCTNaturalTextAlignment = 4,
};

enum CTLineBreakMode : uint8_t {
    kCTLineBreakByWordWrapping = 0,
    kCTLineBreakByCharWrapping = 1,
    kCTLineBreakByClipping = 2,
    kCTLineBreakByTruncatingHead = 3,
    kCTLineBreakByTruncatingTail = 4,
    kCTLineBreakByTruncatingMiddle = 5,
};

enum CTWritingDirection : int8_t {
    kCTWritingDirectionNatural = -1,
    kCTWritingDirectionLeftToRight = 0,
    kCTWritingDirectionRightToLeft = 1,
};

// The type of each value: CTTextAlignment, CTLineBreakMode and CTWritingDirection take one byte,
// the tab stops an NSArray* of CTTextTab, every other setting a CGFloat.
enum CTParagraphStyleSpecifier : uint32_t {
    kCTParagraphStyleSpecifierAlignment = 0,
    kCTParagraphStyleSpecifierFirstLineHeadIndent = 1,
    kCTParagraphStyleSpecifierHeadIndent = 2,
    kCTParagraphStyleSpecifierTailIndent = 3,
    kCTParagraphStyleSpecifierTabStops = 4,
    kCTParagraphStyleSpecifierDefaultTabInterval = 5,
    kCTParagraphStyleSpecifierLineBreakMode = 6,
    kCTParagraphStyleSpecifierLineHeightMultiple = 7,
    kCTParagraphStyleSpecifierMaximumLineHeight = 8,
    kCTParagraphStyleSpecifierMinimumLineHeight = 9,
    kCTParagraphStyleSpecifierLineSpacing = 10,
    kCTParagraphStyleSpecifierParagraphSpacing = 11,
    kCTParagraphStyleSpecifierParagraphSpacingBefore = 12,
    kCTParagraphStyleSpecifierBaseWritingDirection = 13,
    kCTParagraphStyleSpecifierMaximumLineSpacing = 14,
    kCTParagraphStyleSpecifierMinimumLineSpacing = 15,
    kCTParagraphStyleSpecifierLineSpacingAdjustment = 16,
    kCTParagraphStyleSpecifierCount = 17,
};

struct CTParagraphStyleSetting {
    CTParagraphStyleSpecifier spec;
    size_t valueSize;
    const void* value;
};

// A tab stop: where it stands from the line's head and how text lines up against it.
class CTTextTab : public NSObject {
    VORN_DECLARE_CLASS(CTTextTab)
public:
    CTTextTab(CTTextAlignment alignment, double location, NSDictionary* options)
        : _alignment(alignment), _location(location), _options(options) {}
    CTTextAlignment alignment() const { return _alignment; }
    double location() const { return _location; }
    NSDictionary* options() const { return _options.get(); }
    bool isEqual(NSObject* other) override;
    NSUInteger hash() override { return static_cast<NSUInteger>(_location) ^ _alignment; }

private:
    CTTextAlignment _alignment;
    double _location;
    Ref<NSDictionary> _options;
};

using CTTextTabRef = CTTextTab*;
Ref<CTTextTab> CTTextTabCreate(CTTextAlignment alignment, double location, NSDictionary* options);
CTTextAlignment CTTextTabGetAlignment(CTTextTabRef tab);
double CTTextTabGetLocation(CTTextTabRef tab);
NSDictionary* CTTextTabGetOptions(CTTextTabRef tab);

class CTParagraphStyle : public NSObject {
    VORN_DECLARE_CLASS(CTParagraphStyle)
public:
    // Twelve left tab stops 28 points apart.
    static constexpr CGFloat DefaultTabSpacing = 28;

    CTParagraphStyle() = default;

    // Each setting's value, or the default when it was not given.
    CTTextAlignment alignment() const { return CTTextAlignment(number(kCTParagraphStyleSpecifierAlignment)); }
    CTLineBreakMode lineBreakMode() const { return CTLineBreakMode(number(kCTParagraphStyleSpecifierLineBreakMode)); }
    CTWritingDirection baseWritingDirection() const {
        return CTWritingDirection(number(kCTParagraphStyleSpecifierBaseWritingDirection));
    }
    CGFloat number(CTParagraphStyleSpecifier specifier) const;
    NSArray* tabStops() const;
    bool isSet(CTParagraphStyleSpecifier specifier) const;

    bool set(const CTParagraphStyleSetting& setting);
    bool get(CTParagraphStyleSpecifier specifier, size_t size, void* buffer) const;

    bool isEqual(NSObject* other) override;
    NSUInteger hash() override;
    id copy() override { return this; }

private:
    std::array<std::optional<CGFloat>, kCTParagraphStyleSpecifierCount> _numbers;
    Ref<NSArray> _tabStops;
    bool _tabStopsSet = false;
};

using CTParagraphStyleRef = CTParagraphStyle*;

// Settings of an unknown specifier or of the wrong value size are left out.
Ref<CTParagraphStyle> CTParagraphStyleCreate(const CTParagraphStyleSetting* settings, size_t settingCount);
Ref<CTParagraphStyle> CTParagraphStyleCreateCopy(CTParagraphStyleRef style);
// Writes the setting's value (the default when the style has none) into the buffer; false for an
// unknown specifier or a buffer of another size than the value's.
bool CTParagraphStyleGetValueForSpecifier(CTParagraphStyleRef style, CTParagraphStyleSpecifier specifier,
                                          size_t valueBufferSize, void* valueBuffer);
