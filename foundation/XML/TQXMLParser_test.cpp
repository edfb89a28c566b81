/*
 * Runs small documents and a few very large ones through TQXMLParser and checks what the target is
 * told, in which order, and what the parser and the error hold afterwards. The parse helper makes
 * a fresh parser for each call and returns it with the error and the outcome. Recorder turns
 * reports into lines of text, so one vector comparison covers order, content and missing or
 * surplus reports. Tests that need the reported objects themselves, or just a number, define a
 * small target of their own. The closing tests go through parseHoldingInputLimits, which switches
 * the limits on before parsing.
 */
#include "foundation/XML/TQXMLParser.h"
#include "platform/Foundation/XMLStartTagScanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Base/TQErrors.h"
#include "foundation/TestSupport/XMLTestSupport.h"
#include "foundation/XML/TQXMLUnparsedElement.h"

using vorn_test::dataOf;
using vorn_test::string;
using vorn_test::textOf;

namespace {

// Records every report as a line of text.
class Recorder : public TQXMLParserTarget {
public:
    // Reports of all kinds share this one list, so their order relative to each other is kept and
    // can be compared.
    std::vector<std::string> events;
    // Compared with the local name alone; an element of this name matches in whichever namespace
    // it stands.
    std::string handOverName = "text";
    // The answer given for handOverName; set it before parsing to test another behaviour, as the
    // skipping test does.
    int32_t handOverBehavior = TQXMLParserElementBehaviorHandOver;

    int32_t parser_behaviorForElementWithQName_attributeQNames_attributeValues(TQXMLParser*, TQXMLQName* qname,
                                                                              NSArray*, NSArray*) override {
        return textOf(qname->name()) == handOverName ? handOverBehavior : TQXMLParserElementBehaviorParse;
    }
    // Appends " {namespace}local=value" for each attribute: p:q='2' with p bound to urn:p becomes
    // " {urn:p}q=2". The two arrays are parallel, so one index serves both, and names is null for
    // a tag with neither declarations nor attributes, which the loop condition checks first.
    void parser_startElementWithQName_attributeQNames_attributeValues(TQXMLParser*, TQXMLQName* qname,
                                                                    NSArray* names, NSArray* values) override {
        std::string line = "start " + textOf(qname->name());
        for (NSUInteger i = 0; names && i < names->count(); ++i) {
            auto* name = static_cast<TQXMLQName*>(names->objectAtIndex(i));
            line += " {" + textOf(name->namespace_()) + "}" + textOf(name->name()) + "=" +
                    textOf(static_cast<NSString*>(values->objectAtIndex(i)));
        }
        events.push_back(line);
    }
    // The report does not say which element ends, so expected lists show it by position: an "end"
    // closes the latest "start" still open.
    void parserEndElement(TQXMLParser*) override { events.push_back("end"); }
    // An element without an xml:id has a null identifier, which shows up as "<null>" in the
    // expected lines.
    void parser_endUnparsedElementWithQName_identifier_contents(TQXMLParser*, TQXMLQName* qname, NSString* identifier,
                                                               NSData* contents) override {
        events.push_back("unparsed " + textOf(qname->name()) + " " + textOf(identifier) + " " + textOf(contents));
    }
    // The "space" and "text" prefixes tell the two kinds of character data apart, and the brackets
    // make leading and trailing blanks visible in a failure message.
    void parser_addWhitespace(TQXMLParser*, NSString* text) override { events.push_back("space [" + textOf(text) + "]"); }
    void parser_addString(TQXMLParser*, NSString* text) override { events.push_back("text [" + textOf(text) + "]"); }
    void parser_addProcessingInstructionNamed_value(TQXMLParser*, NSString* name, NSString* value) override {
        events.push_back("pi " + textOf(name) + " [" + textOf(value) + "]");
    }
    // The URL may be null, so it is tested before its string is taken.
    void parser_setSystemID_publicID(TQXMLParser*, NSURL* url, NSString* publicID) override {
        events.push_back("dtd " + textOf(url ? url->absoluteString() : nullptr) + " " + textOf(publicID));
    }
};

// Holds the parser as well as the outcome, because encoding, version, standalone and warnings are
// read from it after the parse.
struct Parse {
    Ref<TQXMLParser> parser = make<TQXMLParser>();
    Ref<NSError> error;
    bool succeeded = false;
};

// The view carries its length, so a std::string with zero bytes in it, such as the UTF-16 input
// below, arrives whole. A string literal would end at its first zero byte. A null target is
// allowed and suits tests that look at the parser's state alone.
Parse parse(std::string_view xml, TQXMLParserTarget* target, TQXMLWhitespaceBehavior* behavior = nullptr,
            TQXMLWhitespaceBehaviorType defaultBehavior = TQXMLWhitespaceBehaviorTypePreserve) {
    Parse result;
    result.succeeded = result.parser->initWithData_whitespaceBehavior_defaultWhitespaceBehavior_target_error(
        dataOf(xml), behavior, defaultBehavior, target, &result.error);
    return result;
}

// A missing error gives a marker instead of a null dereference, so an unexpected success shows up
// as a readable mismatch.
std::string reasonOf(NSError* error) { return error ? textOf(error->localizedFailureReason()) : "<no error>"; }

}  // namespace

TEST(TQXMLParser, WhitespaceRunsFollowTheBehaviourInEffect) {
    // Holds six whitespace-only runs: three directly in r, two directly in p and one in q. The
    // text " x " is not such a run, so it keeps its blanks under every behaviour tested here.
    const char* xml = "<r>\n  <a> x </a>\n  <p>\n    <q>\n    </q>\n  </p>\n</r>";
    Recorder preserved;
    ASSERT_TRUE(parse(xml, &preserved).succeeded);
    EXPECT_EQ(preserved.events, (std::vector<std::string>{"start r", "space [\n  ]", "start a", "text [ x ]", "end",
                                                          "space [\n  ]", "start p", "space [\n    ]", "start q",
                                                          "space [\n    ]", "end", "space [\n  ]", "end",
                                                          "space [\n]", "end"}));
    Recorder ignored;
    // The default is still Preserve here, yet all six runs disappear: the behaviour object decides
    // over the default.
    ASSERT_TRUE(parse(xml, &ignored, TQXMLWhitespaceBehavior::ignoreWhitespaceBehavior()).succeeded);
    EXPECT_EQ(ignored.events, (std::vector<std::string>{"start r", "start a", "text [ x ]", "end", "start p", "start q",
                                                        "end", "end", "end"}));
    // Preserve on p, inside an outermost default of ignore, reaches p's children too.
    auto behavior = make<TQXMLWhitespaceBehavior>();
    // Only p has an entry. r and a fall back to the Ignore default, while q takes Preserve from p.
    // Three of the six runs remain, and the one after p's end tag is dropped because r's behaviour
    // applies again.
    behavior->setBehavior_forElementName(TQXMLWhitespaceBehaviorTypePreserve, NS("p"));
    Recorder mixed;
    ASSERT_TRUE(parse(xml, &mixed, behavior, TQXMLWhitespaceBehaviorTypeIgnore).succeeded);
    EXPECT_EQ(mixed.events, (std::vector<std::string>{"start r", "start a", "text [ x ]", "end", "start p",
                                                      "space [\n    ]", "start q", "space [\n    ]", "end",
                                                      "space [\n  ]", "end", "end"}));
}

TEST(TQXMLParser, OnlyXMLWhitespaceIsWhitespace) {
    // No-break, next-line, line and ideographic spaces are text that an ignore behaviour keeps.
    Recorder ignored;
    // The last two elements are the counterpart: blank, tab, carriage return and line feed are
    // dropped, and so is a carriage return written as a character reference, so the decision is
    // made on the decoded character.
    ASSERT_TRUE(parse("<r><a>\xC2\xA0</a><a>\xC2\x85</a><a>\xE2\x80\xA8</a><a>\xE2\x80\x83</a><a>\xE3\x80\x80</a>"
                      "<a> \t\r\n</a><a>&#13;</a></r>",
                      &ignored, TQXMLWhitespaceBehavior::ignoreWhitespaceBehavior())
                    .succeeded);
    EXPECT_EQ(ignored.events,
              (std::vector<std::string>{"start r", "start a", "text [\xC2\xA0]", "end", "start a", "text [\xC2\x85]",
                                        "end", "start a", "text [\xE2\x80\xA8]", "end", "start a",
                                        "text [\xE2\x80\x83]", "end", "start a", "text [\xE3\x80\x80]", "end",
                                        "start a", "end", "start a", "end", "end"}));
}

TEST(TQXMLParser, NamespaceDeclarationsComeFirstAsAttributes) {
    Recorder recorder;
    // Declarations and attributes are interleaved in the tag to show the reordering: xmlns and
    // xmlns:p come first, then a and p:q. The default declaration has an empty local name, and the
    // unprefixed a stays in no namespace although the default is urn:d.
    ASSERT_TRUE(parse("<r xmlns='urn:d' a='1' xmlns:p='urn:p' p:q='2'/>", &recorder).succeeded);
    EXPECT_EQ(recorder.events,
              (std::vector<std::string>{"start r {http://www.w3.org/2000/xmlns/}=urn:d "
                                        "{http://www.w3.org/2000/xmlns/}p=urn:p {}a=1 {urn:p}q=2",
                                        "end"}));
}

TEST(TQXMLParser, AttributeListsATargetKeepsStayAsReported) {
    struct Keeper : TQXMLParserTarget {
        // The references keep the arrays alive beyond the callback. They are read after the parse
        // has ended, so a parser that refilled one array for the next tag would show the wrong
        // values here.
        std::vector<Ref<NSArray>> values;
        void parser_startElementWithQName_attributeQNames_attributeValues(TQXMLParser*, TQXMLQName*, NSArray*,
                                                                        NSArray* attributeValues) override {
            if (attributeValues)
                values.emplace_back(attributeValues);
        }
    } keeper;
    ASSERT_TRUE(parse("<r a='1'><b c='2' d='3'/><e f='4'/></r>", &keeper).succeeded);
    ASSERT_EQ(keeper.values.size(), 3u);
    EXPECT_EQ(textOf(keeper.values[0]->componentsJoinedByString(NS(","))), "1");
    EXPECT_EQ(textOf(keeper.values[1]->componentsJoinedByString(NS(","))), "2,3");
    EXPECT_EQ(textOf(keeper.values[2]->componentsJoinedByString(NS(","))), "4");
}

TEST(TQXMLParser, QualifiedNamesAreInternedPerTable) {
    struct Collector : TQXMLParserTarget {
        std::vector<Ref<TQXMLQName>> names;
        void parser_startElementWithQName_attributeQNames_attributeValues(TQXMLParser*, TQXMLQName* qname, NSArray*,
                                                                        NSArray*) override {
            names.emplace_back(qname);
        }
    } collector;
    // Gives four names in start order: a and b in urn:x, a in urn:x again, and a b whose xmlns=''
    // takes it out of the default namespace. The first and third must match; the two b elements
    // must not.
    ASSERT_TRUE(parse("<a xmlns='urn:x'><b/><a/><b xmlns=''/></a>", &collector).succeeded);
    ASSERT_EQ(collector.names.size(), 4u);
    EXPECT_EQ(collector.names[0], collector.names[2]);
    EXPECT_NE(collector.names[1], collector.names[3]);
    // A name made outside the table is still equal by isEqual, so interning adds identity without
    // changing what equality means.
    EXPECT_TRUE(collector.names[1]->isEqual(make<TQXMLQName>(NS("urn:x"), NS("b"))));
    EXPECT_EQ(textOf(collector.names[3]->shortDescription()), "< -- b>");

    TQXMLInternedNameTable* table = TQXMLQNameTableCreate();
    TQXMLQName* first = TQXMLQNameTableIntern(table, "urn:x", "b");
    EXPECT_EQ(TQXMLQNameTableIntern(table, "urn:x", "b"), first);
    // A null namespace and an empty one intern to the same name, so callers may pass either for
    // "no namespace".
    EXPECT_EQ(TQXMLQNameTableIntern(table, nullptr, "b"), TQXMLQNameTableIntern(table, "", "b"));
    // A table filled from another returns the very same name object, not an equal copy; the
    // pointer comparison would fail on a copy.
    TQXMLInternedNameTable* seeded = TQXMLQNameTableCreate(table);
    EXPECT_EQ(TQXMLQNameTableIntern(seeded, "urn:x", "b"), first);
    // The names are taken from the dictionary's values; the key "k" plays no part in the lookup.
    TQXMLInternedNameTable* fromDictionary = TQXMLQNameTableCreate(NSDictionary::dictionaryWithPairs({{NS("k"), first}}));
    EXPECT_EQ(TQXMLQNameTableIntern(fromDictionary, "urn:x", "b"), first);
    // Freed by hand, and last, because the raw pointer first is still compared in the lines above.
    TQXMLQNameTableFree(table);
    TQXMLQNameTableFree(seeded);
    TQXMLQNameTableFree(fromDictionary);
}

TEST(TQXMLParser, HandedOverElementsComeBackAsTheirExactBytes) {
    const char* xml = "<r><text xml:id='t1' a=\"x &amp; y\">a<i>b</i><!--c--><?pi v?>&#65;</text><b/>more"
                      "<text/><skip><text>inside</text></skip><text>\n</text></r>";
    Recorder recorder;
    ASSERT_TRUE(parse(xml, &recorder).succeeded);
    // The instruction inside the first text element is still reported, and ahead of the element,
    // which is reported once its end tag is reached. References, quotes and the comment come back
    // as written. The second text has a null identifier although the first had t1, and the last
    // keeps its whitespace-only content. The element called skip is parsed normally, since its
    // name is not the one handed over.
    EXPECT_EQ(recorder.events,
              (std::vector<std::string>{"start r", "pi pi [v]",
                                        "unparsed text t1 <text xml:id='t1' a=\"x &amp; y\">a<i>b</i><!--c--><?pi v?>&#65;</text>",
                                        "start b", "end", "text [more]", "unparsed text <null> <text/>", "start skip",
                                        "unparsed text <null> <text>inside</text>", "end",
                                        "unparsed text <null> <text>\n</text>", "end"}));

    // Skipped elements report nothing, and the identifier of one does not leak to the next.
    Recorder skipper;
    skipper.handOverBehavior = TQXMLParserElementBehaviorSkip;
    ASSERT_TRUE(parse("<r><text xml:id='gone'>x</text>y</r>", &skipper).succeeded);
    EXPECT_EQ(skipper.events, (std::vector<std::string>{"start r", "text [y]", "end"}));
}

TEST(TQXMLParser, HandOverSurvivesTheLibraryLettingGoOfItsInput) {
    // Far larger than the library's input buffer, with the handed-over elements late in it.
    std::string body;
    // Makes 688,890 bytes: 30 fixed bytes for each of 20,000 items plus 88,890 digits. The first
    // handed-over element starts only after all of them.
    for (int i = 0; i < 20000; ++i)
        body += "<item n='" + std::to_string(i) + "'>filler text</item>\n";
    // The element alone is over 100,000 bytes long, and its &lt; must come back unresolved.
    std::string big = "<text xml:id='late'>" + std::string(100000, 'x') + "<i>&lt;</i></text>";
    // The large element occurs twice with another full body between, so its start must be located
    // correctly again much further into the input.
    std::string xml = "<r>" + body + big + "<text/>" + body + big + "</r>";
    // The same document in UTF-16, which the library transcodes into a buffer of its own; the
    // bytes handed over are then those of the transcoded (UTF-8) text.
    std::string utf16 = "\xFF\xFE";
    // Little-endian UTF-16 after its byte-order mark; adding a zero byte to each character is
    // enough because the document is pure ASCII.
    for (char c : xml)
        utf16 += std::string{c, '\0'};
    for (const std::string& input : {xml, utf16}) {
        Recorder recorder;
        recorder.handOverName = "text";
        Parse result = parse(input, &recorder, TQXMLWhitespaceBehavior::ignoreWhitespaceBehavior());
        ASSERT_TRUE(result.succeeded) << reasonOf(result.error);
        std::vector<std::string> handedOver;
        // The 40,000 items add their own start, text and end lines, so only the handed-over
        // elements are picked out for comparison.
        for (const std::string& event : recorder.events) {
            if (event.starts_with("unparsed"))
                handedOver.push_back(event);
        }
        EXPECT_EQ(handedOver, (std::vector<std::string>{"unparsed text late " + big, "unparsed text <null> <text/>",
                                                        "unparsed text late " + big}));
    }
}

TEST(TQXMLParser, ReportsDeclarationsAndDocumentType) {
    Recorder recorder;
    // The byte E9 is é in ISO-8859-1 and is expected back as UTF-8, C3 A9. The external identifier
    // is reported without the subset being loaded, and the comment before it produces no report.
    Parse result = parse("<?xml version='1.0' encoding='ISO-8859-1' standalone='yes'?>"
                         "<!-- before --><!DOCTYPE r PUBLIC '-//X//Y' 'http://example.com/r.dtd'><r>\xE9</r>",
                         &recorder);
    ASSERT_TRUE(result.succeeded) << reasonOf(result.error);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"dtd http://example.com/r.dtd -//X//Y", "start r",
                                                         "text [\xC3\xA9]", "end"}));
    EXPECT_EQ(result.parser->encoding(), NSISOLatin1StringEncoding);
    EXPECT_EQ(result.parser->standalone(), 1);
    EXPECT_EQ(textOf(result.parser->versionString()), "1.0");

    Parse bare = parse("<r/>", nullptr);
    ASSERT_TRUE(bare.succeeded);
    EXPECT_LT(bare.parser->standalone(), 0);
    EXPECT_EQ(textOf(bare.parser->versionString()), "1.0");
    EXPECT_EQ(bare.parser->encoding(), NSUTF8StringEncoding);

    // An encoding the library decodes but the platform does not know leaves UTF-8.
    Parse unknown = parse("<?xml version='1.0' encoding='ISO-8859-16'?><r>\xD0</r>", nullptr);
    ASSERT_TRUE(unknown.succeeded) << reasonOf(unknown.error);
    EXPECT_EQ(unknown.parser->encoding(), NSUTF8StringEncoding);
}

TEST(TQXMLParser, WarningsAreCollectedAndErrorsStopTheParse) {
    Parse warned = parse("<?xml version='1.1'?><r/>", nullptr);
    ASSERT_TRUE(warned.succeeded) << reasonOf(warned.error);
    ASSERT_EQ(warned.parser->loadWarnings()->count(), 1u);
    auto* warning = static_cast<NSError*>(warned.parser->loadWarnings()->objectAtIndex(0));
    // The failure further down carries the same code, so the description is what marks this one as
    // a warning.
    EXPECT_EQ(warning->code(), 9);
    EXPECT_EQ(textOf(warning->localizedDescription()), "Warning encountered while loading XML.");

    // The namespace-name warning is dropped.
    Parse relative = parse("<r xmlns='http://[bad'/>", nullptr);
    ASSERT_TRUE(relative.succeeded);
    EXPECT_EQ(relative.parser->loadWarnings()->count(), 0u);

    Recorder recorder;
    // The wrong end tag stops the parse, but the reports made before it stay, including the text
    // just ahead of it. No "end" is made up for the elements left open.
    Parse broken = parse("<r><a>text</b></r>", &recorder);
    EXPECT_FALSE(broken.succeeded);
    ASSERT_TRUE(broken.error);
    EXPECT_TRUE(broken.error->domain()->isEqualToString(TQErrorDomain));
    EXPECT_EQ(broken.error->code(), 9);
    // Looks for one word because the rest of the sentence is the library's own wording.
    EXPECT_NE(reasonOf(broken.error).find("mismatch"), std::string::npos) << reasonOf(broken.error);
    EXPECT_TRUE(broken.error->userInfo()->objectForKey(NS("libxml_code")));
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"start r", "start a", "text [text]"}));

    Parse empty = parse("", nullptr);
    EXPECT_FALSE(empty.succeeded);
    EXPECT_TRUE(empty.error);
}

TEST(TQXMLParser, OutsideEntitiesAndExpansionBombsFailWithoutReadingAnything) {
    // The file really exists and is readable, so a parser that followed the reference would bring
    // its text into the events.
    std::string secret = vorn_test::temporaryFileWith("TOP SECRET");
    struct Case {
        std::string name;
        std::string xml;
    };
    // Each level refers ten times to the one below, so l9 stands for 10^9 copies of "lol", about 3
    // GB of text from a document of well under a thousand bytes.
    std::string lol = "<!ENTITY l0 'lol'>";
    for (int i = 1; i < 10; ++i) {
        std::string previous = "&l" + std::to_string(i - 1) + ";";
        std::string tenfold;
        for (int j = 0; j < 10; ++j)
            tenfold += previous;
        lol += "<!ENTITY l" + std::to_string(i) + " '" + tenfold + "'>";
    }
    const Case cases[] = {
        {"external entity", "<!DOCTYPE r [<!ENTITY s SYSTEM 'file://" + secret + "'>]><r>&s;</r>"},
        {"external entity in an attribute", "<!DOCTYPE r [<!ENTITY s SYSTEM '" + secret + "'>]><r a='&s;'/>"},
        {"parameter entity", "<!DOCTYPE r [<!ENTITY % p SYSTEM '" + secret + "'> %p;]><r/>"},
        {"expansion bomb", "<!DOCTYPE r [" + lol + "]><r>&l9;</r>"},
        {"expansion bomb in an attribute", "<!DOCTYPE r [" + lol + "]><r a='&l9;'/>"},
        {"external subset", "<!DOCTYPE r SYSTEM '" + secret + "'><r>&s;</r>"},
        {"declared default attribute", "<!DOCTYPE r [<!ATTLIST r a CDATA 's'>]><r/>"},
    };
    for (const Case& c : cases) {
        Recorder recorder;
        Parse result = parse(c.xml, &recorder);
        EXPECT_FALSE(result.succeeded) << c.name;
        ASSERT_TRUE(result.error) << c.name;
        EXPECT_FALSE(reasonOf(result.error).empty()) << c.name;
        // Picks the cases with an internal subset, which must fail with the parser's own message.
        // The external subset case starts with "<!DOCTYPE r SYSTEM" and fails on its undeclared
        // reference instead, so only a non-empty reason is asked for.
        if (c.xml.find("<!DOCTYPE r [") == 0)
            EXPECT_EQ(reasonOf(result.error),
                      "The document declares entities or attribute lists, which are not accepted.")
                << c.name;
        for (const std::string& event : recorder.events)
            EXPECT_EQ(event.find("SECRET"), std::string::npos) << c.name << ": " << event;
        // The same text must be refused when read as a whole document, not only by the bare
        // parser.
        Ref<TQXMLDocument> document = vorn_test::parseDocument(c.xml);
        EXPECT_FALSE(document) << c.name;
    }
    // Removed after the loop because the cases refer to the file by its path.
    unlink(secret.c_str());
}

TEST(TQXMLParser, ATagOfTooManyAttributesFailsBeforeTheLibraryReadsIt) {
    std::string tag = "<s";
    // The "<=" gives one attribute more than allowed: a0 to a1024, which is 1025. The names
    // differ, so the tag cannot fail for a duplicate attribute instead. The limit applies here
    // although this parse does not hold the input limits.
    for (unsigned i = 0; i <= XMLMaximumAttributesPerTag; ++i)
        tag += " a" + std::to_string(i) + "='v'";
    Parse result = parse("<r>" + tag + "/></r>", nullptr);
    EXPECT_FALSE(result.succeeded);
    EXPECT_EQ(reasonOf(result.error), "A start tag of the document holds more than 1024 attributes.");
}

TEST(TQXMLParser, VeryDeepDocumentsParse) {
    constexpr int depth = 100000;
    std::string xml;
    for (int i = 0; i < depth; ++i)
        xml += "<d>";
    for (int i = 0; i < depth; ++i)
        xml += "</d>";
    struct Depth : TQXMLParserTarget {
        NSUInteger deepest = 0;
        void parser_startElementWithQName_attributeQNames_attributeValues(TQXMLParser* parser, TQXMLQName*, NSArray*,
                                                                        NSArray*) override {
            // Sampled during the parse because the depth is 0 again afterwards. The element being
            // started is already counted, so the innermost of 100,000 gives 100,000.
            deepest = std::max(deepest, parser->elementDepth());
        }
    } target;
    Parse result = parse(xml, &target);
    ASSERT_TRUE(result.succeeded) << reasonOf(result.error);
    EXPECT_EQ(target.deepest, static_cast<NSUInteger>(depth));
    EXPECT_EQ(result.parser->elementDepth(), 0u);
}

namespace {

// The switch must be set before the init operation, which does the whole parse; setting it
// afterwards would have no effect on this document.
Parse parseHoldingInputLimits(std::string_view xml, TQXMLParserTarget* target) {
    Parse result;
    result.parser->setHoldsInputLimits(true);
    result.succeeded = result.parser->initWithData_whitespaceBehavior_defaultWhitespaceBehavior_target_error(
        dataOf(xml), nullptr, TQXMLWhitespaceBehaviorTypePreserve, target, &result.error);
    return result;
}

// The depth counts only the d elements; any elements opened in the prefix add to it.
std::string nested(const std::string& prefix, size_t depth, const std::string& suffix) {
    std::string xml = prefix;
    for (size_t i = 0; i < depth; ++i)
        xml += "<d>";
    for (size_t i = 0; i < depth; ++i)
        xml += "</d>";
    return xml + suffix;
}

}  // namespace

TEST(TQXMLParser, InputLimitsRefuseWhatOnlyStoredFilesMayHold) {
    // Two bytes short of the bound, so the cases can add three around it. "x&amp;" decodes to two
    // bytes and the final x is one more: 10,000,001, one over. The run after the reference is only
    // 9,999,999, so the lengths of the runs must be added up to notice it.
    const std::string tooLong(TQXMLInputMaximumTextLength - 2, 'x');
    const std::string depthError = "The document nests elements deeper than 256.";
    const std::string lengthError =
        "The document holds a text, attribute value or instruction longer than 10000000 bytes.";
    struct Case {
        const char* name;
        std::string xml;
        // A reference to one of the two strings above, which outlive the array.
        const std::string& reason;
    };
    // Both depth cases reach 257, one over the bound: 257 d elements alone, or r and text around
    // 255 of them. The second shows that elements inside a handed-over one count too. The
    // instruction's value is "xxx" plus the long string, again 10,000,001 bytes.
    const Case cases[] = {
        {"deep elements", nested("", TQXMLInputMaximumDepth + 1, ""), depthError},
        {"deep inside a handed-over element", nested("<r><text>", TQXMLInputMaximumDepth - 1, "</text></r>"),
         depthError},
        // The library delivers a text in several runs, split here at a reference.
        {"long text", "<r>x&amp;" + tooLong + "x</r>", lengthError},
        {"long text in a handed-over element", "<r><text>x&amp;" + tooLong + "x</text></r>", lengthError},
        {"long attribute value", "<r a='x&amp;" + tooLong + "x'/>", lengthError},
        {"long instruction", "<r><?pi xxx" + tooLong + "?></r>", lengthError},
    };
    // Hands the "text" elements over and takes no reports, which would only slow the test.
    struct HandingOverText : TQXMLParserTarget {
        // Without this answer the two handed-over cases would be parsed like the others and would
        // not test that path.
        int32_t parser_behaviorForElementWithQName_attributeQNames_attributeValues(TQXMLParser*, TQXMLQName* qname,
                                                                                  NSArray*, NSArray*) override {
            return textOf(qname->name()) == "text" ? TQXMLParserElementBehaviorHandOver
                                                   : TQXMLParserElementBehaviorParse;
        }
    };
    for (const Case& c : cases) {
        HandingOverText target;
        Parse limited = parseHoldingInputLimits(c.xml, &target);
        EXPECT_FALSE(limited.succeeded) << c.name;
        // Compares the full sentence, so a failure for some other reason does not pass as the
        // limit.
        EXPECT_EQ(reasonOf(limited.error), c.reason) << c.name;
        // Our own files are read without the limits.
        Parse unlimited = parse(c.xml, nullptr);
        EXPECT_TRUE(unlimited.succeeded) << c.name << ": " << reasonOf(unlimited.error);
    }
}

TEST(TQXMLParser, InputLimitsLetLargeDocumentsOfBoundedPartsThrough) {
    // A value and a text at the bound, in a document beyond the library's own bound on what it
    // looks ahead at.
    const std::string longest(TQXMLInputMaximumTextLength, 'x');
    // r and 255 nested d elements make a depth of exactly 256, which is still accepted. The empty
    // suffix leaves r open for the element added next.
    std::string xml = nested("<r>", TQXMLInputMaximumDepth - 1, "");
    // The value and the text are exactly 10,000,000 bytes each, so the bound itself is allowed.
    // They are counted separately: together they pass 20,000,000 bytes without failing.
    xml += "<a v='" + longest + "'>" + longest + "</a></r>";
    Parse result = parseHoldingInputLimits(xml, nullptr);
    EXPECT_TRUE(result.succeeded) << reasonOf(result.error);
}
