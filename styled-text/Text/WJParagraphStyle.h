#pragma once
// How a paragraph is laid out, as the desktop text system describes it: spacing, alignment,
// indents, line heights, writing direction and tab stops. Immutable; WJMutableParagraphStyle adds
// the setters. Text attributes finally carry a CoreText paragraph style, to and from which a style
// converts: the tab stops take no part in that conversion.
//
// Alignments use CoreText's numbering (0 left, 1 right, 2 centred, 3 justified, 4 natural);
// writing directions are -1 natural, 0 left to right, 1 right to left; lengths are points.
#include "foundation/Base/TQObject.h"
#include "platform/CoreText/CTParagraphStyle.h"
#include "platform/Foundation/NSArray.h"
#include "styled-text/Text/WJTextTab.h"

class WJParagraphStyle : public TQObject {
    VORN_DECLARE_CLASS(WJParagraphStyle)
public:
    // Alignment natural, writing direction left to right, every length 0 and the default tab
    // stops: twelve left tabs, every 28 points from 28 to 336.
    WJParagraphStyle();
    // The defaults, then the values the CoreText style holds; a length it lacks is 0.
    explicit WJParagraphStyle(CTParagraphStyle* style);
    // The values of another style (the defaults without one), with a new array of its tab stops.
    explicit WJParagraphStyle(WJParagraphStyle* style);

    // The shared style of the defaults.
    static WJParagraphStyle* defaultParagraphStyle();
    // The one shared array of the default tab stops.
    static NSArray* defaultTabStops();

    float lineSpacing() const { return _lineSpacing; }
    float paragraphSpacing() const { return _paragraphSpacing; }
    uint32_t alignment() const { return _alignment; }
    float headIndent() const { return _headIndent; }
    float tailIndent() const { return _tailIndent; }
    float firstLineHeadIndent() const { return _firstLineHeadIndent; }
    float minimumLineHeight() const { return _minimumLineHeight; }
    float maximumLineHeight() const { return _maximumLineHeight; }
    int32_t baseWritingDirection() const { return _baseWritingDirection; }
    float lineHeightMultiple() const { return _lineHeightMultiple; }
    float paragraphSpacingBefore() const { return _paragraphSpacingBefore; }
    float defaultTabInterval() const { return _defaultTabInterval; }
    NSArray* tabStops() const { return _tabStops.get(); }

    // A new CoreText style of exactly the settings that differ from CoreText's own defaults: each
    // length that is not 0, the writing direction unless natural and the alignment unless natural.
    Ref<CTParagraphStyle> copyCTParagraphStyle() const;

    id copy() override { return this; }
    // A new WJMutableParagraphStyle of the same values.
    id mutableCopy() override;

protected:
    float _lineSpacing = 0;
    float _paragraphSpacing = 0;
    uint32_t _alignment = kCTTextAlignmentNatural;
    float _headIndent = 0;
    float _tailIndent = 0;
    float _firstLineHeadIndent = 0;
    float _minimumLineHeight = 0;
    float _maximumLineHeight = 0;
    int32_t _baseWritingDirection = kCTWritingDirectionLeftToRight;
    float _lineHeightMultiple = 0;
    float _paragraphSpacingBefore = 0;
    float _defaultTabInterval = 0;
    Ref<NSArray> _tabStops;

private:
    struct LengthSetting {
        CTParagraphStyleSpecifier specifier;
        float WJParagraphStyle::*field;
    };
    // The lengths in the order in which the conversion takes them, both ways.
    static const LengthSetting lengthSettings[10];
};
