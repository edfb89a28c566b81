// Archives checked from outside: Python's ElementTree reads the style-context XML we write and
// plistlib the property lists, each against the rules of the archive forms; and a Python writer
// made from the same rules writes archives that we read.
#include <gtest/gtest.h>

#include "foundation/DataStructures/TQPoint.h"
#include "foundation/OpenStepExtensions/TQNaN.h"
#include "foundation/TestSupport/PythonOracle.h"
#include "platform/Foundation/NSPropertyListSerialization.h"
#include "platform/Foundation/NSURL.h"
#include "styled-text/Color/HVColor.h"
#include "styled-text/Style/TestSupport/StyleFixture.h"

using namespace style_test;

namespace archive_check_test {

// Takes one line per document, a kind and the bytes in hex, and prints one line back: "ok", or the
// problems joined by semicolons. The list of defined keys is compared as it stands with the
// sorted, distinct keys of the value elements, so the registry must define each used key once, in
// key order, and no others. Inherited-style references inside a named style may only name ids met
// earlier in the document.
const char* const archiveChecker = R"PY(
import sys, plistlib, xml.etree.ElementTree as ET

def check_context(xml):
    root = ET.fromstring(xml)
    problems = []
    registries = root.findall("style-attribute-registry")
    used = sorted({value.get("key") for value in root.iter("value")})
    defined = [d.get("key") for r in registries for d in r.findall("style-attribute")]
    if defined != used:
        problems.append("definitions %s for values %s" % (defined, used))
    for definition in root.iter("style-attribute"):
        if list(definition.attrib)[:2] != ["version", "key"] or list(definition.attrib)[-1] != "class":
            problems.append("definition attributes %s" % list(definition.attrib))
    if registries and list(root).index(registries[0]) != 0:
        problems.append("registry not first")
    seen = []
    for named in root.iter("named-style"):
        if list(named.attrib) != ["id", "name", "display-order"]:
            problems.append("named-style attributes %s" % list(named.attrib))
        for reference in named.iter("inherited-style"):
            if list(reference.attrib) != ["name", "idref"] or reference.get("idref") not in seen:
                problems.append("%s refers forward to %s" % (named.get("name"), reference.get("name")))
        if named.get("id") in seen:
            problems.append("%s written twice" % named.get("name"))
        seen.append(named.get("id"))
    for style in root.iter("style"):
        keys = [value.get("key") for value in style.findall("value")]
        if keys != sorted(keys):
            problems.append("values out of order %s" % keys)
        children = [child.tag for child in style]
        if children != sorted(children, key=lambda tag: tag != "inherited-style"):
            problems.append("references after values")
    return problems

def check_property_list(data):
    plist = plistlib.loads(data)
    problems = []
    if plist.get("inheritedStyles") != ["Heading"]:
        problems.append("inheritedStyles %r" % plist.get("inheritedStyles"))
    if plist.get("font-size") != 21 or plist.get("kerning-adjust") != "NaN" or plist.get("font-italic") is not True:
        problems.append("values %r" % plist)
    if not isinstance(plist.get("font-fill"), dict) or plist.get("shadow-offset") != "{2, -3}":
        problems.append("colour or point %r" % plist)
    if "text-attachment" in plist:
        problems.append("internal value written")
    return problems

for line in sys.stdin:
    kind, hex_bytes = line.split()
    data = bytes.fromhex(hex_bytes)
    problems = check_context(data) if kind == "xml" else check_property_list(data)
    print("ok" if not problems else "; ".join(problems))
)PY";

// Reads case names separated by blanks, turns underscores back into blanks and prints each case's
// XML as one line of hex, in the order asked. The helper named() leaves out an attribute given as
// None, which is how a style without a display order is made. The "missing attribute" definition
// is spelled out by hand because definition() always writes a name.
const char* const archiveWriter = R"PY(
import sys

def definition(key, version, kind, content, group="g", name="n"):
    return ('<style-attribute version="%d" key="%s" group="%s" name="%s" class="%s">%s</style-attribute>'
            % (version, key, group, name, kind, content))

def named(identifier, name, order, body):
    attributes = ''.join(' %s="%s"' % pair for pair in (("id", identifier), ("name", name), ("display-order", order))
                         if pair[1] is not None)
    return '<named-style%s><style>%s</style></named-style>' % (attributes, body)

def context(registry, styles):
    return ('<text><style-attribute-registry>%s</style-attribute-registry><named-styles>%s</named-styles></text>'
            % (''.join(registry), ''.join(styles)))

cases = {
    # An archived definition older than the registered one gives way; a newer one stays.
    "versions": context([definition("font-size", 0, "number", "30"), definition("font-fill", 2, "color", '<color w="1"/>')],
                        [named("a", "A", "0", '<value key="font-size">14</value>')]),
    # Unknown keys and classes: a value of an unregistered, undefined key is dropped; a definition
    # of a later system's key keeps its values; an unknown class fails the registry.
    "unknown keys": context([definition("later-key", 4, "string", "later")],
                            [named("a", "A", "0", '<value key="later-key">kept</value><value key="nothing">x</value>')]),
    "unknown class": context([definition("font-size", 0, "gradient", "1")], []),
    # A definition missing its name yields nothing and the registered one stands.
    "missing attribute": context(['<style-attribute version="9" key="font-size" group="g" class="number">1</style-attribute>'], []),
    # A duplicate id: the second style gets a fresh identifier; references go to the first.
    "duplicate ids": context([], [named("same", "First", "0", ""), named("same", "Second", "1", ""),
                                  named("c", "Third", "2", '<inherited-style name="First" idref="same"/>')]),
    # Display orders place styles whatever the archive order; a missing order is the count of
    # styles read so far, and an equal order goes before the style that holds it.
    "display orders": context([], [named("x", "Late", "7", ""), named("y", "Early", "2", ""), named("z", "None", None, "")]),
}
for name in sys.stdin.read().split():
    print(cases[name.replace('_', ' ')].encode().hex())
)PY";

std::string bytesOf(NSData* data) { return std::string(reinterpret_cast<const char*>(data->bytes()), data->length()); }

// The context of the XML that the Python writer made for the case, read in the fixture's way.
Ref<RKStyleContext> contextOfHex(const std::string& hex, std::string* failure) {
    std::string bytes;
    // Two digits make one byte: "3c74" becomes "<t". The bound i + 1 < size keeps substr on whole
    // pairs, so an odd last digit is ignored.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    Ref<TQXMLDocument> document = vorn_test::parseDocument(bytes);
    Ref<TQXMLCursor> cursor = document->cursor();
    cursor->nextChild();
    cursor->openElement();
    // Whatever the read logs is captured and dropped. The capture must be ended on the failing
    // path too, since googletest allows only one stderr capture at a time; that is why the
    // exception is caught before GetCapturedStderr.
    testing::internal::CaptureStderr();
    Ref<RKStyleContext> context;
    // A raised exception leaves the context null and puts its reason in *failure. A read that
    // succeeds does not touch *failure, so text from an earlier call stays there.
    try {
        context = RKStyleContext::contextFromXML(cursor, nullptr, nullptr, nullptr, nullptr, nullptr);
    } catch (const NSException& exception) {
        *failure = exception.reason()->UTF8String();
    }
    testing::internal::GetCapturedStderr();
    return context;
}

// The names in the order the list holds them, which is what the display order checks compare.
std::vector<std::string> namesInList(RKStyleContext* context) {
    std::vector<std::string> names;
    for (const Ref<RKNamedStyle>& style : context->namedStyleList()->namedStyles())
        names.push_back(style->name()->UTF8String());
    return names;
}

}  // namespace archive_check_test
using namespace archive_check_test;

// Two archives are checked in one Python run: an XML document holding the context followed by a
// loose style, and a property list of another style. The values are chosen so that each needs a
// particular written form or rule.
TEST(RKStyleArchive_Integration, ElementTreeAndPlistlibReadWhatWeWrite) {
    StyleFixture fixture;
    Ref<RKNamedStyle> body = fixture.named("Body");
    Ref<RKNamedStyle> heading = fixture.named("Heading");
    Ref<RKNamedStyle> quote = fixture.named("Quote");
    // Body inherits styles that stand after it in the list, so they must be written first.
    body->setInheritedStyles(make<NSArray>(std::vector<id>{heading, quote}));
    // With this link Heading is reached from Body both directly and through Quote, so the writer
    // must produce Heading, Quote, Body and still write Heading only once.
    quote->setInheritedStyles(NSArray::arrayWithObject(heading));
    heading->setValue_forAttributeKey(number(21), NS("font-size"));
    heading->setValue_forAttributeKey(HVColor::colorWithRed_green_blue_alpha(1, 0.5, 0, 1), NS("font-fill"));
    quote->setValue_forAttributeKey(NS("dash dot"), NS("underline-pattern"));
    quote->setValue_forAttributeKey(TQPoint::pointWithPoint(CGPointMake(2, -3)), NS("shadow-offset"));
    // The "&" in the query has to be escaped in the XML; a bare "&c=2" would make ElementTree
    // refuse the whole document.
    body->setValue_forAttributeKey(NSURL::URLWithString(NS("http://example.com/a?b=1&c=2")), NS("link"));
    body->setValue_forAttributeKey(TQNaN::sharedNaN(), NS("kerning-adjust"));
    body->setValue_forAttributeKey(NS("attachment"), NS("text-attachment"));

    Ref<TQXMLDocument> document = newDocument("text");
    fixture.context->appendXML_saveType(document, 0);
    // No named style holds font-italic, yet the checker counts this style's values with the
    // others. The registry, which must be the first child of the root, therefore has to define
    // font-italic although the style is appended after the context.
    Ref<RKStyle> run = fixture.style();
    run->setInheritedStyles(NSArray::arrayWithObject(heading));
    run->setValue_forAttributeKey(NSNumber::numberWithBool(true), NS("font-italic"));
    run->appendXML(document);
    std::string xml = bytesOf(document->xmlData(nullptr));

    Ref<RKStyle> listed = fixture.style();
    listed->setInheritedStyles(NSArray::arrayWithObject(heading));
    // Heading already supplies 21, so this value is redundant and is dropped. Only the same call
    // made after redundant values are allowed stores a local 21, which the checker then expects in
    // the property list.
    listed->setValue_forAttributeKey(number(21), NS("font-size"));
    listed->setAllowsRedundantValues(true);
    listed->setValue_forAttributeKey(number(21), NS("font-size"));
    // Redundant values are still allowed here, so none is dropped for equalling what the style
    // would get anyway. The checker wants NaN as the string "NaN", the italic flag as a real
    // boolean rather than 1, the colour as a dictionary and the point as "{2, -3}"; the attachment
    // must be left out.
    for (auto [key, value] : std::vector<std::pair<NSString*, id>>{
             {NS("kerning-adjust"), TQNaN::sharedNaN()},
             {NS("font-italic"), NSNumber::numberWithBool(true)},
             {NS("font-fill"), HVColor::blackColor()},
             {NS("shadow-offset"), TQPoint::pointWithPoint(CGPointMake(2, -3))},
             {NS("text-attachment"), NS("attachment")}})
        listed->setValue_forAttributeKey(value, key);
    Ref<NSData> plist = NSPropertyListSerialization::dataWithPropertyList_format_options_error(
        listed->newPropertyListRepresentationIncludingInheritedStyles(true), NSPropertyListXMLFormat_v1_0, 0, nullptr);
    // bytesOf reads through the pointer, so a failed serialization must stop the test here.
    ASSERT_TRUE(plist);

    // Starting from -1 makes a run that never reports a status fail the check below. XML that
    // cannot be parsed raises in the script and ends it with a non-zero status instead of an
    // answer line.
    int status = -1;
    std::vector<std::string> answers = vorn_test::runPython(
        archiveChecker, {"xml " + vorn_test::hexOf(xml), "plist " + vorn_test::hexOf(bytesOf(plist))}, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(answers, (std::vector<std::string>{"ok", "ok"})) << xml;
}

TEST(RKStyleArchive_Integration, ReadsArchivesAPythonWriterMadeFromTheRules) {
    // The position of a name here is the index of its archive in fixtures below, so a new case
    // belongs at the end. Each name must also be a key of the writer's cases, or the script ends
    // with a KeyError.
    const std::vector<std::string> names = {"versions",         "unknown keys",  "unknown class",
                                            "missing attribute", "duplicate ids", "display orders"};
    // The writer reads the names split at blanks, so each goes as one word.
    std::vector<std::string> words;
    // Taken by value, because the blanks are replaced in place: "unknown keys" is sent as
    // "unknown_keys".
    for (std::string name : names) {
        std::replace(name.begin(), name.end(), ' ', '_');
        words.push_back(name);
    }
    int status = -1;
    std::vector<std::string> fixtures = vorn_test::runPython(archiveWriter, words, &status);
    ASSERT_EQ(status, 0);
    // The checks below index fixtures directly, so the count is settled first.
    ASSERT_EQ(fixtures.size(), names.size());

    std::string failure;
    Ref<RKStyleContext> versions = contextOfHex(fixtures[0], &failure);
    ASSERT_TRUE(versions) << failure;
    RKStyleAttributeRegistry* registry = versions->registry();
    // The archive offers a default of 30 at version 0. The registered definition is also at
    // version 0, as the missing attribute case shows, so an equal version does not replace it and
    // 12 stands.
    EXPECT_EQ(numberValue(registry->attributeWithKey(NS("font-size"))->defaultValue()), 12);
    EXPECT_EQ(registry->attributeWithKey(NS("font-fill"))->version(), 2u);
    RKNamedStyle* a = versions->namedStyleList()->styleNamed(NS("A"));
    // The style's own 14 differs from both defaults, so it shows that the value was read whichever
    // definition was kept.
    EXPECT_EQ(numberValue(a->valueForAttributeKey(NS("font-size"))), 14);
    versions->invalidate();

    Ref<RKStyleContext> unknownKeys = contextOfHex(fixtures[1], &failure);
    ASSERT_TRUE(unknownKeys) << failure;
    RKNamedStyle* withLater = unknownKeys->namedStyleList()->styleNamed(NS("A"));
    // The registry has no later-key of its own; the value survives because the archive brings a
    // definition for it. The key "nothing" has no definition in either place.
    EXPECT_TRUE(withLater->localValueForAttributeKey(NS("later-key"))->isEqual(NS("kept")));
    EXPECT_FALSE(withLater->localValueForAttributeKey(NS("nothing")));
    unknownKeys->invalidate();

    // An unknown class is not skipped like an unknown key: it raises, so there is no context at
    // all.
    EXPECT_FALSE(contextOfHex(fixtures[2], &failure));
    EXPECT_EQ(failure, "Unrecognized style attribute class name 'gradient'");

    Ref<RKStyleContext> missing = contextOfHex(fixtures[3], &failure);
    ASSERT_TRUE(missing);
    // The incomplete definition claims version 9, so reading 0 proves that it was ignored and not
    // merely completed.
    EXPECT_EQ(missing->registry()->attributeWithKey(NS("font-size"))->version(), 0u);
    missing->invalidate();

    Ref<RKStyleContext> duplicates = contextOfHex(fixtures[4], &failure);
    ASSERT_TRUE(duplicates);
    RKNamedStyleList* list = duplicates->namedStyleList();
    EXPECT_EQ(namesInList(duplicates), (std::vector<std::string>{"First", "Second", "Third"}));
    // Compares pointers: the shared id must lead to the very object read first, and the reference
    // in Third must resolve to that same object.
    EXPECT_EQ(list->styleWithUniqueIdentifier(NS("same")), list->styleNamed(NS("First")));
    EXPECT_FALSE(list->styleNamed(NS("Second"))->identifier()->isEqualToString(NS("same")));
    ASSERT_EQ(list->styleNamed(NS("Third"))->inheritedStyles().size(), 1u);
    EXPECT_EQ(list->styleNamed(NS("Third"))->inheritedStyles()[0].get(), list->styleNamed(NS("First")));
    duplicates->invalidate();

    Ref<RKStyleContext> orders = contextOfHex(fixtures[5], &failure);
    ASSERT_TRUE(orders);
    // Late (7) is read first and Early (2) goes before it. None has no order and takes the count
    // so far, 2, which equals Early's order, so it is placed before Early.
    EXPECT_EQ(namesInList(orders), (std::vector<std::string>{"None", "Early", "Late"}));
    orders->invalidate();
}
