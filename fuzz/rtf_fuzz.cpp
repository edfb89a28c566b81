// Reads arbitrary bytes as RTF, as a paste from any program would arrive, writes what was read
// and reads that again: the second reading must give the same text and the same formatting.
// Paragraph formatting is written once at each paragraph's start, so the second reading gives a
// whole paragraph the formatting its first character had.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "ui-library/RTF/YJIRTFTestSupport.h"
#include "ui-library/RTF/YJIRTFWriter.h"

namespace {

// Every byte as the character of the same number, as an RTF file's bytes above 127 are text.
Ref<NSString> latin1String(const uint8_t* data, size_t size) {
    std::u16string characters(data, data + size);
    return NSString::stringWithUTF16(std::move(characters));
}

// No tail indent and a tail indent of 0 mean the same: none.
double tailIndentOf(const RTFRunValues& values) { return std::isnan(values.tailIndent) ? 0 : values.tailIndent; }

bool sameCharacterValues(const RTFRunValues& a, const RTFRunValues& b) {
    return a.fontName == b.fontName && a.fontSize == b.fontSize && a.bold == b.bold && a.italic == b.italic && a.foreground == b.foreground &&
           a.background == b.background && a.underline == b.underline && a.superscript == b.superscript;
}

bool sameParagraphValues(const RTFRunValues& a, const RTFRunValues& b) {
    return a.alignment == b.alignment && a.firstLineHeadIndent == b.firstLineHeadIndent &&
           a.headIndent == b.headIndent && tailIndentOf(a) == tailIndentOf(b);
}

// The values at one index after another, worked out once for each run.
class RunCursor {
public:
    explicit RunCursor(NSAttributedString* string) : _string(string) {}
    const RTFRunValues& at(NSUInteger index) {
        if (index >= _end) {
            NSRange run;
            _string->attributesAtIndex_effectiveRange(index, &run);
            _end = NSMaxRange(run);
            _values = rtfRunValuesAt(_string, index);
        }
        return _values;
    }

private:
    NSAttributedString* _string;
    NSUInteger _end = 0;
    RTFRunValues _values;
};

[[noreturn]] void fail(const char* what, NSUInteger index, std::string_view written) {
    fprintf(stderr, "%s at index %lu; written:\n%.*s\n", what, static_cast<unsigned long>(index),
            static_cast<int>(written.size()), written.data());
    abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Ref<NSAttributedString> first = YJIRTFReader::parseRTFString(latin1String(data, size));
    // Groups nested too deeply: nothing was read, which is the answer.
    if (!first)
        return 0;
    Ref<NSData> written = YJIRTFWriter::rtfDataForAttributedString(first);
    Ref<NSAttributedString> second = YJIRTFReader::parseRTFString(latin1String(written->bytes(), written->view().size()));
    if (!second)
        fail("the written RTF did not read", 0, written->view());
    if (second->characters() != first->characters())
        fail("the text differs", 0, written->view());

    RunCursor expectedRuns(first), readRuns(second);
    std::u16string_view characters = first->characters();
    RTFRunValues paragraphStart;
    for (NSUInteger index = 0; index < first->length(); ++index) {
        const RTFRunValues& expected = expectedRuns.at(index);
        const RTFRunValues& read = readRuns.at(index);
        if (index == 0 || characters[index - 1] == u'\n')
            paragraphStart = expected;
        if (!sameCharacterValues(expected, read))
            fail("the character formatting differs", index, written->view());
        if (!sameParagraphValues(paragraphStart, read))
            fail("the paragraph formatting differs", index, written->view());
    }
    return 0;
}
