/*
 * Checks the enum name table through its public calls and through the XML it writes and reads.
 * Most tests start from one sample table whose registration order differs from its numeric order,
 * so that a mix-up of the two shows. Helpers turn a table into XML text, build one from XML text,
 * and turn a refused load into its reason string. A small subclass serves to test that equality
 * looks at the class.
 */
#include "foundation/XML/TQEnumNameTable.h"

#include <gtest/gtest.h>

#include "foundation/TestSupport/XMLTestSupport.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSException.h"

using vorn_test::textOf;

namespace {

// Values 3, 1, 2 registered in that order; 2 has a display name of its own.
Ref<TQEnumNameTable> sampleTable() {
    auto table = make<TQEnumNameTable>(1);
    table->setName_forEnumValue(NS("three"), 3);
    table->setName_forEnumValue(NS("one"), 1);
    table->setName_displayName_forEnumValue(NS("two"), NS("Two"), 2);
    return table;
}

// Writes the table inside a root element, because the document needs one before anything can be
// pushed, and takes the fragment form so that the expected text starts at that root.
std::string xmlOf(TQEnumNameTable* table) {
    auto document = make<TQXMLDocument>();
    EXPECT_TRUE(document->initWithRootElementName_dtdSystemID_dtdPublicID_whitespaceBehavior_stringEncoding_error(
        NS("root"), nullptr, nullptr, nullptr, NSUTF8StringEncoding, nullptr));
    table->appendXML(document);
    return textOf(document->xmlDataAsFragment(nullptr));
}

// A document's cursor starts on its root element, so the text passed in must have the table itself
// as root.
Ref<TQEnumNameTable> tableFromXML(std::string_view xml) {
    Ref<TQXMLDocument> document = vorn_test::parseDocument(xml, TQXMLWhitespaceBehavior::ignoreWhitespaceBehavior());
    EXPECT_TRUE(document);
    return make<TQEnumNameTable>(document->cursor());
}

// Returns a marker text when nothing is raised, so that a load which wrongly succeeds fails the
// comparison with a readable message.
std::string unarchivingFailure(std::string_view xml) {
    try {
        tableFromXML(xml);
    } catch (const NSException& exception) {
        return textOf(exception.reason());
    }
    return "<no exception>";
}

}  // namespace

// Differs from its base in class only: the default is 1, as in the sample table, so no other
// difference can explain an unequal result.
class TestOtherEnumTable : public TQEnumNameTable {
    VORN_DECLARE_CLASS(TestOtherEnumTable)
public:
    TestOtherEnumTable() : TQEnumNameTable(1) {}
};
VORN_DEFINE_CLASS(TestOtherEnumTable, TQEnumNameTable)

TEST(TQEnumNameTable, MapsValuesAndNamesBothWays) {
    Ref<TQEnumNameTable> table = sampleTable();
    EXPECT_EQ(table->count(), 3u);
    EXPECT_EQ(table->enumForIndex(0), 3);
    EXPECT_EQ(textOf(table->nameForEnum(2)), "two");
    EXPECT_EQ(textOf(table->displayNameForEnum(2)), "Two");
    EXPECT_EQ(textOf(table->displayNameForEnum(1)), "one");
    EXPECT_EQ(table->enumForName(NS("three")), 3);
    // Unknown and null names both give the default, which is 1 in the sample.
    EXPECT_EQ(table->enumForName(NS("unknown")), 1);
    EXPECT_EQ(table->enumForName(nullptr), 1);
    EXPECT_TRUE(table->isEnumName(NS("two")));
    EXPECT_FALSE(table->isEnumName(nullptr));
    EXPECT_FALSE(table->isEnumValue(4));
    // Registration order is 3, 1, 2: after 3 comes 1, after the last value 2 it wraps to 3, and
    // the unregistered 42 gives the first value.
    EXPECT_EQ(table->nextEnum(3), 1);
    EXPECT_EQ(table->nextEnum(2), 3);
    EXPECT_EQ(table->nextEnum(42), 3);
    EXPECT_EQ(textOf(table->nextName(NS("one"))), "two");
    // The unknown name becomes the default 1, whose successor in registration order is 2, hence
    // "two".
    EXPECT_EQ(textOf(table->nextName(NS("unknown"))), "two");
    // Caught by hand and not with EXPECT_THROW, because the reason text is checked too.
    try {
        table->nameForEnum(7);
        FAIL() << "no exception";
    } catch (const NSException& exception) {
        EXPECT_EQ(textOf(exception.reason()), "Attempted to get name for unregistered enum value 7");
    }
    EXPECT_THROW(table->displayNameForEnum(7), NSException);
    EXPECT_THROW((void)make<TQEnumNameTable>(), NSException);
}

TEST(TQEnumNameTable, XMLFormIsOrderedByValueAndReadsBack) {
    Ref<TQEnumNameTable> table = sampleTable();
    std::string xml = xmlOf(table);
    EXPECT_EQ(xml,
              "<root><enum-name-table default-value=\"1\">"
              "<enum-name-table-element value=\"1\" name=\"one\"/>"
              "<enum-name-table-element value=\"2\" name=\"two\" display-name=\"Two\"/>"
              "<enum-name-table-element value=\"3\" name=\"three\"/>"
              "</enum-name-table></root>");
    // Here the table sits below the root element, so the cursor has to open it before the
    // constructor can read its attributes.
    Ref<TQXMLDocument> document = vorn_test::parseDocument(xml);
    Ref<TQXMLCursor> cursor = document->cursor();
    ASSERT_TRUE(cursor->openNextChildElementNamed(TQEnumNameTable::xmlElementName()));
    auto reread = make<TQEnumNameTable>(cursor);
    EXPECT_TRUE(reread->isEqual(table));
    // The sample began with 3; the file lists values in ascending order, so the table read back
    // begins with 1. It is still equal, and writes the same XML, because neither depends on
    // registration order.
    EXPECT_EQ(reread->enumForIndex(0), 1);
    EXPECT_EQ(textOf(reread->displayNameForEnum(3)), "three");
    EXPECT_EQ(textOf(reread->displayNameForEnum(2)), "Two");
    EXPECT_EQ(xmlOf(reread), xml);
}

TEST(TQEnumNameTable, MalformedXMLIsRefused) {
    // The default 5 is declared but only 1 is defined.
    EXPECT_EQ(unarchivingFailure("<enum-name-table default-value='5'>"
                                 "<enum-name-table-element value='1' name='one'/></enum-name-table>"),
              "Unable to unarchive TQEnumNameTable: Missing definition for default enum value");
    // The second entry has a new name, so only the repeated value can be the cause; the next case
    // repeats the name under a new value.
    EXPECT_EQ(unarchivingFailure("<enum-name-table default-value='1'><enum-name-table-element value='1' name='one'/>"
                                 "<enum-name-table-element value='1' name='uno'/></enum-name-table>"),
              "Unable to unarchive TQEnumNameTable: Duplicate enum value");
    EXPECT_EQ(unarchivingFailure("<enum-name-table default-value='1'><enum-name-table-element value='1' name='one'/>"
                                 "<enum-name-table-element value='2' name='one'/></enum-name-table>"),
              "Unable to unarchive TQEnumNameTable: Duplicate enum name");
    // Other children are skipped.
    Ref<TQEnumNameTable> table = tableFromXML("<enum-name-table default-value='1'>text<other value='2' name='x'/>"
                                              "<enum-name-table-element value='1' name='one'/></enum-name-table>");
    // Neither the text nor the element with another tag is counted, although the latter carries a
    // value and a name.
    EXPECT_EQ(table->count(), 1u);
}

TEST(TQEnumNameTable, EqualityIgnoresDisplayNamesAndOrder) {
    Ref<TQEnumNameTable> table = sampleTable();
    auto reordered = make<TQEnumNameTable>(1);
    reordered->setName_displayName_forEnumValue(NS("one"), NS("Uno"), 1);
    reordered->setName_forEnumValue(NS("two"), 2);
    reordered->setName_forEnumValue(NS("three"), 3);
    EXPECT_TRUE(table->isEqual(reordered));
    // Same entries as the sample, so only the default can make the two unequal.
    auto otherDefault = make<TQEnumNameTable>(2);
    otherDefault->setName_forEnumValue(NS("one"), 1);
    otherDefault->setName_forEnumValue(NS("two"), 2);
    otherDefault->setName_forEnumValue(NS("three"), 3);
    EXPECT_FALSE(table->isEqual(otherDefault));

    auto subclass = make<TestOtherEnumTable>();
    subclass->setName_forEnumValue(NS("one"), 1);
    subclass->setName_forEnumValue(NS("two"), 2);
    subclass->setName_forEnumValue(NS("three"), 3);
    // Asked both ways round, since each side runs its own class comparison.
    EXPECT_FALSE(subclass->isEqual(table));
    EXPECT_FALSE(table->isEqual(subclass));
}
