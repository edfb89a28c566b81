/*
 * Holds the layout values of a paragraph and converts them to and from CoreText styles. One table
 * pairs each length's specifier with its field and drives both directions, while writing direction
 * and alignment are handled apart because they are integers with a natural value. The copying and
 * converting constructors first run the default one, so whatever the source lacks has a value
 * already. The default style and the default tab stops are each built on first use and shared from
 * then on.
 */
#include "styled-text/Text/WJParagraphStyle.h"

#include "platform/Foundation/Class.h"
#include "styled-text/Text/WJMutableParagraphStyle.h"

VORN_DEFINE_CLASS(WJParagraphStyle, TQObject)

NSArray* WJParagraphStyle::defaultTabStops() {
    static NSArray* const tabStops = [] {
        auto stops = NSMutableArray::array();
        for (int i = 1; i <= 12; ++i)
            stops->addObject(make<WJTextTab>(kCTTextAlignmentLeft, float(28 * i), nullptr));
        return immortal(cast<NSArray>(stops->copy()));
    }();
    return tabStops;
}

WJParagraphStyle* WJParagraphStyle::defaultParagraphStyle() {
    static WJParagraphStyle* const style = immortal(make<WJParagraphStyle>());
    return style;
}

WJParagraphStyle::WJParagraphStyle() : _tabStops(defaultTabStops()) {}

// Delegating first means a null style still gives a complete object with the defaults.
WJParagraphStyle::WJParagraphStyle(WJParagraphStyle* style) : WJParagraphStyle() {
    if (!style)
        return;
    _lineSpacing = style->_lineSpacing;
    _paragraphSpacing = style->_paragraphSpacing;
    _alignment = style->_alignment;
    _headIndent = style->_headIndent;
    _tailIndent = style->_tailIndent;
    _firstLineHeadIndent = style->_firstLineHeadIndent;
    _minimumLineHeight = style->_minimumLineHeight;
    _maximumLineHeight = style->_maximumLineHeight;
    _baseWritingDirection = style->_baseWritingDirection;
    _lineHeightMultiple = style->_lineHeightMultiple;
    _paragraphSpacingBefore = style->_paragraphSpacingBefore;
    _defaultTabInterval = style->_defaultTabInterval;
    // A source without tab stops gives null here, replacing the default array the delegated
    // constructor had set.
    _tabStops = style->_tabStops ? NSArray::arrayWithArray(style->_tabStops) : nullptr;
}

// A new length needs a row here and a larger bound here and in the header; a bound without its row
// would leave an entry with a null field pointer.
constinit const WJParagraphStyle::LengthSetting WJParagraphStyle::lengthSettings[10] = {
    {kCTParagraphStyleSpecifierFirstLineHeadIndent, &WJParagraphStyle::_firstLineHeadIndent},
    {kCTParagraphStyleSpecifierHeadIndent, &WJParagraphStyle::_headIndent},
    {kCTParagraphStyleSpecifierTailIndent, &WJParagraphStyle::_tailIndent},
    {kCTParagraphStyleSpecifierLineSpacing, &WJParagraphStyle::_lineSpacing},
    {kCTParagraphStyleSpecifierParagraphSpacing, &WJParagraphStyle::_paragraphSpacing},
    {kCTParagraphStyleSpecifierParagraphSpacingBefore, &WJParagraphStyle::_paragraphSpacingBefore},
    {kCTParagraphStyleSpecifierLineHeightMultiple, &WJParagraphStyle::_lineHeightMultiple},
    {kCTParagraphStyleSpecifierMaximumLineHeight, &WJParagraphStyle::_maximumLineHeight},
    {kCTParagraphStyleSpecifierMinimumLineHeight, &WJParagraphStyle::_minimumLineHeight},
    {kCTParagraphStyleSpecifierDefaultTabInterval, &WJParagraphStyle::_defaultTabInterval},
};

WJParagraphStyle::WJParagraphStyle(CTParagraphStyle* style) : WJParagraphStyle() {
    for (const LengthSetting& setting : lengthSettings)
        this->*setting.field = style->isSet(setting.specifier) ? float(style->number(setting.specifier)) : 0;
    // A style without this setting keeps the default, left to right, so natural (-1), which
    // copyCTParagraphStyle leaves out, reads back as 0.
    if (style->isSet(kCTParagraphStyleSpecifierBaseWritingDirection)) {
        int8_t direction = 0;
        CTParagraphStyleGetValueForSpecifier(style, kCTParagraphStyleSpecifierBaseWritingDirection, sizeof direction,
                                             &direction);
        // Any value but 0 and 1 is stored as natural: 5 becomes -1.
        _baseWritingDirection = direction == kCTWritingDirectionLeftToRight || direction == kCTWritingDirectionRightToLeft
                                    ? direction
                                    : int8_t(kCTWritingDirectionNatural);
    }
    if (style->isSet(kCTParagraphStyleSpecifierAlignment)) {
        uint8_t alignment = 0;
        CTParagraphStyleGetValueForSpecifier(style, kCTParagraphStyleSpecifierAlignment, sizeof alignment, &alignment);
        // Values 0 to 4 are taken; a larger one, such as 9, leaves the alignment natural.
        if (alignment <= kCTTextAlignmentNatural)
            _alignment = alignment;
    }
}

Ref<CTParagraphStyle> WJParagraphStyle::copyCTParagraphStyle() const {
    // Room for the ten lengths plus the direction and the alignment, the most that can be written.
    CTParagraphStyleSetting settings[std::size(lengthSettings) + 2];
    // Each setting points at its value, so these CGFloat copies of the float fields must live
    // until CTParagraphStyleCreate has read them.
    CGFloat lengths[std::size(lengthSettings)];
    size_t count = 0;
    for (size_t i = 0; i < std::size(lengthSettings); ++i) {
        lengths[i] = this->*lengthSettings[i].field;
        if (lengths[i] != 0)
            settings[count++] = {lengthSettings[i].specifier, sizeof(CGFloat), &lengths[i]};
    }
    // Declared outside the condition because the setting keeps its address, and typed as
    // CoreText's own type so that the size passed matches.
    const auto direction = CTWritingDirection(_baseWritingDirection);
    if (_baseWritingDirection == kCTWritingDirectionLeftToRight || _baseWritingDirection == kCTWritingDirectionRightToLeft)
        settings[count++] = {kCTParagraphStyleSpecifierBaseWritingDirection, sizeof direction, &direction};
    const auto alignment = CTTextAlignment(_alignment);
    // Only 0 to 3 are written; natural (4) and anything above it are left out.
    if (_alignment < kCTTextAlignmentNatural)
        settings[count++] = {kCTParagraphStyleSpecifierAlignment, sizeof alignment, &alignment};
    return CTParagraphStyleCreate(settings, count);
}

id WJParagraphStyle::mutableCopy() { return make<WJMutableParagraphStyle>(this); }
