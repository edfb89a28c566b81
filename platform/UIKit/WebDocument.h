#pragma once
// What the web view shows of a page: its title and a list of blocks (headings, paragraphs, list
// items, preformatted text and images), each block's text in runs that may be bold, italic or
// a link. HTML is read by libxml2's HTML parser, which recovers from broken markup as browsers
// do; scripts, styles and the head are left out. A page longer than MaximumPageLength is read
// up to that length and elements nested deeper than MaximumDepth are left out: the page is cut,
// never the program. Links and image sources are resolved against the page's URL.
#include <string>
#include <string_view>
#include <vector>

namespace vorn_uikit {

struct WebTextRun {
    std::u16string text;
    bool bold = false;
    bool italic = false;
    // Resolved; empty outside a link.
    std::string link;
    // The link's target attribute ("_blank" asks for a new window).
    std::string target;
};

enum class WebBlockKind { Heading, Paragraph, ListItem, Preformatted, Image };

struct WebBlock {
    WebBlockKind kind = WebBlockKind::Paragraph;
    // A heading's level (1 to 6); a list item's nesting (1 for a top-level list).
    int level = 0;
    // A list item's number in an ordered list; 0 in a list of bullets.
    int ordinal = 0;
    std::vector<WebTextRun> runs;
    // An image's resolved source and its alternative text.
    std::string source;
    std::string alternative;

    std::u16string text() const;
};

struct WebDocument {
    std::string title;
    std::vector<WebBlock> blocks;
    // Whether the page was longer or deeper than what is read.
    bool cut = false;
};

inline constexpr size_t MaximumPageLength = 16 * 1024 * 1024;
inline constexpr int MaximumDepth = 512;

// The encoding is the page's own (its meta element, else UTF-8) unless one is given.
WebDocument parseHTML(std::string_view html, const std::string& baseURL, const char* encoding = nullptr);
// One preformatted block of the text.
WebDocument plainTextDocument(std::string_view text);
// Makes links of the web addresses (http, https, mailto, "www.") in text outside links.
void detectLinks(WebDocument& document);
// Drops the "_blank" targets of links, in any letter case.
void removeNewWindowTargets(WebDocument& document);
// The URL resolved against the base, or empty when it cannot be.
std::string resolveURL(const std::string& url, const std::string& base);

}  // namespace vorn_uikit
