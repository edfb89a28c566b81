// Plain text turned into HTML, read back by libxml2's HTML parser (xmllint): the links it finds
// are the expected ones, and no other scheme becomes a link.
#include <gtest/gtest.h>

#include <fstream>

#include "app/UIKit-Extensions/NSString+Extensions.h"
#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"

namespace {

TEST(NSStringExtensions_Integration, TheHTMLParserFindsExactlyTheLiveLinks) {
    const struct {
        const char* text;
        const char* links;  // the href values xmllint finds, one a line
    } cases[] = {
        {"see http://example.com/a?b=1&c=2 now", "http://example.com/a?b=1&c=2\n"},
        {"www.example.org and mail bob@example.net", "http://www.example.org/\nmailto:bob@example.net\n"},
        {"ftp://files.example.com/x and https://secure.example.com", "ftp://files.example.com/x\nhttps://secure.example.com/\n"},
        {"<mailto:ann@example.com>", "mailto:ann@example.com\n"},
        // Other schemes stay text.
        {"click <javascript:alert(document.cookie)>", ""},
        {"javascript://%0Aalert(1)", ""},
        {"file:///etc/passwd and message://%3c1234@example.com%3e", ""},
        {"no links <b>here</b> & \"there\"", ""},
    };
    vorn_test::TemporaryFolder folder("html");
    for (const auto& c : cases) {
        Ref<NSString> html = htmlString(NSString::stringWithUTF8String(c.text).get());
        ASSERT_TRUE(html) << c.text;
        {
            std::ofstream page(folder.path("page.html"));
            page << "<html><body><p>" << html->UTF8String() << "</p></body></html>";
        }
        const std::string links = vorn_test::commandOutput(
            "xmllint --html --noout --xpath '//a/@href' " + folder.path("page.html") +
            " 2>/dev/null | sed -e 's/^ *href=\"//' -e 's/\"$//' | sed 's/&amp;/\\&/g'; true");
        EXPECT_EQ(links, c.links) << c.text << "\n" << html->UTF8String();
        // Whatever the text, nothing but our own anchors reaches the page as markup.
        const std::string tags = vorn_test::commandOutput(
            "xmllint --html --noout --xpath 'count(//body//*[not(self::p or self::a or self::br)])' " +
            folder.path("page.html") + " 2>/dev/null; true");
        EXPECT_EQ(tags, "0\n") << c.text;
    }
}

TEST(NSStringExtensions_Integration, QuotingAndLineBreaks) {
    const struct {
        const char* text;
        const char* html;
    } cases[] = {
        {"a < b", "a &lt; b"},
        {"one\ntwo", "one<br/>two"},
        {"it's \"x\" & y > z", "it&#39;s &quot;x&quot; &amp; y &gt; z"},
        {"go to www.example.com!", "go to <a href=\"http://www.example.com/\">www.example.com</a>!"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(htmlString(NSString::stringWithUTF8String(c.text).get())->UTF8String(), c.html) << c.text;
}

}  // namespace
