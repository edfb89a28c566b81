#pragma once
// Writes an attributed string of CoreText attributes as RTF: a font table, a colour table, then
// the text with each control word written only where its value changes. What it writes is what
// the RTF reader reads back: fonts by name, half-point sizes, bold, italic, CoreText's underline
// styles, superscript levels, foreground and background colours, paragraph alignment and
// indents, and every character above 127 as a Unicode escape.
#include <string>
#include <unordered_map>

#include "foundation/Base/TQObject.h"
#include "platform/CoreText/CTFont.h"
#include "platform/Foundation/NSAttributedString.h"
#include "platform/Foundation/NSData.h"
#include "ui-library/RTF/YJIRTFDataBuffer.h"

class YJIRTFWriter : public TQObject {
    VORN_DECLARE_CLASS(YJIRTFWriter)
public:
    static Ref<NSData> rtfDataForAttributedString(NSAttributedString* string);

    YJIRTFWriter() = default;

    NSAttributedString* attributedString() const { return _attributedString.get(); }
    void setAttributedString(NSAttributedString* string) { _attributedString = string; }

    void _writeRTFData(YJIRTFDataBuffer& buffer);
    void _writeFontTable();
    void _writeFontTableEntryWithIndex_name(int32_t index, NSString* name);
    void _writeColorTable();
    void _writeAttributes_beginningOfParagraph(NSDictionary* attributes, bool beginningOfParagraph);
    void _writeFontAttributes(NSDictionary* attributes);
    void _writeColorAttributes(NSDictionary* attributes);
    void _writeParagraphAttributes(NSDictionary* attributes);

private:
    // What the writer needs of a run's font.
    struct RunFont {
        Ref<CTFont> font;
        Ref<NSString> name;
        int32_t halfPoints = 0;
        bool bold = false;
        bool italic = false;
        // In the font table; -1 until the table is written.
        int32_t index = -1;
    };
    RunFont& runFont(NSDictionary* attributes);
    int32_t colorIndex(NSObject* color) const;

    Ref<NSAttributedString> _attributedString;
    // By the entry's hash, which tells entries apart.
    std::unordered_map<NSUInteger, int32_t> _registeredColors;
    std::unordered_map<std::u16string, int32_t> _registeredFonts;
    // By font, null for runs without one.
    std::unordered_map<CTFont*, RunFont> _runFonts;
    YJIRTFDataBuffer* _dataBuffer = nullptr;

    // The values last written.
    bool _bold = false;
    bool _italic = false;
    int32_t _fontSize = -1;
    int32_t _fontIndex = -1;
    int32_t _foregroundColorIndex = -1;
    int32_t _backgroundColorIndex = 0;
    uint32_t _underline = 0;
    int32_t _superscript = 0;
    int32_t _alignment = 0;
    int32_t _firstLineIndent = 0;
    int32_t _leftIndent = 0;
    int32_t _rightIndent = 0;
};
