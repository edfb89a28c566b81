/*
 * Checks the URL text functions with tables of literal URLs, without files or network. Small
 * helpers turn URLs and ranges into strings, so that a refused edit and a successful one can be
 * compared in the same way. The first test pins down the path range on which the edits in the
 * other two depend.
 */
#include "file-store/TQSURLFunctions.h"

#include <gtest/gtest.h>

namespace {

Ref<NSURL> url(const char* text) { return NSURL::URLWithString(NSString::stringWithUTF8String(text)); }

// Null gets a printable form, so a row can expect a refusal next to ordinary results.
std::string text(NSURL* url) { return url ? url->absoluteString()->UTF8String() : "(null)"; }

// Joins the offset and the text it covers, as in "11:/a/b", so a right-looking path at a wrong
// position still fails. An empty path shows as a bare offset.
std::string path(const char* urlString) {
    Ref<NSString> string = NSString::stringWithUTF8String(urlString);
    NSRange range = TQSURLPathRange(string);
    if (range.location == static_cast<NSUInteger>(NSNotFound))
        return "(none)";
    return std::to_string(range.location) + ":" + string->substringWithRange(range)->UTF8String();
}

TEST(TQSURLFunctions, PathRangeStopsAtQueryParametersAndFragment) {
    struct Case {
        const char* url;
        const char* expected;
    } cases[] = {
        {"no-colon", "(none)"},
        {"http://host/a/b?q=1#f", "11:/a/b"},
        {"http://host/a/b;type=x?q", "11:/a/b"},
        {"http://host", "11:"},
        {"http://host?q", "13:"},
        {"http://host#f", "11:"},
        {"file:///tmp/x/", "7:/tmp/x/"},
        {"file:relative/x", "5:relative/x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(path(c.url), c.expected) << c.url;
}

TEST(TQSURLFunctions, EditsTheLastComponentWithoutDisturbingQueryOrFragment) {
    struct Case {
        const char* name;
        // Each row makes its call while the table is being built, which lets one table cover
        // functions with different parameters; the loop merely compares text.
        Ref<NSURL> result;
        const char* expected;
    } cases[] = {
        {"child of a host without path", TQSURLWithChildComponent(url("http://host"), NS("c")), "http://host/c"},
        {"child before the query", TQSURLWithChildComponent(url("http://host/f/?q=1"), NS("c%20d")),
         "http://host/f/c%20d?q=1"},
        {"child before parameters", TQSURLWithChildComponent(url("http://host/f;p"), NS("c")), "http://host/f/c;p"},
        {"slash before the fragment", TQSURLWithTrailingSlash(url("http://host/f#x")), "http://host/f/#x"},
        {"slash kept", TQSURLWithTrailingSlash(url("http://host/f/")), "http://host/f/"},
        {"slash for an empty path", TQSURLWithTrailingSlash(url("http://host")), "http://host/"},
        {"affix on a file", TQSURLWithNameAffix(url("file:///d/a.zip"), NS("-tmp"), false, false), "file:///d/a.zip-tmp"},
        {"affix then slash", TQSURLWithNameAffix(url("http://h/d/a"), NS("-x"), true, false), "http://h/d/a-x/"},
        {"affix replaces the slash", TQSURLWithNameAffix(url("http://h/d/a/?q"), NS("-w"), false, true),
         "http://h/d/a-w?q"},
        {"affix before the slash", TQSURLWithNameAffix(url("http://h/d/a/"), NS("-w"), false, false), "http://h/d/a-w/"},
        {"affix needs a path", TQSURLWithNameAffix(url("http://h"), NS("-w"), false, false), "(null)"},
        {"parent of a file", TQSURLDeletingLastPathComponent(url("http://h/d/a.zip?q#f")), "http://h/d/"},
        {"parent of a folder", TQSURLDeletingLastPathComponent(url("http://h/d/a/")), "http://h/d/"},
        {"no last component", TQSURLDeletingLastPathComponent(url("http://h/")), "http://h/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(c.result), c.expected) << c.name;
    // Null arguments must be turned away before the folder's string or the component's characters
    // are read.
    EXPECT_EQ(TQSURLWithChildComponent(nullptr, NS("c")), nullptr);
    EXPECT_EQ(TQSURLWithChildComponent(url("http://h/"), nullptr), nullptr);
}

TEST(TQSURLFunctions, CarriesASiblingAcrossARedirect) {
    // The first two rows give the sibling as a full URL and as a path from "/" and must agree. The
    // next three cover the trailing slash: dropped when just the sibling lacks it, added when just
    // the sibling has it, kept when all have it. The last two must be refused, one for a sibling
    // in another folder and one for a name that changed in the redirect.
    struct Case {
        const char* asked;
        const char* sibling;
        const char* answered;
        const char* expected;
    } cases[] = {
        {"http://h/d/a.zip", "http://h/d/b.zip", "https://n/e/a.zip", "https://n/e/b.zip"},
        {"http://h/d/a.zip", "/d/b.zip", "https://n/e/a.zip", "https://n/e/b.zip"},
        {"http://h/d/a/", "http://h/d/b", "http://n/a/", "http://n/b"},
        {"http://h/d/a", "http://h/d/b/", "http://n/a", "http://n/b/"},
        {"http://h/d/a/", "http://h/d/b/", "http://n/a/", "http://n/b/"},
        {"http://h/d/a.zip", "http://h/other/b.zip", "https://n/e/a.zip", "(null)"},
        {"http://h/d/a.zip", "http://h/d/b.zip", "https://n/e/renamed.zip", "(null)"},
    };
    for (const Case& c : cases) {
        Ref<NSString> result =
            TQSURLStringForRedirectedSibling(url(c.asked), NSString::stringWithUTF8String(c.sibling), url(c.answered));
        // The sibling is printed with the asked URL because several rows share the same asked URL.
        EXPECT_EQ(result ? result->UTF8String() : "(null)", c.expected) << c.asked << " " << c.sibling;
    }
}

}  // namespace
