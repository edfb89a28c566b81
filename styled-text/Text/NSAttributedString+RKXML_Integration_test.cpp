// Outside checks of the styled-text XML: Python's ElementTree reads every document we write,
// styled text and pasteboard package alike, and derives its plain text and links by the rules
// of the format; our reader must agree, and so must the task model's plain-text reader of
// notes. A note the task model writes reads back to the text and links it holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/TestSupport/PythonOracle.h"
#include "model/RKXMLText.h"
#include "styled-text/Style/RKStandardTextStyleAttributes.h"
#include "styled-text/Text/RKStyledTextStorage+Pasteboard.h"
#include "styled-text/Text/TestSupport/StyledXMLFixture.h"
#include "styled-text/Text/WJTextAttributeNames.h"

using namespace style_test;

namespace {

// Reads one case folder per line from standard input and prints one verdict per line, "ok" or the
// differences found. The two expected texts differ: ours puts a line feed between paragraphs and
// shows a link cell's name, while the model text ends each paragraph with a line feed, adds "
// <url>" after a run with a link style and takes nothing from a cell's attributes. For a paragraph
// ending in a linked "Bob" before "about it", ours is "Bob\nabout it", the model text "Bob
// <url>\nabout it\n", and the link entry is "Bob\n", because the break joins the link before it.
const char* const plainTextRules = R"PY(
import sys, xml.etree.ElementTree as ET

def derive(root):
    text_element = root if root.tag in ('text', 'styled-text') else root.find('text')
    if text_element is None:
        text_element = next(e for e in root.iter() if e.tag in ('text', 'styled-text'))
    ours, model, links = [], [], []
    for index, paragraph in enumerate(text_element.findall('p')):
        if index:
            # A line break takes the attributes of the run before it, its link included.
            ours.append('\n')
            if links and last_run_linked:
                links[-1] = (links[-1][0] + '\n', links[-1][1])
        last_run_linked = False
        for run in paragraph.findall('run'):
            last_run_linked = False
            link = None
            style = run.find('style')
            if style is not None:
                for value in style.findall('value'):
                    if value.get('key') == 'link' and (value.text or ''):
                        link = value.text
            literal = run.find('lit')
            if literal is None:
                continue
            shown = literal.text or ''
            for cell in literal.findall('cell'):
                if cell.get('href') and not cell.get('refid') and not cell.get('variable'):
                    name = cell.get('name') or cell.get('href')
                    shown += name
                    links.append((name, cell.get('href')))
                    last_run_linked = True
                shown += cell.tail or ''
            ours.append(shown)
            model.append(''.join(literal.itertext()))
            if link:
                links.append((shown, link))
                last_run_linked = True
                model.append(' <%s>' % link)
        # The task model ends every paragraph with a line feed.
        model.append('\n')
    return ''.join(ours), ''.join(model), links

def read(path):
    return open(path, encoding='utf-8').read()

for line in sys.stdin:
    folder = line.strip()
    ours, model, links = derive(ET.parse(folder + '/document.xml').getroot())
    found_links = [tuple(l.replace('\\n', '\n').split('\t')) for l in read(folder + '/links.txt').splitlines()]
    problems = []
    if ours != read(folder + '/ours.txt'):
        problems.append('text %r != %r' % (ours, read(folder + '/ours.txt')))
    if model != read(folder + '/model.txt'):
        problems.append('model %r != %r' % (model, read(folder + '/model.txt')))
    if links != found_links:
        problems.append('links %r != %r' % (links, found_links))
    print('; '.join(problems) or 'ok')
)PY";

// Keeps a link's text on one line of links.txt by turning each line feed into a backslash and an
// "n", which the Python side turns back. "Bob" with its line feed, four characters, becomes five.
// The search resumes two characters on, just past the replacement.
std::string escapedLineBreaks(std::string text) {
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2))
        text.replace(at, 1, "\\n");
    return text;
}

// Gathers cases as numbered folders in a temporary directory of its own, which the destructor
// removes. Each folder holds the document and what the two C++ readers made of it, so the Python
// program needs only the folder's path.
struct StyledTextXML_Integration : StyledXMLFixture, ::testing::Test {
    std::filesystem::path root = [] {
        // A writable array, because mkdtemp fills in the X characters in place; the path copies
        // the result before the array goes out of scope.
        char pattern[] = "/tmp/vornix-styled-xml-XXXXXX";
        return std::filesystem::path(mkdtemp(pattern));
    }();
    // The paths sent to Python, in the order its verdicts come back. The size also names the next
    // folder, so a case joins only once all its files are written.
    std::vector<std::string> cases;
    ~StyledTextXML_Integration() override { std::filesystem::remove_all(root); }

    static void write(const std::filesystem::path& path, std::string_view bytes) {
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before Python opens the file. Binary mode keeps line ends as given.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // The document, what our reader makes of it and what the task model's reader makes of it.
    void addCase(const std::string& bytes, const char* textElementPath = nullptr) {
        std::filesystem::path folder = root / std::to_string(cases.size());
        std::filesystem::create_directory(folder);
        write(folder / "document.xml", bytes);
        Ref<TQXMLDocument> document =
            vorn_test::parseDocument(bytes, RKStyledTextStorage_Pasteboard::_whitespaceBehavior());
        ASSERT_TRUE(document);
        Ref<TQXMLCursor> cursor = document->cursor();
        TQXMLElement* textElement = document->rootElement();
        // Steps over the root's children until the wanted element is the next one, and leaves it
        // unread, because the reader below opens that child itself. If none matches, the read
        // gives null and the assertion below ends the case before textElement is used.
        if (textElementPath) {
            while (NSObject* next = cursor->peekNextChild()) {
                auto* element = cast<TQXMLElement>(next);
                if (element && element->name()->isEqualToString(NSString::stringWithUTF8String(textElementPath)))
                    break;
                cursor->nextChild();
            }
            textElement = cast<TQXMLElement>(cursor->peekNextChild());
        }
        Ref<NSMutableAttributedString> read =
            NSMutableAttributedString_RKXML::newFromNextChildXML_baseStyle_attachmentArchiveContext_styleUnarchiveBehavior(
                cursor, base, nullptr, RKStyleUnarchiveKeepStyles);
        // Without a path the root is itself the text element, so the call above, which looks for
        // one among the root's children, finds none. A fresh cursor already stands inside the
        // root, which is where readTextElement expects to start.
        if (!textElementPath) {
            auto text = make<NSMutableAttributedString>();
            Ref<TQXMLCursor> inside = document->cursor();
            NSMutableAttributedString_RKXML::readTextElement(text, inside, base, nullptr, false);
            read = text;
        }
        ASSERT_TRUE(read);
        write(folder / "ours.txt", read->string()->UTF8String());
        std::string links;
        NSRange run{0, 0};
        // Each step takes the longest stretch whose attributes are all equal, so a line break that
        // inherited a link falls into the same record as the linked text. An empty string writes
        // no records.
        for (NSUInteger index = 0; index < read->length(); index = NSMaxRange(run)) {
            NSDictionary* attributes = read->attributesAtIndex_longestEffectiveRange_inRange(
                index, &run, NSMakeRange(0, read->length()));
            if (auto* url = cast<NSURL>(attributes->objectForKey(WJLinkAttributeName)))
                links += escapedLineBreaks(read->string()->substringWithRange(run)->UTF8String()) + "\t" +
                         url->absoluteString()->UTF8String() + "\n";
        }
        write(folder / "links.txt", links);
        write(folder / "model.txt", RKXMLCopyPlainTextOfTextElement(textElement, nullptr)->UTF8String());
        cases.push_back(folder.string());
    }
    // The outline that written returns is dropped here; only the bytes matter to these cases.
    std::string writtenDocument(RKStyledTextStorage* storage, RKAttachmentArchiveWritingContext writing = {}) {
        std::string bytes;
        written(storage, writing, &bytes);
        return bytes;
    }
};

TEST_F(StyledTextXML_Integration, PythonDerivesOurPlainTextAndLinksFromEveryDocumentWeWrite) {
    Ref<RKStyledTextStorage> linked = storage("Intro \u00e9t\u00e9\nSee docs here\r\n\nend");
    linked->setValue_forAttribute_range(NSURL::URLWithString(NS("https://example.com/docs")), RKLinkStyleAttribute,
                                        NSMakeRange(14, 4));
    linked->setValue_forAttribute_range(number(20), RKFontSizeStyleAttribute, NSMakeRange(0, 5));
    // The same text goes out twice, first with its link as a run style, then as a link cell.
    // Python must derive the same link from both forms.
    addCase(writtenDocument(linked), "text");
    addCase(writtenDocument(linked, {nullptr, true, false}), "text");
    addCase(writtenDocument(storage("")), "text");
    addCase(writtenDocument(storage("trailing\n")), "text");

    // A pasteboard package's document, with an external attachment cell among the text.
    TestAttachmentOwner owner{undo};
    // "file: " has 6 characters, so the attachment lands at the end. Its cell has an href but no
    // refid, which the Python rules count as linked text: "file: Paper".
    Ref<RKStyledTextStorage> withCell = storage("file: ");
    withCell->insertTextAttachment_characterIndex(
        RKTextAttachment::initWithFileWrapper_externalURL_owner_name(
            nullptr, NSURL::URLWithString(NS("https://example.com/paper.pdf")), &owner, NS("Paper")),
        6);
    Ref<NSFileWrapper> package = NSFileWrapper::initWithSerializedRepresentation(withCell->xmlPasteboardData());
    addCase(std::string(cast<NSFileWrapper>(package->fileWrappers()->objectForKey(NS("__internal_contents.xml")))
                            ->regularFileContents()
                            ->view()),
            "text");

    // A note as the task model writes it: a plain run and a linked one.
    Ref<TQXMLDocument> note = newDocument();
    // The callback cuts each line into runs. Position 0 gives "Call ", position 5 gives the linked
    // rest of that line, "Bob", and the second line matches neither test and stays one plain run
    // to its end.
    RKXMLAppendText(
        note, NS("Call Bob\nabout it"), nullptr,
        [](NSString*, NSUInteger position, NSRange line, Ref<NSString>* outLink, id*, void*) {
            if (position == 0)
                return NSMakeRange(0, 5);
            if (position == 5)
                *outLink = NS("https://example.com/bob");
            return NSMakeRange(position, NSMaxRange(line) - position);
        },
        [](TQXMLDocument* document, NSString* link, NSString*, void*) {
            RKXMLAppendLinkStyle(document, link);
            return 0;
        },
        nullptr, nullptr, nullptr, nullptr);
    note->popElement();
    std::string noteBytes(note->xmlData(nullptr)->view());
    // Cuts the text element out of its enclosing document so that it becomes the root, which sends
    // addCase down its branch without a path. The whole noteBytes are still needed for the last
    // check.
    std::string noteText = noteBytes.substr(noteBytes.find("<text>"));
    noteText = noteText.substr(0, noteText.rfind("</doc>"));
    addCase(noteText);

    std::vector<std::string> verdicts = vorn_test::runPython(plainTextRules, cases);
    // Must hold before the loop, which indexes the verdicts by case number.
    ASSERT_EQ(verdicts.size(), cases.size());
    for (size_t index = 0; index < cases.size(); ++index)
        EXPECT_EQ(verdicts[index], "ok") << "case " << index;

    // The same note is read inside its enclosing document; index 6 is the "o" of "Bob", within the
    // linked run.
    Ref<NSMutableAttributedString> readNote = readPlain(noteBytes, RKStyleUnarchiveKeepStyles);
    EXPECT_EQ(utf8Of(readNote->string()), "Call Bob\nabout it");
    EXPECT_TRUE(readNote->attributesAtIndex_effectiveRange(6, nullptr)->objectForKey(WJLinkAttributeName)->isEqual(
        NSURL::URLWithString(NS("https://example.com/bob"))));
}

}  // namespace
