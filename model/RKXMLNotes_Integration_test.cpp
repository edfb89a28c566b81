// Python as an independent reader of notes: ElementTree parses every note the model writes and
// derives its plain text by the reading rules, which our readers must match; Python's "re" with
// the six URL patterns must find the URLs our recognizer finds.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "foundation/TestSupport/PythonOracle.h"
#include "foundation/TestSupport/XMLTestSupport.h"
#include "model/RKXMLText.h"
#include "model/TQMContentsXML.h"
#include "model/TQMNamedObject.h"
#include "model/TQRegularExpression+TQMURLs.h"

using vorn_test::hexOf;

namespace {

// Reads one command per line, "READ" or "URL" with the data in hex, and prints one line for each,
// so answers match inputs by position. Hex keeps line feeds inside a note from breaking that. A
// note that does not parse prints "ERROR ...", which cannot equal a hex answer and so fails only
// its own comparison. For URLs the matches are joined by commas, and a line without matches gives
// an empty answer.
const char* const kOracle = R"PY(
import re, sys, urllib.parse
import xml.etree.ElementTree as ET

scheme = r"[-+.A-Za-z0-9]+:"
url = r"[][+.A-Za-z0-9_;/?:@&=%#~$,;*!'(){}-]"
label = r"[a-zA-Z0-9]([a-zA-Z0-9-])*"
port = r"[0-9]+"
path = r"[a-zA-Z0-9%_\.\+!*'(){},$;:@&=/~-]"
name = r"[a-zA-Z0-9_\.\+-]"
URL = re.compile("|".join([
    "<%s[^> \t\n\r]*>" % scheme,
    "%s//%s*" % (scheme, url),
    "(mailto|message):((%s+)|(<%s+>))" % (url, url),
    r"www(\.%s)+(:%s)?(/%s*)?(\?%s+)?(#%s+)?" % (label, port, path, path, path),
    r"ftp(\.%s)+(:%s)?(/%s*)*" % (label, port, name),
    r"%s+@%s\.%s+" % (name, label, name),
]))

def url_string(text):
    bracketed = text.startswith("<")
    if bracketed:
        text = text[1:]
        if text.endswith(">"):
            text = text[:-1]
    elif text[-1:] in (".", ",", ";"):
        text = text[:-1]
    m = re.match(scheme, text)
    if m:
        rest = text[m.end():]
        slash = m.group(0).lower() in ("http:", "https:", "ftp:") and rest.startswith("//") and "/" not in rest[2:]
        return text + ("/" if slash else "")
    if text.startswith("www.") or text.startswith("ftp."):
        return ("http://" if text.startswith("www.") else "ftp://") + text + ("" if "/" in text else "/")
    if "@" in text:
        return "mailto:" + text
    return None

def shown(link):
    if link.startswith("http://www."):
        host = urllib.parse.urlsplit(link).netloc
        return host if link == "http://%s/" % host else link[len("http://"):]
    if link.startswith("mailto:"):
        return link[len("mailto:"):]
    return link

def plain_text(root):
    out, started, link = [], False, None
    for element in root.iter():
        if element.tag == "p":
            if started:
                out.append("\n")
            started = True
        elif element.tag == "run":
            link = None
        elif element.tag == "style":
            for value in element:
                text = "".join(value.itertext())
                if value.tag == "value" and value.get("key") == "link" and text:
                    link = text
                    break
        elif element.tag == "lit":
            text = "".join(element.itertext())
            out.append(text)
            if link:
                m = URL.search(text)
                if not (m and url_string(m.group(0)) == link):
                    out.append(" <%s>" % shown(link))
    if started:
        out.append("\n")
    return "".join(out)

for line in sys.stdin:
    mode, _, data = line.rstrip("\n").partition(" ")
    raw = bytes.fromhex(data)
    if mode == "READ":
        try:
            print(plain_text(ET.fromstring(raw)).encode("utf-8").hex())
        except ET.ParseError as error:
            print("ERROR " + str(error))
    else:
        print(",".join(m.group(0).encode("utf-8").hex() for m in URL.finditer(raw.decode("utf-8"))))
)PY";

// A null string turns into visible text, so a comparison tells it from an empty one.
std::string utf8(NSString* string) { return string ? string->UTF8String() : "<null>"; }

// Takes UTF-16 units because a lone surrogate has no valid UTF-8 form.
Ref<NSString> fromUTF16(std::u16string text) { return NSString::stringWithUTF16(std::move(text)); }

// Texts people type and paste, and the characters XML cannot hold.
std::vector<Ref<NSString>> typedTexts() {
    std::vector<Ref<NSString>> texts;
    for (const char* text :
         {"one line", "two\nlines\n", "  leading and trailing  ", "tabs\tand\r\nCR LF\rand CR",
          "markup <b>&amp;</b> \"quotes\" 'apostrophes' ]]>", "see www.example.com. and <http://a.b/c.>",
          "mail joe@example.org, ftp.gnu.org/pub or mailto:x@y.z", "caf\xC3\xA9 \xE2\x80\xA8 line separator",
          "emoji \xF0\x9F\x98\x80 and NEL\xC2\x85next", "\n\n\n", "bell\x07 and escape\x1B dropped"})
        texts.push_back(NSString::stringWithUTF8String(text));
    texts.push_back(fromUTF16(u"lone \xD800 high and \xDC00 low surrogate"));
    texts.push_back(fromUTF16(u"noncharacters \xFFFE \xFFFF"));
    // With a fixed seed this generator yields the same sequence on every run, so a failing text
    // can be reproduced.
    std::mt19937 random(7);
    // Letters of web addresses, markup characters and line ends, so that pairs such as CR LF or
    // pieces of markup meet by chance.
    const std::u16string alphabet = u"ab w.:/@<>&\"'\n\r\t\u00e9\u2028]";
    for (int round = 0; round < 200; ++round) {
        std::u16string text;
        // Lengths run from 1 to 60 units; the length is drawn once and counted down.
        for (size_t i = 1 + random() % 60; i > 0; --i)
            text += alphabet[random() % alphabet.size()];
        texts.push_back(fromUTF16(text));
    }
    return texts;
}

// Notes another device or an older note may hold: styles beyond links, kept elements, cells.
const char* const kFixtureNotes[] = {
    "<text><p><run><style><value key=\"font-weight\">bold</value><value key=\"link\">http://www.example.com/</value>"
    "</style><lit>two words</lit></run></p></text>",
    "<text><p><run><style><value key=\"link\">mailto:joe@example.org</value></style><lit>Joe</lit></run>"
    "<run><lit> and </lit></run><run><style><value key=\"link\">http://www.a.org/docs</value></style>"
    "<lit>docs</lit></run></p><p/><p><run><lit><cell refid=\"x1\"/></lit></run></p></text>",
    "<text>\n  <p>\n    <run>\n      <lit>  spaced  </lit>\n    </run>\n  </p>\n</text>",
    "<text><p><run><style><value key=\"link\">http://example.com/</value></style><lit>example.com</lit></run>"
    "</p><p><run><style><value key=\"link\"></value></style><lit>empty link</lit></run></p></text>",
    "<text><p><run><lit><kept>kept <i>text</i></kept></lit></run></p></text>",
    "<text><p><run><style><value key=\"link\">http://www.x.org/</value></style><lit>www.x.org.</lit></run></p></text>",
    "<text/>",
};

// Runs Python once for the whole suite and shares its answers. They are found by position alone:
// the written notes, two for each text, then the fixtures, then the URL lines. A change to the
// order of the input in SetUpTestSuite needs the same change in the offsets the tests compute.
class RKXMLNotesOracle : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::vector<std::string> input;
        for (const Ref<NSString>& text : typedTexts()) {
            // Each text is written with readable and with compact whitespace, since the layout may
            // change the bytes but must not change the text read back.
            for (TQXMLWhitespaceBehavior* behavior :
                 {TQMContentsReadableWhitespaceBehavior(), TQMContentsCompactWhitespaceBehavior()}) {
                Ref<TQXMLElement> note =
                    TQMNamedObject::xmlElementFromPlainText_owner_whitespaceBehavior(text, nullptr, behavior);
                Ref<NSData> data = TQMNamedObject::opaqueXMLDataFromTextXMLElement_whitespaceBehavior(note, behavior);
                // Missing data is stored as empty bytes, so the first test reports it together
                // with the text that caused it.
                written().push_back({text, behavior, data ? std::string(data->view()) : std::string()});
                input.push_back("READ " + hexOf(written().back().bytes));
            }
        }
        for (const char* fixture : kFixtureNotes)
            input.push_back("READ " + hexOf(fixture));
        for (const std::string& line : urlCorpus())
            input.push_back("URL " + hexOf(line));
        int status = 0;
        answers() = vorn_test::runPython(kOracle, input, &status);
        ASSERT_EQ(status, 0);
        // One answer for each input line; a lost or extra line would shift every later comparison.
        ASSERT_EQ(answers().size(), input.size());
    }

    // The behavior is kept with the bytes because the note has to be parsed under the same
    // whitespace rules it was written with.
    struct Written {
        Ref<NSString> text;
        TQXMLWhitespaceBehavior* behavior;
        std::string bytes;
    };
    static std::vector<Written>& written() {
        static std::vector<Written> notes;
        return notes;
    }
    static std::vector<std::string>& answers() {
        static std::vector<std::string> lines;
        return lines;
    }
    static std::vector<std::string>& urlCorpus() {
        // Built once on first use, so the lines sent to Python are the same ones the test later
        // scans.
        static std::vector<std::string> lines = [] {
            std::vector<std::string> corpus = {
                "see <http://a.org/x y> and <news:comp.lang>", "go to http://example.com/a?b=c#d, now",
                "mailto:joe@example.org and message:<abc@def>", "www.example.com. wwww.x.y www.a.b:80/p?q#f x",
                "ftp.gnu.org/pub/x.tar:21 ftp. ftp.a", "mail john.doe+x@mail-1.example.com. now",
                "caf\xC3\xA9@x.org www.caf\xC3\xA9.org <x:\xC3\xA9>", "x_y://z mailto:<a> mailto:",
            };
            std::mt19937 random(11);
            const std::string alphabet = "aw.f:/@<>m-_ 9tpse?#()[],;~%";
            for (int round = 0; round < 1500; ++round) {
                std::string line;
                // The length is 0 to 39, so a line can stay empty. It is then sent as "URL " with
                // no hex, and Python answers with an empty line.
                for (size_t i = random() % 40; i > 0; --i)
                    line += alphabet[random() % alphabet.size()];
                // Random characters seldom spell a scheme, so each word has a one in four chance
                // of being put in, at any place including the very end.
                for (const char* word : {"www", "ftp", "mailto:", "http://", "message:"})
                    if (random() % 4 == 0)
                        line.insert(random() % (line.size() + 1), word);
                corpus.push_back(line);
            }
            return corpus;
        }();
        return lines;
    }
};

std::string hexOfText(NSString* text) { return hexOf(utf8(text)); }

// Three readings of the same bytes must agree: Python's, the tree reader's and the streaming
// prefix reader's.
TEST_F(RKXMLNotesOracle, ElementTreeReadsEveryNoteWeWriteAsWeDo) {
    for (size_t i = 0; i < written().size(); ++i) {
        const Written& note = written()[i];
        ASSERT_FALSE(note.bytes.empty()) << utf8(note.text);
        Ref<TQXMLDocument> parsed = vorn_test::parseDocument(note.bytes, note.behavior);
        ASSERT_TRUE(parsed) << note.bytes;
        Ref<NSString> ours = RKXMLCopyPlainTextOfTextElement(parsed->rootElement(), nullptr);
        EXPECT_EQ(answers()[i], hexOfText(ours)) << note.bytes;
        // The limit of 1048576 units is far above the length of these notes, so the prefix reader
        // never stops early and must give the whole text.
        EXPECT_EQ(utf8(RKXMLPlainTextPrefixOfNoteData(vorn_test::dataOf(note.bytes), 1 << 20)), utf8(ours))
            << note.bytes;
    }
}

// Compares with the text that went in, where the test above only shows that the readers agree with
// one another.
TEST_F(RKXMLNotesOracle, WrittenNotesKeepTheTextLineByLine) {
    // Lines as the writer splits them, each followed by a line feed; control characters XML cannot
    // hold are dropped and lone surrogates and noncharacters become U+FFFD.
    const std::map<char16_t, std::u16string> replaced = {
        {u'\r', u"\n"}, {u'\u2028', u"\n"}, {u'\u0085', u"\n"}, {0x07, u""}, {0x1B, u""},
        {0xD800, u"\uFFFD"}, {0xDC00, u"\uFFFD"}, {0xFFFE, u"\uFFFD"}, {0xFFFF, u"\uFFFD"}};
    for (size_t i = 0; i < written().size(); ++i) {
        const Written& note = written()[i];
        std::u16string expected;
        std::u16string_view text = note.text->characters();
        for (size_t j = 0; j < text.size(); ++j) {
            // The CR of a CR LF pair is skipped and the LF after it gives the one line feed, so
            // "a\r\nb" is expected as "a\nb\n".
            if (text[j] == u'\r' && j + 1 < text.size() && text[j + 1] == u'\n')
                continue;
            // Units not in the table pass through. The halves of the emoji's surrogate pair are
            // not listed, so the pair survives; only the two lone surrogates used in the texts
            // are.
            auto replacement = replaced.find(text[j]);
            expected += replacement == replaced.end() ? std::u16string(1, text[j]) : replacement->second;
        }
        // Added even when the text already ends in a line feed, because the empty line after it is
        // a paragraph too: "two\nlines\n" reads back as "two\nlines\n\n".
        expected += u"\n";
        // The expected text has no added " <link>", so a link style the writer puts on a run must
        // match the address its literal shows.
        EXPECT_EQ(answers()[i], hexOfText(fromUTF16(expected))) << note.bytes;
    }
}

TEST_F(RKXMLNotesOracle, FixtureNotesReadAsTheReadingRulesSay) {
    // The fixtures' answers follow those of all written notes.
    size_t first = written().size();
    for (size_t i = 0; i < std::size(kFixtureNotes); ++i) {
        Ref<TQXMLDocument> parsed = vorn_test::parseDocument(kFixtureNotes[i], TQMContentsReadableWhitespaceBehavior());
        ASSERT_TRUE(parsed) << kFixtureNotes[i];
        Ref<NSString> ours = RKXMLCopyPlainTextOfTextElement(parsed->rootElement(), nullptr);
        EXPECT_EQ(answers()[first + i], hexOfText(ours)) << kFixtureNotes[i] << " read " << utf8(ours);
        EXPECT_EQ(utf8(RKXMLPlainTextPrefixOfNoteData(vorn_test::dataOf(kFixtureNotes[i]), 1 << 20)), utf8(ours))
            << kFixtureNotes[i];
    }
}

TEST_F(RKXMLNotesOracle, PythonFindsTheURLsWeFind) {
    // There are 213 texts written in two ways and 7 fixtures, so the URL answers start at index
    // 433. Taking the sizes from the containers keeps this right when texts are added.
    size_t first = written().size() + std::size(kFixtureNotes);
    for (size_t i = 0; i < urlCorpus().size(); ++i) {
        Ref<NSString> line = NSString::stringWithUTF8String(urlCorpus()[i]);
        std::string ours;
        TQMURLScanner scanner(line, NSMakeRange(0, line->length()));
        // Each search resumes at the end of the last match, as Python's finditer does, so matches
        // do not overlap.
        for (NSRange match = scanner.nextMatchFromLocation(0); match.location != NSNotFound;
             match = scanner.nextMatchFromLocation(NSMaxRange(match)))
            ours += (ours.empty() ? "" : ",") + hexOfText(line->substringWithRange(match));
        // A line without matches leaves our string empty, which equals Python's empty answer line.
        EXPECT_EQ(answers()[first + i], ours) << urlCorpus()[i];
    }
}

}  // namespace
