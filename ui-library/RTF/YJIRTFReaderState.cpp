/*
 * Holds the RTF formatting values and turns them into the attribute dictionary given to the text.
 * The setters of values that show in that dictionary drop the cached one, and the next call of
 * stringAttributesForReader builds it anew and keeps it. The font name is looked up in the
 * reader's font table at build time, so a change to that table does not reach a dictionary already
 * cached. Lengths stay in twips here and become points while the paragraph style is built.
 */
#include "ui-library/RTF/YJIRTFReaderState.h"

#include "platform/CoreText/CTBase.h"
#include "platform/CoreText/CTFontDescriptor.h"
#include "platform/CoreText/CTParagraphStyle.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSNumber.h"
#include "styled-text/Text/WJFontDescriptor.h"
#include "styled-text/Text/WJTextAttributeNames.h"
#include "ui-library/RTF/YJIRTFReader.h"

VORN_DEFINE_CLASS(YJIRTFReaderState, TQObject)

YJIRTFReaderState::YJIRTFReaderState(YJIRTFReaderState* state)
    : _alternateDestination(state->_alternateDestination),
      _stringEncoding(state->_stringEncoding),
      _foregroundColor(state->_foregroundColor),
      _backgroundColor(state->_backgroundColor),
      _fontSize(state->_fontSize),
      _fontNumber(state->_fontNumber),
      _fontCharacterSet(state->_fontCharacterSet),
      _underline(state->_underline),
      _superscript(state->_superscript),
      _unicodeSkipCount(state->_unicodeSkipCount),
      _discardText(state->_discardText),
      _bold(state->_bold),
      _italic(state->_italic),
      _alignment(state->_alignment),
      _firstLineIndent(state->_firstLineIndent),
      _leftIndent(state->_leftIndent),
      _rightIndent(state->_rightIndent) {}

// The copying constructor names its values one by one, so a new member left out there would start
// a group at its default instead of the value around the group.
id YJIRTFReaderState::copy() { return make<YJIRTFReaderState>(this); }

// The comparison is by object: setting the same colour object again keeps the cached dictionary,
// while an equal colour in another object drops it. Null takes the colour away.
void YJIRTFReaderState::setForegroundColor(CGColor* color) {
    if (color == _foregroundColor.get())
        return;
    _foregroundColor = color;
    _resetCache();
}

void YJIRTFReaderState::setBackgroundColor(CGColor* color) {
    if (color == _backgroundColor.get())
        return;
    _backgroundColor = color;
    _resetCache();
}

// Character formatting is left alone. The right indent goes back to its marker and not to 0, since
// 0 is a real indent that would give a tail indent of 432 points.
void YJIRTFReaderState::resetParagraphAttributes() {
    _alignment = 0;
    _firstLineIndent = 0;
    _leftIndent = 0;
    _rightIndent = kNoRightIndent;
    _resetCache();
}

// Character sets not listed, 0 among them, fall back to Windows Latin 1. The result takes no part
// in the attributes, which is why setFontCharacterSet leaves the cache alone.
CFStringEncoding YJIRTFReaderState::fontEncoding() const {
    switch (_fontCharacterSet) {
    case 2: return kCFStringEncodingMacSymbol;
    case 77: return kCFStringEncodingMacRoman;
    case 128: return kCFStringEncodingShiftJIS;
    case 129: return kCFStringEncodingDOSKorean;
    case 130: return kCFStringEncodingWindowsKoreanJohab;
    case 134: return kCFStringEncodingDOSChineseSimplif;
    case 136: return kCFStringEncodingDOSChineseTrad;
    case 161: return kCFStringEncodingWindowsGreek;
    case 162: return kCFStringEncodingWindowsLatin5;
    case 163: return kCFStringEncodingWindowsVietnamese;
    case 177: return kCFStringEncodingWindowsHebrew;
    case 178: return kCFStringEncodingWindowsArabic;
    case 186: return kCFStringEncodingWindowsBalticRim;
    case 204: return kCFStringEncodingWindowsCyrillic;
    case 222: return kCFStringEncodingDOSThai;
    case 238: return kCFStringEncodingWindowsLatin2;
    default: return kCFStringEncodingWindowsLatin1;
    }
}

// The reader is not compared with the one the cache was built for, so a state has to stay with one
// reader. The state owns the dictionary, and a setter that resets the cache lets go of it.
NSDictionary* YJIRTFReaderState::stringAttributesForReader(YJIRTFReader* reader) {
    if (!_cachedAttributes)
        _cachedAttributes = newStringAttributes(reader);
    return _cachedAttributes.get();
}

Ref<NSDictionary> YJIRTFReaderState::newStringAttributes(YJIRTFReader* reader) const {
    auto attributes = NSMutableDictionary::dictionary();
    if (_foregroundColor)
        attributes->setObject_forKey(_foregroundColor, kCTForegroundColorAttributeName);
    if (_backgroundColor)
        attributes->setObject_forKey(_backgroundColor, WJBackgroundColorAttributeName);
    // The low byte holds the line style and the bits above it the pattern: 0x0101 is stored whole,
    // while a pattern without a line, such as 0x0100, adds no underline.
    if (_underline & 0xFF)
        attributes->setObject_forKey(NSNumber::numberWithUnsignedInt(_underline), kCTUnderlineStyleAttributeName);

    auto fontAttributes = NSMutableDictionary::dictionary();
    fontAttributes->setObject_forKey(reader->_fontNameAtIndex(_fontNumber), kCTFontNameAttribute);
    if (_fontSize > 0)
        fontAttributes->setObject_forKey(NSNumber::numberWithFloat(_fontSize), kCTFontSizeAttribute);
    Ref<WJFontDescriptor> descriptor = WJFontDescriptor::initWithFontAttributes(fontAttributes);
    // Each trait is derived from the descriptor before it, so bold and italic add up.
    if (_bold)
        descriptor = descriptor->newFontDescriptorWithBold(true);
    if (_italic)
        descriptor = descriptor->newFontDescriptorWithItalic(true);
    if (CTFont* font = descriptor->font())
        attributes->setObject_forKey(font, kCTFontAttributeName);

    if (_superscript != 0)
        attributes->setObject_forKey(NSNumber::numberWithInt(_superscript), kCTSuperscriptAttributeName);

    CTTextAlignment alignment = CTTextAlignment(_alignment);
    // The first-line indent is relative to the left indent, but CoreText wants both from the
    // margin: left 400 and first line -100 give 15 and 20 points.
    CGFloat firstLineHeadIndent = float(_leftIndent + _firstLineIndent) * 0.05f;
    CGFloat headIndent = float(_leftIndent) * 0.05f;
    CGFloat tailIndent = float(kLineWidthTwips - _rightIndent) * 0.05f;
    // The settings hold pointers to the locals above, which must live until CTParagraphStyleCreate
    // has been called.
    CTParagraphStyleSetting settings[] = {
        {kCTParagraphStyleSpecifierAlignment, sizeof alignment, &alignment},
        {kCTParagraphStyleSpecifierFirstLineHeadIndent, sizeof firstLineHeadIndent, &firstLineHeadIndent},
        {kCTParagraphStyleSpecifierHeadIndent, sizeof headIndent, &headIndent},
        {kCTParagraphStyleSpecifierTailIndent, sizeof tailIndent, &tailIndent},
    };
    // The tail indent must stay last in the array, because a count of 3 is what leaves it out when
    // no right indent was given.
    size_t settingCount = _rightIndent == kNoRightIndent ? 3 : 4;
    attributes->setObject_forKey(CTParagraphStyleCreate(settings, settingCount), kCTParagraphStyleAttributeName);
    return cast<NSDictionary>(attributes->copy());
}
