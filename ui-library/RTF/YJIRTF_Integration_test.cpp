// Our RTF against other programs: LibreOffice reads what we write (its flat ODF read back with
// ElementTree) and writes RTF from ODF fixtures that we read; pandoc and unrtf read our RTF to
// our plain text; RTF that pandoc, latex2rtf and enscript write reads to their source; and texts
// that Python encodes in Windows, DOS and Mac code pages read through byte escapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "ui-library/RTF/YJIRTFTestSupport.h"
#include "ui-library/RTF/YJIRTFWriter.h"

namespace fs = std::filesystem;

namespace {

const std::string kOracle = "/usr/bin/python3 " VORNIX_SOURCE_DIR "/ui-library/RTF/TestSupport/rtf_oracle.py";

// The checks are the point of these suites: a missing program fails them, never skips them.
::testing::AssertionResult installed(const char* program) {
    if (std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << program << " is missing: scripts/install-deps.sh installs it";
}

void writeFile(const std::string& path, std::string_view bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// RTF files are 7-bit text with whatever the writer put above 127 as its characters.
Ref<NSAttributedString> readRTFBytes(const std::string& bytes) {
    return YJIRTFReader::parseRTFString(NSString::stringWithUTF16(std::u16string(bytes.begin(), bytes.end())));
}

std::string ourRTF(NSAttributedString* string) {
    return std::string(YJIRTFWriter::rtfDataForAttributedString(string)->view());
}

// Runs of white space as one space, none at either end: the plain text writers lay out
// paragraphs, tabs and line breaks each their own way.
std::string collapsedWhiteSpace(std::string_view text) {
    std::string collapsed;
    bool space = false;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
            space = !collapsed.empty();
            continue;
        }
        if (space)
            collapsed += ' ';
        space = false;
        collapsed += c;
    }
    return collapsed;
}

std::vector<std::string> split(const std::string& line, char separator) {
    std::vector<std::string> fields;
    std::istringstream stream(line);
    for (std::string field; std::getline(stream, field, separator);)
        fields.push_back(field);
    return fields;
}

// Runs LibreOffice headless over many files at once, into the folder, with a profile of its own
// so that it never meets another running copy. Answers the command, which has started.
FILE* startLibreOffice(const std::string& format, const std::vector<std::string>& files, const std::string& folder) {
    std::string command = "soffice -env:UserInstallation=file://" + folder + "/profile --headless --norestore --convert-to " +
                          format + " --outdir " + folder;
    for (const std::string& file : files)
        command += " " + file;
    return popen((command + " 2>&1").c_str(), "r");
}

// What the started command printed, once it has finished.
std::string finish(FILE* pipe) {
    if (!pipe)
        return "cannot start LibreOffice";
    std::string output;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, got);
    pclose(pipe);
    return output;
}

// The colours and fonts the LibreOffice fixtures pick by number.
constexpr std::string_view kTables =
    "{\\fonttbl\\f0 Helvetica;\\f1 Liberation Serif;}"
    "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue0;\\red0\\green0\\blue255;}";

struct OurFormatting {
    const char* name;
    // Character formatting for the marked text, or paragraph formatting for the paragraph.
    bool paragraph;
    const char* words;
    // key=value pairs that LibreOffice must give the marked text, separated by spaces.
    const char* expected;
};

const OurFormatting kOurFormatting[] = {
    {"bold", false, "\\b", "weight=bold style= size=12"},
    {"italic", false, "\\i", "style=italic weight="},
    {"size", false, "\\fs36", "size=18"},
    {"font", false, "\\f1", "font=Liberation_Serif size=12"},
    {"underline", false, "\\ul", "underline=solid underline-type="},
    {"double", false, "\\uldb", "underline=solid underline-type=double"},
    {"dotted", false, "\\uld", "underline=dotted"},
    {"thick", false, "\\ulth", "underline=solid underline-width=bold"},
    {"superscript", false, "\\super", "position=super"},
    {"subscript", false, "\\sub", "position=sub"},
    {"red", false, "\\cf1", "color=#ff0000"},
    {"black", false, "\\cf2", "color=#000000"},
    {"blue", false, "\\cf3\\b\\i", "color=#0000ff weight=bold style=italic"},
    {"centred", true, "\\qc", "align=center"},
    {"right", true, "\\qr", "align=end"},
    {"justified", true, "\\qj", "align=justify"},
    // A right indent is measured against the fixed 6-inch line: 396 points from the margin.
    {"indents", true, "\\li720\\fi-360\\ri1440", "left=36 indent=-18 right=72"},
};

struct ODFFixture {
    const char* name;
    const char* textProperties;
    const char* paragraphProperties;
    // What we read for the marked text, as describe() gives it.
    const char* expected;
};

const ODFFixture kODFFixtures[] = {
    {"bold", "fo:font-weight=bold", "", "size=12 bold"},
    {"italic", "fo:font-style=italic", "", "size=12 italic"},
    {"size", "fo:font-size=18pt", "", "size=18"},
    {"underline", "style:text-underline-style=solid|style:text-underline-width=auto|style:text-underline-color=font-color",
     "", "size=12 underline=1"},
    {"double", "style:text-underline-style=solid|style:text-underline-type=double|style:text-underline-width=auto", "",
     "size=12 underline=9"},
    {"superscript", "style:text-position=super 58%", "", "size=12 superscript=1"},
    {"subscript", "style:text-position=sub 58%", "", "size=12 superscript=-1"},
    {"red", "fo:color=#ff0000", "", "size=12 foreground=ff0000"},
    {"centred", "", "fo:text-align=center", "size=12 alignment=2"},
    {"right", "", "fo:text-align=end", "size=12 alignment=1"},
    {"justified", "", "fo:text-align=justify", "size=12 alignment=3"},
    {"indents", "", "fo:margin-left=1in|fo:text-indent=-0.25in", "size=12 head=72 first=54"},
};

// The values of a run that differ from plain left-aligned text, in a fixed order.
std::string describe(const RTFRunValues& values) {
    std::ostringstream text;
    text << "size=" << values.fontSize;
    if (values.bold)
        text << " bold";
    if (values.italic)
        text << " italic";
    if (values.underline)
        text << " underline=" << values.underline;
    if (values.superscript)
        text << " superscript=" << values.superscript;
    if (values.foreground > 0)
        text << " foreground=" << std::hex << values.foreground << std::dec;
    if (values.alignment > 0)
        text << " alignment=" << values.alignment;
    if (values.headIndent != 0)
        text << " head=" << values.headIndent;
    if (values.firstLineHeadIndent != values.headIndent)
        text << " first=" << values.firstLineHeadIndent;
    return text.str();
}

// LibreOffice starts once for each direction, both at once, and converts every file in one go.
class YJIRTFLibreOffice_Integration : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!installed("soffice"))
            return;
        folder = new vorn_test::TemporaryFolder("rtf-libreoffice");
        std::string ours = folder->path("ours"), fixtures = folder->path("fixtures");
        fs::create_directories(ours);
        fs::create_directories(fixtures);

        std::vector<std::string> rtfFiles;
        for (const OurFormatting& c : kOurFormatting) {
            std::string rtf = "{\\rtf1" + std::string(kTables) +
                              (c.paragraph ? c.words + std::string(" plain MARK after}") : "plain {" + std::string(c.words) + " MARK} after}");
            std::string path = ours + "/" + c.name + ".rtf";
            writeFile(path, ourRTF(readRTF(rtf)));
            rtfFiles.push_back(path);
        }

        std::string lines;
        std::vector<std::string> odfFiles;
        for (const ODFFixture& f : kODFFixtures) {
            lines += std::string(f.name) + "\tMARK\t" + f.textProperties + "\t" + f.paragraphProperties + "\n";
            odfFiles.push_back(fixtures + "/" + f.name + ".fodt");
        }
        writeFile(folder->path("fixtures.txt"), lines);
        writtenODF = vorn_test::commandOutput(kOracle + " write-odf " + fixtures + " < " + folder->path("fixtures.txt"));

        FILE* toODF = startLibreOffice("fodt", rtfFiles, ours);
        FILE* toRTF = startLibreOffice("rtf", odfFiles, fixtures);
        conversions = finish(toODF) + finish(toRTF);
        std::vector<std::string> written;
        for (const OurFormatting& c : kOurFormatting)
            written.push_back(ours + "/" + c.name + ".fodt");
        std::string command = kOracle + " properties";
        for (const std::string& path : written)
            command += " " + path;
        properties = vorn_test::commandOutput(command);
    }

    static void TearDownTestSuite() {
        delete folder;
        folder = nullptr;
    }

    static inline vorn_test::TemporaryFolder* folder = nullptr;
    static inline std::string writtenODF;
    static inline std::string conversions;
    static inline std::string properties;
};

TEST_F(YJIRTFLibreOffice_Integration, ReadsOurFormatting) {
    ASSERT_TRUE(installed("soffice"));
    // File name to the marked text's properties.
    std::map<std::string, std::map<std::string, std::string>> marked;
    for (const std::string& line : split(properties, '\n')) {
        std::vector<std::string> fields = split(line, '\t');
        if (fields.size() < 2 || fields[1].find("MARK") == std::string::npos)
            continue;
        for (size_t i = 2; i < fields.size(); ++i) {
            size_t equals = fields[i].find('=');
            marked[fields[0]][fields[i].substr(0, equals)] = fields[i].substr(equals + 1);
        }
    }
    for (const OurFormatting& c : kOurFormatting) {
        auto found = marked.find(std::string(c.name) + ".fodt");
        if (found == marked.end()) {
            ADD_FAILURE() << c.name << " has no marked text\n" << conversions << properties;
            continue;
        }
        for (const std::string& pair : split(c.expected, ' ')) {
            size_t equals = pair.find('=');
            std::string value = pair.substr(equals + 1);
            std::replace(value.begin(), value.end(), '_', ' ');
            EXPECT_EQ(found->second[pair.substr(0, equals)], value) << c.name << ": " << pair;
        }
    }
}

TEST_F(YJIRTFLibreOffice_Integration, WritesFormattingWeRead) {
    ASSERT_TRUE(installed("soffice"));
    ASSERT_EQ(split(writtenODF, '\n').size(), std::size(kODFFixtures)) << writtenODF;
    for (const ODFFixture& f : kODFFixtures) {
        std::string rtf = readFile(folder->path("fixtures") + "/" + f.name + ".rtf");
        ASSERT_FALSE(rtf.empty()) << f.name << "\n" << conversions;
        Ref<NSAttributedString> read = readRTFBytes(rtf);
        ASSERT_TRUE(read) << f.name;
        std::string text = rtfUTF8(read);
        size_t mark = text.find("MARK");
        ASSERT_NE(mark, std::string::npos) << f.name << ": " << text;
        EXPECT_EQ(collapsedWhiteSpace(text), "plain MARK after") << f.name;
        EXPECT_EQ(describe(rtfRunValuesAt(read, NSUIntegerFromSize(mark))), f.expected) << f.name;
    }
}

// Text with what RTF escapes, formatting changes and paragraphs, for the plain text readers.
constexpr std::string_view kPlainSource =
    "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}Plain {\\b bold} {\\i italic} {\\ul under} {\\cf1 red}"
    " braces \\{x\\} and back\\\\slash\\tab tabbed\\par\\qc Second paragraph\\line next line\\par\\pard end}";

std::string plainTextOfOurRTF(const std::string& program, std::string_view source, const std::string& name) {
    vorn_test::TemporaryFolder folder("rtf-plain");
    std::string path = folder.path(name + ".rtf");
    writeFile(path, ourRTF(readRTF(source)));
    std::string output = vorn_test::commandOutput(program + " " + path + " 2>/dev/null");
    // unrtf heads its text with comments and a rule.
    std::string text;
    for (const std::string& line : split(output, '\n'))
        if (line.rfind("###", 0) != 0 && line != "-----------------")
            text += line + "\n";
    return collapsedWhiteSpace(text);
}

TEST(YJIRTFPlainTextReaders_Integration, PandocAndUnrtfReadOurText) {
    ASSERT_TRUE(installed("pandoc"));
    ASSERT_TRUE(installed("unrtf"));
    std::string expected = collapsedWhiteSpace(rtfUTF8(readRTF(kPlainSource)));
    EXPECT_EQ(plainTextOfOurRTF("pandoc -f rtf -t plain --wrap=none", kPlainSource, "ascii"), expected);
    EXPECT_EQ(plainTextOfOurRTF("unrtf --text", kPlainSource, "ascii"), expected);

    // unrtf's text output leaves out every Unicode escape, so the letters beyond ASCII go to
    // pandoc alone.
    // pandoc reads the two halves of a character beyond 16 bits, which RTF writes as two
    // escapes, as two characters of their own; such characters are left out.
    std::string_view unicode = "{\\rtf1 caf\\u233? na\\u239?ve \\u8364? \\u26085?\\u26412? end}";
    EXPECT_EQ(plainTextOfOurRTF("pandoc -f rtf -t plain --wrap=none", unicode, "unicode"),
              "caf\u00E9 na\u00EFve \u20AC \u65E5\u672C end");
}

TEST(YJIRTFOtherWriters_Integration, RTFOfPandocLatex2rtfAndEnscriptReadsToItsSource) {
    ASSERT_TRUE(installed("pandoc"));
    ASSERT_TRUE(installed("latex2rtf"));
    ASSERT_TRUE(installed("enscript"));
    vorn_test::TemporaryFolder folder("rtf-writers");

    writeFile(folder.path("source.md"), "Plain *emphasis* **strong** caf\u00E9 \u65E5\u672C.\n\nSecond paragraph.\n");
    std::string pandoc = vorn_test::commandOutput("pandoc -s -f markdown -t rtf " + folder.path("source.md"));
    EXPECT_EQ(collapsedWhiteSpace(rtfUTF8(readRTFBytes(pandoc))),
              "Plain emphasis strong caf\u00E9 \u65E5\u672C. Second paragraph.");
    Ref<NSAttributedString> pandocText = readRTFBytes(pandoc);
    std::string pandocPlain = rtfUTF8(pandocText);
    EXPECT_TRUE(rtfRunValuesAt(pandocText, NSUIntegerFromSize(pandocPlain.find("emphasis"))).italic);
    EXPECT_TRUE(rtfRunValuesAt(pandocText, NSUIntegerFromSize(pandocPlain.find("strong"))).bold);

    writeFile(folder.path("source.tex"),
              "\\documentclass{article}\n\\begin{document}\nPlain \\textbf{strong} and \\emph{emphasis} text.\n\n"
              "Second paragraph.\n\\end{document}\n");
    vorn_test::commandOutput("cd " + folder.root() + " && latex2rtf -o latex.rtf source.tex 2>&1");
    EXPECT_EQ(collapsedWhiteSpace(rtfUTF8(readRTFBytes(readFile(folder.path("latex.rtf"))))),
              "Plain strong and emphasis text. Second paragraph.");

    // enscript writes a backslash of its text as it stands, which starts a keyword: none here.
    std::string source = "Line one {braces} and more\n\tTabbed line\nLast line\n";
    writeFile(folder.path("source.txt"), source);
    vorn_test::commandOutput("enscript -q -w rtf -o " + folder.path("enscript.rtf") + " " + folder.path("source.txt"));
    EXPECT_EQ(collapsedWhiteSpace(rtfUTF8(readRTFBytes(readFile(folder.path("enscript.rtf"))))),
              collapsedWhiteSpace(source));
}

TEST(YJIRTFCodePages_Integration, PythonsEncodingsReadThroughByteEscapes) {
    struct CodePage {
        const char* codec;
        int characterSet;
        const char* text;
    };
    const CodePage pages[] = {
        {"cp932", 128, "\u65E5\u672C\u8A9E\u306E\u30C6\u30AD\u30B9\u30C8 \uFF76\uFF85 abc"},
        {"cp949", 129, "\uD55C\uAD6D\uC5B4 \uD14D\uC2A4\uD2B8"},
        {"johab", 130, "\uD55C\uAD6D\uC5B4 \uD14D\uC2A4\uD2B8"},
        {"gbk", 134, "\u7B80\u4F53\u4E2D\u6587 \u6D4B\u8BD5"},
        {"big5", 136, "\u7E41\u9AD4\u4E2D\u6587 \u6E2C\u8A66"},
        {"cp1250", 238, "P\u0159\u00EDli\u0161 \u017Elu\u0165ou\u010Dk\u00FD k\u016F\u0148"},
        {"cp1251", 204, "\u0421\u044A\u0435\u0448\u044C \u0436\u0435 \u0435\u0449\u0451"},
        {"cp1252", 0, "Caf\u00E9 \u20AC \u201Cquoted\u201D \u2014 na\u00EFve"},
        {"cp1253", 161, "\u0395\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03AC"},
        {"cp1254", 162, "T\u00FCrk\u00E7e \u011F\u0131\u015F"},
        {"cp1255", 177, "\u05E2\u05D1\u05E8\u05D9\u05EA"},
        {"cp1256", 178, "\u0627\u0644\u0639\u0631\u0628\u064A\u0629"},
        {"cp1257", 186, "\u0104\u010D\u0119\u0117\u012F\u0161\u0173\u016B\u017E"},
        {"cp1258", 163, "Ti\u00EA\u0301ng Vi\u00EA\u0323t"},
        {"cp874", 222, "\u0E20\u0E32\u0E29\u0E32\u0E44\u0E17\u0E22"},
        {"mac_roman", 77, "Caf\u00E9 \u2122 \u2013 \u00C5ngstr\u00F6m"},
    };
    vorn_test::TemporaryFolder folder("rtf-code-pages");
    std::string lines;
    for (const CodePage& page : pages)
        lines += std::string(page.codec) + "\t" + page.text + "\n";
    writeFile(folder.path("texts.txt"), lines);
    std::vector<std::string> encoded = split(vorn_test::commandOutput(kOracle + " encode < " + folder.path("texts.txt")), '\n');
    ASSERT_EQ(encoded.size(), std::size(pages));
    for (size_t i = 0; i < std::size(pages); ++i) {
        std::string rtf = "{\\rtf1\\ansi{\\fonttbl\\f0\\fcharset" + std::to_string(pages[i].characterSet) + " Any;}\\f0 ";
        for (size_t digit = 0; digit + 1 < encoded[i].size(); digit += 2)
            rtf += "\\'" + encoded[i].substr(digit, 2);
        rtf += "}";
        EXPECT_EQ(rtfUTF8(readRTF(rtf)), pages[i].text) << pages[i].codec;
    }
}

}  // namespace
