/*
 * Writes an attributed string as one RTF group: the font table, the colour table, then the text
 * with formatting words in front of the characters where something changes. The tables must come
 * first, because building them fills the maps from which the text takes its font and colour
 * numbers. The text opens no groups of its own; members remember the values last written, and the
 * words state differences from them, including turning things off. Those members are not reset
 * between runs of _writeRTFData, which is why rtfDataForAttributedString makes a new writer for
 * each string.
 */
#include "ui-library/RTF/YJIRTFWriter.h"

#include <cmath>

#include "foundation/OpenStepExtensions/NSAttributedString+TQExtensions.h"
#include "platform/CoreText/CTParagraphStyle.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSNull.h"
#include "platform/Foundation/NSNumber.h"
#include "styled-text/Text/WJFontDescriptor.h"
#include "styled-text/Text/WJTextAttributeNames.h"
#include "ui-library/RTF/YJIRTFColorTableEntry.h"

VORN_DEFINE_CLASS(YJIRTFWriter, TQObject)

namespace {

// 6 inches: the line from which the reader measures a right indent.
constexpr int32_t kLineWidthTwips = 8640;

struct UnderlineWord {
    uint32_t value;
    const char* word;
};

// A plain single underline, value 1, is not listed: the lookup falls back to "ul" for it and for
// other values without a word here.
constexpr UnderlineWord underlineWords[] = {
    {0x0101, "uld"},  {0x0201, "uldash"}, {0x0301, "uldashd"},  {0x0401, "uldashdd"},   {9, "uldb"},
    {2, "ulth"},      {0x0102, "ulthd"},  {0x0202, "ulthdash"}, {0x0302, "ulthdashd"}, {0x0402, "ulthdashdd"},
};

// A length in points as the nearest whole twips: the reader's points are 32-bit float products
// a little off the exact value, which truncation would take down a twip (999.55 points to 19990
// twips instead of 19991). Values no number of twips can hold saturate.
int32_t twipsOf(double points) {
    double twips = std::round(points * 20.0);
    // Checked first, since clamp passes a NaN through and converting that to an integer is
    // undefined.
    if (std::isnan(twips))
        return 0;
    // The bound also leaves room for the sums made later: an indent of 1e9 less one of -1e9 is
    // 2e9, which still fits in 32 bits.
    return int32_t(std::clamp(twips, -1e9, 1e9));
}

}  // namespace

// A null string is written as an empty one, so the result is still a complete document with both
// tables.
Ref<NSData> YJIRTFWriter::rtfDataForAttributedString(NSAttributedString* string) {
    auto writer = make<YJIRTFWriter>();
    writer->setAttributedString(string ? string : make<NSAttributedString>().get());
    YJIRTFDataBuffer buffer;
    writer->_writeRTFData(buffer);
    return make<NSData>(buffer.takeBytes());
}

void YJIRTFWriter::_writeRTFData(YJIRTFDataBuffer& buffer) {
    // The helpers write through this member. It points at the caller's buffer just for the length
    // of this call and is cleared at the end.
    _dataBuffer = &buffer;
    buffer.append("{\\rtf1\\ansi\n");
    _writeFontTable();
    _writeColorTable();
    std::u16string_view characters = _attributedString->characters();
    NSRange whole = NSMakeRange(0, _attributedString->length());
    NSUInteger runEnd = 0;
    NSDictionary* attributes = nullptr;
    bool beginningOfParagraph = true;
    for (NSUInteger index = 0; index < characters.size(); ++index) {
        // runEnd starts at 0, so the first character takes this branch and attributes is set
        // before it is used. The longest range joins neighbouring runs with equal attributes,
        // which saves needless comparisons.
        if (index == runEnd) {
            NSRange run;
            attributes = _attributedString->attributesAtIndex_longestEffectiveRange_inRange(index, &run, whole);
            runEnd = NSMaxRange(run);
            // A run that starts in the middle of a paragraph writes no paragraph words, so the
            // style at a paragraph's first character decides for the whole of it.
            _writeAttributes_beginningOfParagraph(attributes, beginningOfParagraph);
        } else if (beginningOfParagraph) {
            // A run that goes on past a line feed: the new paragraph still states its own
            // paragraph words, or it would keep those of the last paragraph that changed them.
            _writeParagraphAttributes(attributes);
        }
        char16_t unit = characters[index];
        // Characters go out one UTF-16 unit at a time, so a surrogate pair is written as two
        // units.
        YJIRTFWriteEscapedCharacter(buffer, unit);
        // A line feed is the one character that starts a new paragraph here.
        beginningOfParagraph = unit == u'\n';
    }
    buffer.append('}');
    _dataBuffer = nullptr;
}

// Returns the cached entry itself, so that _writeFontTable can store the table index in it for the
// later pass over the text. Text without a font shares one entry under the null key, described as
// Helvetica at 12 points.
YJIRTFWriter::RunFont& YJIRTFWriter::runFont(NSDictionary* attributes) {
    // Runs share a handful of fonts, and describing a font is far dearer than finding it here.
    auto* font = cast<CTFont>(attributes->objectForKey(kCTFontAttributeName));
    auto cached = _runFonts.find(font);
    if (cached != _runFonts.end())
        return cached->second;
    Ref<WJFontDescriptor> descriptor = font ? WJFontDescriptor::initWithFont(font)
                                            : WJFontDescriptor::initWithFamily_size(NS("Helvetica"), 12);
    RunFont facts;
    facts.font = font;
    facts.name = font ? descriptor->fontName() : Ref<NSString>(NS("Helvetica"));
    // RTF sizes are in half points: 12.5 points become 25. The clamp comes before the doubling and
    // keeps the result far inside 32 bits.
    facts.halfPoints = int32_t(std::lround(std::clamp(double(descriptor->size()), 0.0, 1e6) * 2.0));
    facts.bold = descriptor->bold();
    facts.italic = descriptor->italic();
    return _runFonts.emplace(font, std::move(facts)).first->second;
}

// Walks the runs once, giving font names numbers in the order they first appear. Both maps are
// cleared together, as the cached fonts hold indexes into the registered names.
void YJIRTFWriter::_writeFontTable() {
    _registeredFonts.clear();
    _runFonts.clear();
    _dataBuffer->append("{\\fonttbl");
    NSUInteger length = _attributedString->length();
    for (NSUInteger index = 0; index < length;) {
        NSRange run;
        NSDictionary* attributes = _attributedString->attributesAtIndex_effectiveRange(index, &run);
        RunFont& font = runFont(attributes);
        // A negative index means that this font has not been matched to a table entry yet; later
        // runs in the same font skip the lookup by name.
        if (font.index < 0) {
            // Fonts of one name, in several sizes or made apart, share an entry.
            auto [entry, added] = _registeredFonts.try_emplace(std::u16string(font.name->characters()),
                                                               int32_t(_registeredFonts.size()));
            if (added)
                _writeFontTableEntryWithIndex_name(entry->second, font.name);
            // The number is the map's size before the insertion, so the names get 0, 1, 2 and so
            // on, in step with the entries written.
            font.index = entry->second;
        }
        index = NSMaxRange(run);
    }
    _dataBuffer->append("}\n");
}

// For index 0 and the name Times this writes \f0\fnil\fcharset0 Times; with the space ending the
// last keyword.
void YJIRTFWriter::_writeFontTableEntryWithIndex_name(int32_t index, NSString* name) {
    _dataBuffer->append("\\f");
    _dataBuffer->appendInteger(index);
    _dataBuffer->append("\\fnil\\fcharset0 ");
    for (char16_t unit : name->characters()) {
        // The semicolon would end the entry.
        if (unit == u';')
            _dataBuffer->append("\\'3b");
        else
            YJIRTFWriteEscapedCharacter(*_dataBuffer, unit);
    }
    // This semicolon is the real end of the entry and must not be escaped.
    _dataBuffer->append(';');
}

void YJIRTFWriter::_writeColorTable() {
    _registeredColors.clear();
    _dataBuffer->append("{\\colortbl");
    // Row 0 is the entry for no colour, so index 0 can be used in the text to take a colour away.
    auto none = make<YJIRTFColorTableEntry>(nullptr);
    none->writeToDataBuffer(*_dataBuffer);
    _registeredColors.emplace(none->hash(), 0);
    NSRange whole = NSMakeRange(0, _attributedString->length());
    // Text and background colours share one table, so a colour used for both has a single row.
    for (NSString* key : {kCTForegroundColorAttributeName, WJBackgroundColorAttributeName}) {
        Ref<NSArray> colors = valuesOfAttribute_inRange(_attributedString, key, whole)->allObjects();
        for (NSUInteger i = 0; i < colors->count(); ++i) {
            auto* color = cast<CGColor>(colors->objectAtIndex(i));
            if (!color)
                continue;
            auto entry = make<YJIRTFColorTableEntry>(color);
            // Colours count as the same when their entries have the same hash, even if they are
            // separate objects.
            if (_registeredColors.contains(entry->hash()))
                continue;
            entry->writeToDataBuffer(*_dataBuffer);
            // A row is written and registered together, and the number is the map's size before
            // the insertion, so it equals the row's place in the table: the first real colour gets
            // 1.
            _registeredColors.emplace(entry->hash(), int32_t(_registeredColors.size()));
        }
    }
    _dataBuffer->append("}\n");
}

// A missing attribute or a value that is not a colour becomes the entry for no colour and finds
// row 0. A colour that was not registered also gives 0.
int32_t YJIRTFWriter::colorIndex(NSObject* color) const {
    auto entry = make<YJIRTFColorTableEntry>(cast<CGColor>(color));
    auto found = _registeredColors.find(entry->hash());
    return found == _registeredColors.end() ? 0 : found->second;
}

void YJIRTFWriter::_writeAttributes_beginningOfParagraph(NSDictionary* attributes, bool beginningOfParagraph) {
    _writeFontAttributes(attributes);
    _writeColorAttributes(attributes);
    if (beginningOfParagraph)
        _writeParagraphAttributes(attributes);
}

void YJIRTFWriter::_writeFontAttributes(NSDictionary* attributes) {
    YJIRTFDataBuffer& buffer = *_dataBuffer;
    const RunFont& font = runFont(attributes);
    int32_t halfPoints = font.halfPoints;
    // A font that the table pass did not number still has a negative index and is written as font
    // 0.
    int32_t fontIndex = std::max(font.index, 0);
    bool bold = font.bold;
    bool italic = font.italic;
    // Taken before the font index is updated below, because the size, bold and italic checks still
    // need to know whether this is the first run.
    bool first = _fontIndex == -1;
    bool wrote = false;
    // The first run states its font and size whatever they are. Bold and italic are then written
    // just when they are on, since a reader starts with both off.
    if (first || fontIndex != _fontIndex) {
        buffer.append("\\f");
        buffer.appendInteger(fontIndex);
        _fontIndex = fontIndex;
        wrote = true;
    }
    if (first || halfPoints != _fontSize) {
        buffer.append("\\fs");
        buffer.appendInteger(halfPoints);
        _fontSize = halfPoints;
        wrote = true;
    }
    if (first ? bold : bold != _bold) {
        buffer.append(bold ? "\\b" : "\\b0");
        _bold = bold;
        wrote = true;
    }
    if (first ? italic : italic != _italic) {
        buffer.append(italic ? "\\i" : "\\i0");
        _italic = italic;
        wrote = true;
    }

    auto* underlineNumber = cast<NSNumber>(attributes->objectForKey(kCTUnderlineStyleAttributeName));
    uint32_t underline = underlineNumber ? underlineNumber->unsignedIntValue() : 0;
    if (underline != _underline) {
        // A value without a line style in its low byte ends the underline, even if it carries a
        // pattern.
        if (underline & 0xFF) {
            const char* word = "ul";
            for (const UnderlineWord& entry : underlineWords)
                if (entry.value == underline)
                    word = entry.word;
            buffer.append('\\');
            buffer.append(word);
        } else {
            buffer.append("\\ul0");
        }
        _underline = underline;
        wrote = true;
    }

    auto* superscriptNumber = cast<NSNumber>(attributes->objectForKey(kCTSuperscriptAttributeName));
    int32_t superscript = superscriptNumber ? superscriptNumber->intValue() : 0;
    if (superscript != _superscript) {
        // \super and \sub each move the level by one, so a step back towards or across 0 starts
        // over from 0: going from 2 to 1 writes \nosupersub\super, and going from 1 to 2 just one
        // more \super.
        if ((superscript < _superscript && _superscript > 0) || (superscript > _superscript && _superscript < 0)) {
            buffer.append("\\nosupersub");
            _superscript = 0;
        }
        for (; _superscript < superscript; ++_superscript)
            buffer.append("\\super");
        for (; _superscript > superscript; --_superscript)
            buffer.append("\\sub");
        wrote = true;
    }
    // One space ends the last keyword and is consumed by the reader. Without it, text such as
    // "old" after \b would be read as part of the word.
    if (wrote)
        buffer.append(' ');
}

// Each colour word brings its own space, so it does not depend on what was written before or after
// it.
void YJIRTFWriter::_writeColorAttributes(NSDictionary* attributes) {
    int32_t foreground = colorIndex(attributes->objectForKey(kCTForegroundColorAttributeName));
    if (foreground != _foregroundColorIndex) {
        _dataBuffer->append("\\cf");
        _dataBuffer->appendInteger(foreground);
        _dataBuffer->append(' ');
        _foregroundColorIndex = foreground;
    }
    int32_t background = colorIndex(attributes->objectForKey(WJBackgroundColorAttributeName));
    if (background != _backgroundColorIndex) {
        _dataBuffer->append("\\cb");
        _dataBuffer->appendInteger(background);
        _dataBuffer->append(' ');
        _backgroundColorIndex = background;
    }
}

// Text without a paragraph style is treated as natural alignment with indents of 0, so it also
// undoes the settings of a styled paragraph before it.
void YJIRTFWriter::_writeParagraphAttributes(NSDictionary* attributes) {
    YJIRTFDataBuffer& buffer = *_dataBuffer;
    auto* style = cast<CTParagraphStyle>(attributes->objectForKey(kCTParagraphStyleAttributeName));
    int32_t alignment = style ? style->alignment() : kCTTextAlignmentNatural;
    double firstLineHeadIndent = style ? style->number(kCTParagraphStyleSpecifierFirstLineHeadIndent) : 0;
    double headIndent = style ? style->number(kCTParagraphStyleSpecifierHeadIndent) : 0;
    double tailIndent = style ? style->number(kCTParagraphStyleSpecifierTailIndent) : 0;
    bool wrote = false;
    if (alignment != _alignment) {
        // CoreText's left (0) and natural (4) alignments both end up as \ql.
        buffer.append(alignment == 1 ? "\\qr" : alignment == 2 ? "\\qc" : alignment == 3 ? "\\qj" : "\\ql");
        _alignment = alignment;
        wrote = true;
    }
    int32_t leftIndent = twipsOf(headIndent);
    // RTF counts the first line from the left indent: a first line at 15 points and a head indent
    // of 20 give 300 - 400 = -100. Both are rounded before the subtraction, so adding the left
    // indent back gives the first line's exact twips.
    int32_t firstLineIndent = twipsOf(firstLineHeadIndent) - leftIndent;
    if (firstLineIndent != _firstLineIndent) {
        buffer.append("\\fi");
        buffer.appendInteger(firstLineIndent);
        _firstLineIndent = firstLineIndent;
        wrote = true;
    }
    if (leftIndent != _leftIndent) {
        buffer.append("\\li");
        buffer.appendInteger(leftIndent);
        _leftIndent = leftIndent;
        wrote = true;
    }
    // The reverse of the reader's sum: a tail indent of 396 points is 7920 twips and gives \ri720.
    // Without a style the tail counts as 0, which gives 8640.
    int32_t rightIndent = kLineWidthTwips - twipsOf(tailIndent);
    if (rightIndent != _rightIndent) {
        buffer.append("\\ri");
        buffer.appendInteger(rightIndent);
        _rightIndent = rightIndent;
        wrote = true;
    }
    // The line feed ends the last keyword and adds nothing to the text, because the reader drops
    // raw line breaks.
    if (wrote)
        buffer.append('\n');
}
