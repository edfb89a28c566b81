/*
 * Drives a named style list through a fresh fixture in each test and compares names, stored
 * display orders and raised reasons with literal values. Small helpers flatten the styles to
 * strings and numbers, and build archive text that is parsed and read through a cursor. Edits
 * wrapped in the fixture's step are taken back with undoLast, so a test can check the state
 * before, after and restored. Because styles added earlier in a test stay in its list, later
 * expected counts and indices depend on the statements above them.
 */
#include "styled-text/Style/RKNamedStyleList.h"

#include <gtest/gtest.h>

#include "styled-text/Style/TestSupport/StyleFixture.h"

using namespace style_test;

namespace named_style_list_test {

// Keeps list order, so a comparison checks positions as well as names. Each style must have a
// name, since the name is used without a null check.
std::vector<std::string> namesOf(const std::vector<Ref<RKNamedStyle>>& styles) {
    std::vector<std::string> names;
    for (const Ref<RKNamedStyle>& style : styles)
        names.push_back(style->name()->UTF8String());
    return names;
}

// Reads the order stored in each style rather than its position, which is what lets a test see a
// gap such as 0, 2.
std::vector<uint32_t> ordersOf(const std::vector<Ref<RKNamedStyle>>& styles) {
    std::vector<uint32_t> orders;
    for (const Ref<RKNamedStyle>& style : styles)
        orders.push_back(style->displayOrder());
    return orders;
}

// The named styles of the archive read into the list, the cursor opened into "named-styles".
std::vector<Ref<RKNamedStyle>> readInto(RKNamedStyleList* list, const std::string& namedStyles, bool merging) {
    Ref<TQXMLDocument> document = vorn_test::parseDocument("<named-styles>" + namedStyles + "</named-styles>");
    return list->readFromXML_isMerging(document->cursor(), merging);
}

// A null argument leaves its attribute out, which is how the tests get a style without a name. An
// empty body gives an element with no style inside. The values go in unescaped, so they must not
// contain quotes or markup characters.
std::string namedStyleElement(const char* id, const char* name, const char* order, const char* body = "<style/>") {
    std::string element = "<named-style";
    if (id)
        element += std::string(" id=\"") + id + "\"";
    if (name)
        element += std::string(" name=\"") + name + "\"";
    if (order)
        element += std::string(" display-order=\"") + order + "\"";
    return element + ">" + body + "</named-style>";
}

}  // namespace named_style_list_test
using namespace named_style_list_test;

TEST(RKNamedStyleList, NamesNewStylesAndKeepsDisplayOrders) {
    StyleFixture fixture;
    RKNamedStyleList* list = fixture.list();
    // Without a name or pattern, the first style takes "New Style" and the next two have to fall
    // back to the numbered pattern.
    for (int i = 0; i < 3; ++i)
        list->addNamedStyle();
    EXPECT_EQ(namesOf(list->namedStyles()), (std::vector<std::string>{"New Style", "New Style 1", "New Style 2"}));
    EXPECT_EQ(ordersOf(list->namedStyles()), (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(list->addNamedStyle_pattern(NS("Body"), NS("Body #%d"))->name()->UTF8String(), "Body");
    // "Body" was taken by the line before, so the pattern is tried with 1 and gives "Body #1".
    EXPECT_EQ(list->addNamedStyle_pattern(NS("Body"), NS("Body #%d"))->name()->UTF8String(), "Body #1");
    // A pattern without a number cannot make a free name; the search still ends.
    EXPECT_EQ(list->copyAvailableName_pattern(NS("Body"), NS("Body"))->UTF8String(), "Body");
    RKNamedStyle* first = list->valueInNamedStylesAtIndex(0);
    EXPECT_EQ(list->styleWithUniqueIdentifier(first->identifier()), first);
    EXPECT_EQ(list->styleNamed(NS("New Style 1")), list->valueInNamedStylesAtIndex(1));
    EXPECT_TRUE(first->isUndoEnabled());
    // Searching backwards from position 0 can match only at the start, so this checks the
    // beginning of the reason and leaves the rest of its text open.
    EXPECT_EQ(reasonOf([&] { list->insertInNamedStyles_atIndex(first, 0); }).rfind(
                  "Attempt to add a named style that is already present", 0),
              0u);
    // The list holds five styles here: three unnamed ones, "Body" and "Body #1". Inserting at the
    // end is allowed, so the valid indices are 0 to 5 and the limit in the message is 6.
    EXPECT_EQ(reasonOf([&] { list->addNamedStyle_identifier_insert_atIndex(NS("Far"), nullptr, true, 9); }),
              "Index 9 is not below 6");
    EXPECT_EQ(reasonOf([&] { RKNamedStyle::namedStyleWithContext(fixture.context, nullptr, nullptr); }),
              "Named style must start with a non-nil name.");
}

TEST(RKNamedStyleList, MovesRemovesAndReplacesWithUndo) {
    StyleFixture fixture;
    RKNamedStyleList* list = fixture.list();
    Ref<RKNamedStyle> a = fixture.named("A");
    Ref<RKNamedStyle> b = fixture.named("B");
    Ref<RKNamedStyle> c = fixture.named("C");
    // The index counts without the moved style: taking A out leaves B, C, and index 2 is then the
    // end, giving B, C, A.
    fixture.step([&] { list->moveNamedStyle_toIndex(a, 2); });
    EXPECT_EQ(namesOf(list->namedStyles()), (std::vector<std::string>{"B", "C", "A"}));
    EXPECT_EQ(ordersOf(list->namedStyles()), (std::vector<uint32_t>{0, 1, 2}));
    fixture.undoLast();
    EXPECT_EQ(namesOf(list->namedStyles()), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(ordersOf(list->namedStyles()), (std::vector<uint32_t>{0, 1, 2}));

    fixture.step([&] { list->removeNamedStyle(b); });
    // Removing B does not renumber the styles behind it, so C keeps order 2. The undo can then put
    // B back with order 1 and the names line up again.
    EXPECT_EQ(ordersOf(list->namedStyles()), (std::vector<uint32_t>{0, 2}));
    EXPECT_FALSE(list->styleWithUniqueIdentifier(b->identifier()));
    fixture.undoLast();
    EXPECT_EQ(namesOf(list->namedStyles()), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(list->styleWithUniqueIdentifier(b->identifier()), b.get());

    // With insert false the style is made but stays out of the list. It has to, because inserting
    // a style that is already present raises.
    Ref<RKNamedStyle> d = list->addNamedStyle_identifier_insert_atIndex(NS("D"), nullptr, false, 0);
    list->replaceInNamedStyles_atIndex(d, 1);
    EXPECT_EQ(namesOf(list->namedStyles()), (std::vector<std::string>{"A", "D", "C"}));
    // The replacement above took B out of the list, so moving it now raises instead of being
    // ignored as a removal would be.
    EXPECT_EQ(reasonOf([&] { list->moveNamedStyle_toIndex(b, 0); }),
              "Tried to move a named style that isn't in the receiving named style list.");
}

TEST(RKNamedStyleList, RenamingIsAChangeWithUndoOnlyWhenTheNameDiffers) {
    StyleFixture fixture;
    Ref<RKNamedStyle> title = fixture.named("Title");
    RecordingListener listener;
    title->addListener(&listener);
    // Setting an equal name must send no notice at all, not even the one before the change.
    fixture.step([&] { title->setName(NS("Title")); });
    EXPECT_TRUE(listener.events.empty());
    fixture.step([&] { title->setName(NS("Heading")); });
    // The first event still shows the old name and the second the new one, so the notice before
    // the change must go out before the name is stored.
    EXPECT_EQ(listener.events, (std::vector<std::string>{"will Title 3", "did Heading"}));
    fixture.undoLast();
    EXPECT_EQ(title->name()->UTF8String(), "Title");
    // The listener is a local declared after the style and is destroyed before it, so it has to be
    // taken off while both still exist.
    title->removeListener(&listener);
}

TEST(RKNamedStyleList, WritesEachStyleAfterTheStylesItInherits) {
    StyleFixture fixture;
    Ref<RKNamedStyle> a = fixture.named("A");
    Ref<RKNamedStyle> b = fixture.named("B");
    Ref<RKNamedStyle> c = fixture.named("C");
    // A and C share B as their inherited style, so B has to come out before both and yet only
    // once.
    a->setInheritedStyles(NSArray::arrayWithObject(b));
    c->setInheritedStyles(NSArray::arrayWithObject(b));
    Ref<TQXMLDocument> document = newDocument();
    fixture.list()->appendXML_saveType(document, 0);
    std::string xml = fragmentOf(document);
    // The display-order part of the search text keeps the match to named-style elements. An
    // inherited-style reference also carries the name, but has idref after it.
    size_t bAt = xml.find("name=\"B\" display-order"), aAt = xml.find("name=\"A\" display-order"),
           cAt = xml.find("name=\"C\" display-order");
    EXPECT_TRUE(bAt < aAt && aAt < cAt) << xml;
    EXPECT_EQ(xml.find("name=\"B\" display-order", bAt + 1), std::string::npos) << xml;
    EXPECT_NE(xml.find("<inherited-style name=\"B\" idref=\"" + b->identifier()->UTF8String() + "\"/>", aAt),
              std::string::npos)
        << xml;
    // A keeps display order 0 although B is written ahead of it: the order of the elements serves
    // inheritance, and the attribute carries the position.
    EXPECT_NE(xml.find("<named-style id=\"" + a->identifier()->UTF8String() + "\" name=\"A\" display-order=\"0\">"),
              std::string::npos)
        << xml;
}

TEST(RKNamedStyleList, ReadsArchivedStylesMergingByName) {
    StyleFixture fixture;
    RKNamedStyleList* list = fixture.list();
    Ref<RKNamedStyle> body = fixture.named("Body");
    std::string archive = namedStyleElement("archived-body", "Body", "0");

    // "Body" exists already, so merging answers with that same object, adds nothing and maps
    // "archived-body" to its identifier.
    std::vector<Ref<RKNamedStyle>> merged = readInto(list, archive, true);
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(merged[0].get(), body.get());
    EXPECT_EQ(list->countOfNamedStyles(), 1u);
    EXPECT_TRUE(list->namedStyleIdentifierMappingForLastMerge()->objectForKey(NS("archived-body"))->isEqual(body->identifier()));

    // Without merging, an equal name does not stop a second "Body" from being added. The mapping
    // belongs to the latest read, so the earlier one is gone.
    std::vector<Ref<RKNamedStyle>> added = readInto(list, archive, false);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_NE(added[0].get(), body.get());
    EXPECT_EQ(list->countOfNamedStyles(), 2u);
    EXPECT_FALSE(list->namedStyleIdentifierMappingForLastMerge());

    // A taken identifier gives the new style a fresh one, which it holds.
    std::vector<Ref<RKNamedStyle>> renamed =
        readInto(list, namedStyleElement(body->identifier()->UTF8String().c_str(), "Other", "0"), false);
    ASSERT_EQ(renamed.size(), 1u);
    EXPECT_FALSE(renamed[0]->identifier()->isEqualToString(body->identifier()));
    EXPECT_EQ(list->styleWithUniqueIdentifier(renamed[0]->identifier()), renamed[0].get());
}

TEST(RKNamedStyleList, PlacesReadStylesByTheirDisplayOrders) {
    StyleFixture fixture;
    RKNamedStyleList* list = fixture.list();
    for (const char* name : {"A", "B", "C"})
        fixture.named(name);
    // The archived orders count from behind the three styles present: D with 0 lands at 3 and E
    // with 1 at 4, although E comes first in the archive.
    readInto(list, namedStyleElement("e", "E", "1") + namedStyleElement("d", "D", "0"), false);
    EXPECT_EQ(namesOf(list->namedStyles()), (std::vector<std::string>{"A", "B", "C", "D", "E"}));
    EXPECT_EQ(ordersOf(list->namedStyles()), (std::vector<uint32_t>{0, 1, 2, 3, 4}));

    // An order past the unsigned range is held at the largest instead of wrapping to the front;
    // a style that cannot be read is logged by name and skipped; one without a style adds nothing.
    testing::internal::CaptureStderr();
    readInto(list,
             namedStyleElement("f", "F", "99999999999") + namedStyleElement("g", nullptr, "0") +
                 namedStyleElement("h", "H", "0", ""),
             false);
    // Ends the capture started before the read and hands over what was logged meanwhile, so the
    // read has to lie between the two calls.
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(namesOf(list->namedStyles()), (std::vector<std::string>{"A", "B", "C", "D", "E", "F"}));
    EXPECT_NE(log.find("Unable to read the named style '(null)': Named style must start with a non-nil name."),
              std::string::npos)
        << log;
    Ref<TQXMLDocument> wrong = vorn_test::parseDocument("<styles/>");
    EXPECT_NE(reasonOf([&] { list->readFromXML_isMerging(wrong->cursor(), false); })
                  .find("Expected a 'named-styles' element in the cursor, but got 'styles'"),
              std::string::npos);
}
