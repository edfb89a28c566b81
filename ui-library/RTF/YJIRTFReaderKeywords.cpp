// The keyword table of the RTF reader and the operations its actions call by name.
#include <unordered_map>

#include "ui-library/RTF/YJIRTFReader.h"
#include "ui-library/RTF/YJIRTFReaderKeywords.h"

namespace {

using Operation = YJIRTFReaderSelectorAction::Operation;

// Ties the name that a keyword action asks for to the function that carries it out.
struct NamedOperation {
    // Must match the string given at registration exactly. A trailing colon marks an operation
    // that uses the number; those without one ignore it.
    NSString* name;
    Operation operation;
};

// Captureless lambdas, so that each is one plain function the actions keep.
constexpr NamedOperation readerOperations[] = {
    {NS("_actionSkipDestination"), [](YJIRTFReader& r, int32_t) { r._actionSkipDestination(); }},
    {NS("_actionSetUnicodeSkipCount:"), [](YJIRTFReader& r, int32_t n) { r._actionSetUnicodeSkipCount(n); }},
    {NS("_actionInsertUnicodeCharacter:"), [](YJIRTFReader& r, int32_t n) { r._actionInsertUnicodeCharacter(n); }},
    {NS("_actionInsertPageBreak"), [](YJIRTFReader& r, int32_t) { r._actionInsertPageBreak(); }},
    {NS("_actionNewParagraph"), [](YJIRTFReader& r, int32_t) { r._actionNewParagraph(); }},
    {NS("_actionParagraphDefault"), [](YJIRTFReader& r, int32_t) { r._actionParagraphDefault(); }},
    {NS("_actionParagraphAlignCenter"), [](YJIRTFReader& r, int32_t) { r._actionParagraphAlignCenter(); }},
    {NS("_actionParagraphAlignJustify"), [](YJIRTFReader& r, int32_t) { r._actionParagraphAlignJustify(); }},
    {NS("_actionParagraphAlignLeft"), [](YJIRTFReader& r, int32_t) { r._actionParagraphAlignLeft(); }},
    {NS("_actionParagraphAlignRight"), [](YJIRTFReader& r, int32_t) { r._actionParagraphAlignRight(); }},
    {NS("_actionParagraphFirstLineIndent:"), [](YJIRTFReader& r, int32_t n) { r._actionParagraphFirstLineIndent(n); }},
    {NS("_actionParagraphLeftIndent:"), [](YJIRTFReader& r, int32_t n) { r._actionParagraphLeftIndent(n); }},
    {NS("_actionParagraphRightIndent:"), [](YJIRTFReader& r, int32_t n) { r._actionParagraphRightIndent(n); }},
    {NS("_actionBold:"), [](YJIRTFReader& r, int32_t n) { r._actionBold(n); }},
    {NS("_actionItalic:"), [](YJIRTFReader& r, int32_t n) { r._actionItalic(n); }},
    {NS("_actionUnderline:"), [](YJIRTFReader& r, int32_t n) { r._actionUnderline(n); }},
    {NS("_actionUnderlineStyle:"), [](YJIRTFReader& r, int32_t n) { r._actionUnderlineStyle(uint32_t(n)); }},
    {NS("_actionFontSize:"), [](YJIRTFReader& r, int32_t n) { r._actionFontSize(n); }},
    {NS("_actionFontNumber:"), [](YJIRTFReader& r, int32_t n) { r._actionFontNumber(n); }},
    {NS("_actionSuperSubScript:"), [](YJIRTFReader& r, int32_t n) { r._actionSuperSubScript(n); }},
    {NS("_actionForegroundColor:"), [](YJIRTFReader& r, int32_t n) { r._actionForegroundColor(n); }},
    {NS("_actionBackgroundColor:"), [](YJIRTFReader& r, int32_t n) { r._actionBackgroundColor(n); }},
    {NS("_actionReadColorTable"), [](YJIRTFReader& r, int32_t) { r._actionReadColorTable(); }},
    {NS("_actionReadColorTableRedValue:"), [](YJIRTFReader& r, int32_t n) { r._actionReadColorTableRedValue(n); }},
    {NS("_actionReadColorTableGreenValue:"), [](YJIRTFReader& r, int32_t n) { r._actionReadColorTableGreenValue(n); }},
    {NS("_actionReadColorTableBlueValue:"), [](YJIRTFReader& r, int32_t n) { r._actionReadColorTableBlueValue(n); }},
    {NS("_addColorTableEntry"), [](YJIRTFReader& r, int32_t) { r._addColorTableEntry(); }},
    {NS("_actionReadFontTable"), [](YJIRTFReader& r, int32_t) { r._actionReadFontTable(); }},
    {NS("_addFontTableEntry"), [](YJIRTFReader& r, int32_t) { r._addFontTableEntry(); }},
    {NS("_actionReadFontCharacterSet:"), [](YJIRTFReader& r, int32_t n) { r._actionReadFontCharacterSet(n); }},
    {NS("_actionSkipBinaryData:"), [](YJIRTFReader& r, int32_t n) { r._actionSkipBinaryData(n); }},
};

// The destinations whose text is dropped.
constexpr const char16_t* skippedDestinations[] = {
    u"author",  u"buptim",   u"comment", u"creatim",  u"doccomm", u"footer",  u"footerf", u"footerl",
    u"footerr", u"footnote", u"ftncn",   u"ftnsep",   u"ftnsepc", u"header",  u"headerf", u"headerl",
    u"headerr", u"info",     u"keywords", u"operator", u"pict",    u"printim", u"private1", u"revtim",
    u"rxe",     u"stylesheet", u"subject", u"tc",     u"title",   u"txe",     u"xe"};

using KeywordTable = std::unordered_map<std::u16string_view, Ref<YJIRTFReaderAction>>;

// A keyword registered twice keeps the later action. The table stores only a view of the keyword,
// so its characters must outlive the table, as string literals do.
void _registerKeyword_action(KeywordTable& table, std::u16string_view keyword, Ref<YJIRTFReaderAction> action) {
    table[keyword] = std::move(action);
}

// Builds every action up front. Each selector is looked up in readerOperations as it is
// registered, so a new keyword needs its operation listed there first, or building the table
// raises.
KeywordTable makeKeywordTable() {
    KeywordTable table;
    // Passes on the number written after the keyword, or 1 when there is none.
    auto parameter = [&table](std::u16string_view keyword, NSString* selector) {
        _registerKeyword_action(table, keyword, YJIRTFReaderSelectorAction::initWithSelector(selector));
    };
    // Passes the fixed value and ignores a written number, for keywords whose name alone carries
    // the meaning.
    auto forced = [&table](std::u16string_view keyword, NSString* selector, int32_t value) {
        _registerKeyword_action(table, keyword, YJIRTFReaderSelectorAction::initWithSelector_value(selector, value));
    };
    // Characters that writers spell as keywords.
    auto text = [&table](std::u16string_view keyword, const char16_t* characters) {
        // Goes through _actionAppendString, so these characters take the current attributes and
        // vanish in dropped groups.
        _registerKeyword_action(table, keyword,
                                YJIRTFReaderAppendStringAction::appendStringActionWithString(
                                    NSString::stringWithUTF16(characters)));
    };
    // The parser reads all the letters of a word before the lookup, so uc and u cannot be
    // confused, nor can par and pard.
    parameter(u"uc", NS("_actionSetUnicodeSkipCount:"));
    parameter(u"u", NS("_actionInsertUnicodeCharacter:"));
    parameter(u"page", NS("_actionInsertPageBreak"));
    // Without a number, cb and cf pick index 1, not 0.
    parameter(u"cb", NS("_actionBackgroundColor:"));
    parameter(u"cf", NS("_actionForegroundColor:"));
    parameter(u"b", NS("_actionBold:"));
    parameter(u"i", NS("_actionItalic:"));
    // The number is in half points: 24 means 12 points.
    parameter(u"fs", NS("_actionFontSize:"));
    // Serves two uses: in the text it selects a font, and in the font table it names the entry
    // being defined.
    parameter(u"f", NS("_actionFontNumber:"));
    // These three are steps, not absolute levels: 1 raises, -1 lowers and 0 returns to the
    // baseline.
    forced(u"super", NS("_actionSuperSubScript:"), 1);
    forced(u"sub", NS("_actionSuperSubScript:"), -1);
    forced(u"nosupersub", NS("_actionSuperSubScript:"), 0);
    parameter(u"ul", NS("_actionUnderline:"));
    // The styles from here to ulwave are whole values, each replacing the previous style. The
    // dashed and dotted ones vary in two bytes: uld and ulthd share the high byte and differ in
    // the low one, 0x0101 against 0x0102.
    forced(u"uld", NS("_actionUnderlineStyle:"), 0x0101);
    forced(u"uldash", NS("_actionUnderlineStyle:"), 0x0201);
    // The long dash has no value of its own and shares that of uldash.
    forced(u"ulldash", NS("_actionUnderlineStyle:"), 0x0201);
    forced(u"uldashd", NS("_actionUnderlineStyle:"), 0x0301);
    forced(u"uldashdd", NS("_actionUnderlineStyle:"), 0x0401);
    forced(u"uldb", NS("_actionUnderlineStyle:"), 9);
    forced(u"ululdbwave", NS("_actionUnderlineStyle:"), 9);
    forced(u"ulnone", NS("_actionUnderlineStyle:"), 0);
    forced(u"ulth", NS("_actionUnderlineStyle:"), 2);
    // Wave forms map to the value of a straight line: this one to that of ulth, ulwave to that of
    // ul.
    forced(u"ulhwave", NS("_actionUnderlineStyle:"), 2);
    forced(u"ulthd", NS("_actionUnderlineStyle:"), 0x0102);
    forced(u"ulthdash", NS("_actionUnderlineStyle:"), 0x0202);
    forced(u"ulthldash", NS("_actionUnderlineStyle:"), 0x0202);
    forced(u"ulthdashd", NS("_actionUnderlineStyle:"), 0x0302);
    forced(u"ulthdashdd", NS("_actionUnderlineStyle:"), 0x0402);
    forced(u"ulwave", NS("_actionUnderlineStyle:"), 1);
    // A number after this or any of the next five keywords has no effect.
    parameter(u"par", NS("_actionNewParagraph"));
    parameter(u"pard", NS("_actionParagraphDefault"));
    parameter(u"qc", NS("_actionParagraphAlignCenter"));
    parameter(u"qj", NS("_actionParagraphAlignJustify"));
    parameter(u"ql", NS("_actionParagraphAlignLeft"));
    parameter(u"qr", NS("_actionParagraphAlignRight"));
    // Indents are in twips and are clamped by the reader to 20000 either way; a keyword without a
    // number means 1 twip.
    parameter(u"fi", NS("_actionParagraphFirstLineIndent:"));
    parameter(u"li", NS("_actionParagraphLeftIndent:"));
    parameter(u"ri", NS("_actionParagraphRightIndent:"));
    // This action reads the table to its closing brace before it returns, so the three colour
    // keywords below run inside it.
    parameter(u"colortbl", NS("_actionReadColorTable"));
    // The components wait in the reader until a semicolon of the table turns them into an entry.
    parameter(u"red", NS("_actionReadColorTableRedValue:"));
    parameter(u"green", NS("_actionReadColorTableGreenValue:"));
    parameter(u"blue", NS("_actionReadColorTableBlueValue:"));
    parameter(u"fonttbl", NS("_actionReadFontTable"));
    // Has to come before the semicolon that ends the font's entry, since the encoding is taken
    // from the state at that point.
    parameter(u"fcharset", NS("_actionReadFontCharacterSet:"));
    // Picture and object data may hold any byte, braces included.
    _registerKeyword_action(table, u"bin",
                            YJIRTFReaderSelectorAction::initWithSelector_defaultValue(NS("_actionSkipBinaryData:"), 0));
    text(u"tab", u"\t");
    // Gives the same character as par, so the result does not tell a line break from a paragraph
    // break.
    text(u"line", u"\n");
    text(u"emdash", u"\u2014");
    text(u"endash", u"\u2013");
    text(u"lquote", u"\u2018");
    text(u"rquote", u"\u2019");
    text(u"ldblquote", u"\u201C");
    text(u"rdblquote", u"\u201D");
    text(u"bullet", u"\u2022");
    // Each of these marks only the state of its own group, so text is kept again after the closing
    // brace. Keywords inside such a group still run.
    for (const char16_t* keyword : skippedDestinations)
        parameter(keyword, NS("_actionSkipDestination"));
    return table;
}

}  // namespace

// A linear search is enough, as it runs only when an action is made, not for each keyword read.
// Null makes the constructor of the action raise.
YJIRTFReaderSelectorAction::Operation YJIRTFReader::operationNamed(NSString* name) {
    for (const NamedOperation& entry : readerOperations)
        if (entry.name->isEqualToString(name))
            return entry.operation;
    return nullptr;
}

// The lookup is exact and case-sensitive, and null tells the reader to ignore the word. The table
// is never destroyed, so the borrowed pointer stays valid for the life of the process. C++ runs
// the initialiser of the static once, even when threads race to it.
YJIRTFReaderAction* YJIRTFReaderKeywordAction(std::u16string_view keyword) {
    // Made on first use and only read afterwards.
    static const KeywordTable* table = new KeywordTable(makeKeywordTable());
    auto found = table->find(keyword);
    return found == table->end() ? nullptr : found->second.get();
}
