#pragma once
// The formatting in force at one point of an RTF text. Every group works on a copy of the state
// around it, so a keyword acts until its group ends. The text attributes a state stands for are
// built once and kept until one of the values they depend on changes, so that the pieces of a
// run of equal formatting share one dictionary.
#include "foundation/Base/TQObject.h"
#include "platform/CoreGraphics/CGColor.h"
#include "platform/Foundation/NSMutableString.h"
#include "platform/Foundation/NSStringEncoding.h"

class YJIRTFReader;

class YJIRTFReaderState : public TQObject {
    VORN_DECLARE_CLASS(YJIRTFReaderState)
public:
    // A right indent of this value means that none was given.
    static constexpr int32_t kNoRightIndent = -999999;
    // Twips are points × 20; 8640 twips (6 inches) is the line from which a right indent is
    // measured, since CoreText measures a positive tail indent from the leading margin.
    static constexpr int32_t kLineWidthTwips = 8640;

    YJIRTFReaderState() = default;
    // A copy sharing the alternate destination and the colours, without cached attributes.
    explicit YJIRTFReaderState(YJIRTFReaderState* state);
    id copy() override;

    // The code page of the font character set (the value of fcharset).
    CFStringEncoding fontEncoding() const;
    // The CoreText attributes of the text written in this state.
    NSDictionary* stringAttributesForReader(YJIRTFReader* reader);

    // Text read while it is set (the names of a font table) goes there instead of the output.
    NSMutableString* alternateDestination() const { return _alternateDestination.get(); }
    void setAlternateDestination(NSMutableString* destination) { _alternateDestination = destination; }
    CFStringEncoding stringEncoding() const { return _stringEncoding; }
    void setStringEncoding(CFStringEncoding encoding) { _stringEncoding = encoding; }
    CGColor* foregroundColor() const { return _foregroundColor.get(); }
    void setForegroundColor(CGColor* color);
    CGColor* backgroundColor() const { return _backgroundColor.get(); }
    void setBackgroundColor(CGColor* color);
    float fontSize() const { return _fontSize; }
    void setFontSize(float size) { _fontSize = size, _resetCache(); }
    int32_t fontNumber() const { return _fontNumber; }
    void setFontNumber(int32_t number) { _fontNumber = number, _resetCache(); }
    int32_t fontCharacterSet() const { return _fontCharacterSet; }
    void setFontCharacterSet(int32_t characterSet) { _fontCharacterSet = characterSet; }
    uint32_t underlineStyle() const { return _underline; }
    void setUnderlineStyle(uint32_t style) { _underline = style, _resetCache(); }
    int32_t superscript() const { return _superscript; }
    void setSuperscript(int32_t level) { _superscript = level, _resetCache(); }
    int32_t unicodeSkipCount() const { return _unicodeSkipCount; }
    void setUnicodeSkipCount(int32_t count) { _unicodeSkipCount = count; }
    bool discardText() const { return _discardText; }
    void setDiscardText(bool discard) { _discardText = discard; }
    bool bold() const { return _bold; }
    void setBold(bool bold) { _bold = bold, _resetCache(); }
    bool italic() const { return _italic; }
    void setItalic(bool italic) { _italic = italic, _resetCache(); }
    uint8_t paragraphAlignment() const { return _alignment; }
    void setParagraphAlignment(uint8_t alignment) { _alignment = alignment, _resetCache(); }
    int32_t paragraphFirstLineIndent() const { return _firstLineIndent; }
    void setParagraphFirstLineIndent(int32_t twips) { _firstLineIndent = twips, _resetCache(); }
    int32_t paragraphLeftIndent() const { return _leftIndent; }
    void setParagraphLeftIndent(int32_t twips) { _leftIndent = twips, _resetCache(); }
    int32_t paragraphRightIndent() const { return _rightIndent; }
    void setParagraphRightIndent(int32_t twips) { _rightIndent = twips, _resetCache(); }
    void resetParagraphAttributes();

private:
    void _resetCache() { _cachedAttributes = nullptr; }
    Ref<NSDictionary> newStringAttributes(YJIRTFReader* reader) const;

    Ref<NSMutableString> _alternateDestination;
    CFStringEncoding _stringEncoding = kCFStringEncodingWindowsLatin1;
    Ref<CGColor> _foregroundColor;
    Ref<CGColor> _backgroundColor;
    float _fontSize = 12.0f;
    int32_t _fontNumber = 0;
    int32_t _fontCharacterSet = 0;
    uint32_t _underline = 0;
    int32_t _superscript = 0;
    int32_t _unicodeSkipCount = 1;
    bool _discardText = false;
    bool _bold = false;
    bool _italic = false;
    uint8_t _alignment = 0;
    int32_t _firstLineIndent = 0;
    int32_t _leftIndent = 0;
    int32_t _rightIndent = kNoRightIndent;
    Ref<NSDictionary> _cachedAttributes;
};
