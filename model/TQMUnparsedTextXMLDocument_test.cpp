/*
 * Parses one small document and checks which elements keep their source bytes and which are
 * parsed, by namespace as well as by name.
 */
#include "model/TQMUnparsedTextXMLDocument.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/TestSupport/XMLTestSupport.h"
#include "foundation/XML/TQXMLUnparsedElement.h"
#include "model/TQMContentsXML.h"

using vorn_test::dataOf;
using vorn_test::textOf;

TEST(TQMUnparsedTextXMLDocument, KeepsNotesAndPropertyListsOfTheContentsNamespaceByteForByte) {
    // The double spaces, the entity and the CDATA section are spellings that parsing and writing
    // back could change, so equality with the input shows that the bytes were left alone.
    const std::string note = "<text><p><run><lit>  two  spaces &amp; <![CDATA[<raw>]]></lit></run></p></text>";
    const std::string plist = "<plist version=\"1.0\"><string>x</string></plist>";
    // The note and the property list inherit the contents namespace from the root, while "other"
    // redeclares the default namespace, which its "text" then takes.
    const std::string xml = "<?xml version=\"1.0\"?>\n<vornix xmlns=\"" + std::string(TQMContentsNamespaceURI->UTF8String()) +
                            "\"><task id=\"a\"><name>n</name><note>" + note + "</note></task><setting id=\"s\">" +
                            plist + "</setting><other xmlns=\"urn:x\"><text>parsed</text></other></vornix>";
    TQMUnparsedTextXMLDocument::initialize();
    auto document = make<TQMUnparsedTextXMLDocument>();
    Ref<NSError> error;
    ASSERT_TRUE(document->initWithData_whitespaceBehavior_error(dataOf(xml), TQMContentsReadableWhitespaceBehavior(),
                                                                &error));
    TQXMLElement* root = document->rootElement();
    auto* kept = cast<TQXMLUnparsedElement>(root->firstChildAtPath(NS("task/note/text")));
    // Asserted rather than expected, because data() is read through the pointer next.
    ASSERT_TRUE(kept);
    EXPECT_EQ(textOf(kept->data()), note);
    auto* keptPlist = cast<TQXMLUnparsedElement>(root->firstChildAtPath(NS("setting/plist")));
    ASSERT_TRUE(keptPlist);
    EXPECT_EQ(textOf(keptPlist->data()), plist);
    // Elements of other namespaces with the same names are parsed as usual.
    EXPECT_TRUE(cast<TQXMLElement>(root->firstChildAtPath(NS("other/text"))));
    EXPECT_TRUE(cast<TQXMLElement>(root->firstChildAtPath(NS("task/name"))));
}
