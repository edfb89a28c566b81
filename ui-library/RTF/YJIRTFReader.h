#pragma once
// Reads RTF into an attributed string of CoreText attributes (font, foreground colour, underline,
// superscript, paragraph style) and the text system's background colour. It follows groups,
// font and colour tables, character sets, sizes, bold, italic, underline styles, super- and
// subscript, colours, paragraph alignment and indents, and Unicode and byte escapes; it drops
// document information, headers, footers, footnotes, pictures and style sheets.
//
// RTF comes from any program, so the reader holds its ground against any input: time and memory
// stay linear in the text, numbers saturate to 32 bits, lookups stay inside their tables, and
// groups nested deeper than kMaximumGroupDepth end the parse with nothing read.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Base/TQObject.h"
#include "platform/CoreGraphics/CGColor.h"
#include "platform/Foundation/NSAttributedString.h"
#include "platform/Foundation/NSStringEncoding.h"
#include "ui-library/RTF/YJIRTFReaderAction.h"
#include "ui-library/RTF/YJIRTFReaderFontTableEntry.h"
#include "ui-library/RTF/YJIRTFReaderState.h"

class YJIRTFReader : public TQObject {
    VORN_DECLARE_CLASS(YJIRTFReader)
public:
    static constexpr NSUInteger kMaximumGroupDepth = 1000;

    // The text the RTF spells; null, with the offset logged, when its groups nest too deeply.
    static Ref<NSAttributedString> parseRTFString(NSString* string);
    // Reads the whole string at once.
    explicit YJIRTFReader(NSString* string);

    NSMutableAttributedString* attributedString() const { return _attributedString.get(); }
    void setAttributedString(NSMutableAttributedString* string) { _attributedString = string; }
    YJIRTFReaderState* currentState() const { return _currentState.get(); }

    // The reader's operation of the name that a keyword action calls, or null.
    static YJIRTFReaderSelectorAction::Operation operationNamed(NSString* name);

    // The actions of the keywords.
    void _actionSkipDestination();
    void _actionAppendString(std::u16string_view text);
    void _actionSetUnicodeSkipCount(int32_t count);
    void _actionInsertUnicodeCharacter(int32_t value);
    void _actionInsertPageBreak();
    void _actionNewParagraph();
    void _actionParagraphDefault();
    void _actionParagraphAlignCenter() { currentState()->setParagraphAlignment(2); }
    void _actionParagraphAlignJustify() { currentState()->setParagraphAlignment(3); }
    void _actionParagraphAlignLeft() { currentState()->setParagraphAlignment(0); }
    void _actionParagraphAlignRight() { currentState()->setParagraphAlignment(1); }
    void _actionParagraphFirstLineIndent(int32_t twips);
    void _actionParagraphLeftIndent(int32_t twips);
    void _actionParagraphRightIndent(int32_t twips);
    void _actionBold(int32_t value);
    void _actionItalic(int32_t value);
    void _actionUnderline(int32_t value);
    void _actionUnderlineStyle(uint32_t style);
    void _actionFontSize(int32_t halfPoints);
    void _actionFontNumber(int32_t number);
    void _actionSuperSubScript(int32_t step);
    void _actionForegroundColor(int32_t index);
    void _actionBackgroundColor(int32_t index);
    void _actionReadColorTable();
    void _actionReadColorTableRedValue(int32_t value);
    void _actionReadColorTableGreenValue(int32_t value);
    void _actionReadColorTableBlueValue(int32_t value);
    void _addColorTableEntry();
    void _actionReadFontTable();
    void _addFontTableEntry();
    void _actionReadFontCharacterSet(int32_t characterSet);
    void _actionSkipBinaryData(int32_t length);

    // "Helvetica" and Windows Latin 1 for a number the font table does not hold.
    Ref<NSString> _fontNameAtIndex(int32_t number) const;
    CFStringEncoding _fontEncodingAtIndex(int32_t number) const;
    // Null for an index outside the table and for an entry that means no colour.
    CGColor* _colorAtIndex(int32_t index) const;

private:
    void _parseRTF();
    void _parseRTFGroupWithSemicolonAction(YJIRTFReaderAction* action);
    void _parseKeyword();
    void _parseControlSymbol();
    void _parseHexBytes();
    void _pushRTFState();
    void _popRTFState();
    void _handleKeyword(std::u16string_view keyword);
    void _handleKeyword_parameter(std::u16string_view keyword, int32_t parameter);
    void readTableWithSemicolonAction(YJIRTFReaderAction* action);
    // Nested groups and table reads in progress, against kMaximumGroupDepth.
    void checkNestingDepth();
    // Passes over the stand-in of a Unicode escape for readers without Unicode.
    void skipUnicodeFallback(int32_t count);
    // Appends a high surrogate held back for its low half as U+FFFD.
    void flushPendingHighSurrogate();
    void appendCharacters(std::u16string_view text, NSDictionary* attributes);

    bool atEnd() const { return _position >= _input.size(); }
    char16_t peek() const { return _input[_position]; }

    Ref<NSMutableAttributedString> _attributedString;
    Ref<NSString> _string;
    std::u16string_view _input;
    size_t _position = 0;
    Ref<YJIRTFReaderState> _currentState;
    std::vector<Ref<YJIRTFReaderState>> _pushedStates;
    NSUInteger _tableReadDepth = 0;
    // Entries are colours, or null for "no colour".
    std::vector<Ref<CGColor>> _colorTable;
    // By number: a table that skips numbers costs nothing for the numbers it skips.
    std::map<int32_t, Ref<YJIRTFReaderFontTableEntry>> _fontTable;
    int16_t _colorTableRed = -1;
    int16_t _colorTableGreen = -1;
    int16_t _colorTableBlue = -1;
    // A high surrogate written as a Unicode escape, waiting for the escape of its low half.
    char16_t _pendingHighSurrogate = 0;
    Ref<NSDictionary> _pendingHighSurrogateAttributes;
};
