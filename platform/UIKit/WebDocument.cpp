/*
 * Turns HTML or plain text into the flat list of blocks that the web view shows. parseHTML has
 * libxml2 build a tree, and BlockBuilder walks it in document order with at most one block open at
 * a time: text is added to that block, and an element that starts a block, a list or an image
 * closes it first. Inline style travels down the walk by value, while the open block and the list
 * numbering are state of the builder. detectLinks and removeNewWindowTargets change the runs of a
 * finished document in place.
 */
#include "platform/UIKit/WebDocument.h"

#include <libxml/HTMLparser.h>
#include <libxml/uri.h>
#include <strings.h>

#include <algorithm>
#include <memory>

#include "platform/Foundation/UnicodeConversion.h"

namespace vorn_uikit {
namespace {

const char* name(const xmlNode* node) { return reinterpret_cast<const char*>(node->name); }

bool named(const xmlNode* node, std::initializer_list<const char*> names) {
    return std::any_of(names.begin(), names.end(), [&](const char* candidate) { return strcasecmp(name(node), candidate) == 0; });
}

// A missing attribute reads the same as an empty one. xmlGetProp returns a copy that the caller
// owns, hence the free.
std::string attribute(const xmlNode* node, const char* attributeName) {
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(attributeName));
    std::string text = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

// Text that cannot be converted becomes empty instead of failing the page.
std::u16string utf16(std::string_view utf8) { return utf16FromUTF8(utf8).value_or(std::u16string()); }

// Only these ASCII characters collapse; a no-break space is kept as text.
bool isSpace(char16_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Passed by value from element to element, so what a tag switches on ends with that tag and needs
// no undoing.
struct InlineStyle {
    bool bold = false;
    bool italic = false;
    std::string link;
    std::string target;
};

class BlockBuilder {
public:
    // Both references are kept, so the document and the base must outlive the builder.
    BlockBuilder(WebDocument& document, const std::string& base) : _document(document), _base(base) {}

    void walk(const xmlNode* node, int depth, InlineStyle style, bool preformatted) {
        if (depth > MaximumDepth) {
            _document.cut = true;
            return;
        }
        // Siblings are handled by this loop and only children recurse, so the stack grows with the
        // nesting, which is limited above, and not with the length of the page.
        for (const xmlNode* child = node; child; child = child->next) {
            if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
                appendText(reinterpret_cast<const char*>(child->content), style, preformatted);
                continue;
            }
            if (child->type != XML_ELEMENT_NODE)
                continue;
            element(child, depth, style, preformatted);
        }
    }

    // Text after the last block element is still in the open block and would be lost without this.
    void finish() { closeBlock(); }

private:
    void element(const xmlNode* node, int depth, InlineStyle style, bool preformatted) {
        if (named(node, {"head", "script", "style", "noscript", "template", "select", "textarea"})) {
            if (named(node, {"head"}))
                findTitle(node->children);
            return;
        }
        if (named(node, {"title"})) {
            if (_document.title.empty())
                _document.title = collapsed(textOf(node));
            return;
        }
        if (named(node, {"br"})) {
            // Passed as preformatted, since collapsing would turn the line break into a space.
            // Between blocks it is only white space and adds nothing.
            appendText("\n", style, true);
            return;
        }
        if (named(node, {"img"})) {
            // An image is a block of its own and splits the text around it. A list item holding
            // "a", an image and "b" gives a list item "a", the image and a plain paragraph "b".
            closeBlock();
            WebBlock image;
            image.kind = WebBlockKind::Image;
            image.source = resolveURL(attribute(node, "src"), _base);
            image.alternative = attribute(node, "alt");
            _document.blocks.push_back(std::move(image));
            return;
        }
        if (named(node, {"b", "strong", "th"}))
            style.bold = true;
        if (named(node, {"i", "em", "cite", "var"}))
            style.italic = true;
        // An anchor without href is no link and leaves the style as it was.
        if (named(node, {"a"}) && xmlHasProp(node, reinterpret_cast<const xmlChar*>("href"))) {
            style.link = resolveURL(attribute(node, "href"), _base);
            style.target = attribute(node, "target");
        }
        if (named(node, {"ul", "ol"})) {
            closeBlock();
            // The top of the stack is the innermost list's counter. Closing before and after keeps
            // the text around the list out of its items, and the pop lets an outer ordered list go
            // on from its own number.
            _lists.push_back(named(node, {"ol"}) ? 1 : 0);
            walk(node->children, depth + 1, style, preformatted);
            _lists.pop_back();
            closeBlock();
            return;
        }
        WebBlock block;
        bool opensBlock = true;
        if (named(node, {"h1", "h2", "h3", "h4", "h5", "h6"})) {
            block.kind = WebBlockKind::Heading;
            // The digit in the tag name is the level: "h3" gives '3' - '0' = 3.
            block.level = name(node)[1] - '0';
        } else if (named(node, {"li"})) {
            block.kind = WebBlockKind::ListItem;
            // An item outside any list counts as nested once and, with no counter to take from,
            // stays a bullet.
            block.level = int(std::max<size_t>(1, _lists.size()));
            if (!_lists.empty() && _lists.back() > 0)
                block.ordinal = _lists.back()++;
        } else if (named(node, {"pre"})) {
            block.kind = WebBlockKind::Preformatted;
            preformatted = true;
        } else if (named(node, {"p", "div", "blockquote", "address", "dt", "dd", "tr", "caption", "figcaption", "section",
                                "article", "header", "footer", "nav", "main", "aside", "form", "table", "dl", "hr", "body"})) {
            block.kind = WebBlockKind::Paragraph;
        } else {
            // Other elements are inline: their text joins whatever block is open.
            opensBlock = false;
        }
        if (!opensBlock) {
            walk(node->children, depth + 1, style, preformatted);
            return;
        }
        // The block around this one ends here. A div that holds only paragraphs has no runs by
        // then and leaves no block of its own.
        closeBlock();
        _current = std::move(block);
        _open = true;
        walk(node->children, depth + 1, style, preformatted);
        closeBlock();
    }

    void findTitle(const xmlNode* node) {
        for (; node; node = node->next) {
            if (node->type == XML_ELEMENT_NODE && named(node, {"title"}) && _document.title.empty())
                _document.title = collapsed(textOf(node));
        }
    }

    static std::string textOf(const xmlNode* node) {
        xmlChar* content = xmlNodeGetContent(node);
        std::string text = content ? reinterpret_cast<const char*>(content) : "";
        xmlFree(content);
        return text;
    }

    static std::string collapsed(const std::string& text) {
        std::string result;
        // Leading white space is dropped because the result is still empty, and the last space is
        // removed below: "  A \n B " becomes "A B". Bytes of multibyte UTF-8 characters never
        // match isSpace and pass unchanged.
        for (char c : text) {
            if (isSpace(char16_t(c))) {
                if (!result.empty() && result.back() != ' ')
                    result += ' ';
            } else {
                result += c;
            }
        }
        while (!result.empty() && result.back() == ' ')
            result.pop_back();
        return result;
    }

    void appendText(const char* utf8, const InlineStyle& style, bool preformatted) {
        std::u16string text = utf16(utf8);
        if (!_open) {
            // Text between blocks that is only white space makes no paragraph.
            if (std::all_of(text.begin(), text.end(), isSpace))
                return;
            _current = WebBlock{};
            _open = true;
        }
        std::u16string added;
        for (char16_t c : text) {
            if (!preformatted && isSpace(c)) {
                // Looks back into earlier runs too, so "a " followed by a bold " b" shows one
                // space and not two.
                if (!endsInSpace(added))
                    added += u' ';
            } else {
                added += c;
            }
        }
        if (added.empty())
            return;
        // Text in the same style extends the last run. An address that a plain span breaks up thus
        // stays in one run, which detectLinks needs because it searches run by run.
        if (!_current.runs.empty()) {
            WebTextRun& last = _current.runs.back();
            if (last.bold == style.bold && last.italic == style.italic && last.link == style.link && last.target == style.target) {
                last.text += added;
                return;
            }
        }
        _current.runs.push_back(WebTextRun{added, style.bold, style.italic, style.link, style.target});
    }

    bool endsInSpace(const std::u16string& added) const {
        if (!added.empty())
            return isSpace(added.back());
        for (auto run = _current.runs.rbegin(); run != _current.runs.rend(); ++run) {
            if (!run->text.empty())
                return isSpace(run->text.back());
        }
        // The start of a block counts as a space.
        return true;
    }

    void closeBlock() {
        // Closing with nothing open does nothing, so callers may close without asking.
        if (!_open)
            return;
        _open = false;
        if (_current.kind != WebBlockKind::Preformatted) {
            // White space at the end of the block shows nothing.
            while (!_current.runs.empty()) {
                std::u16string& text = _current.runs.back().text;
                while (!text.empty() && text.back() == u' ')
                    text.pop_back();
                if (!text.empty())
                    break;
                _current.runs.pop_back();
            }
        }
        // Blocks without text vanish, except list items, which still show their bullet or number
        // and keep the numbering whole.
        if (!_current.runs.empty() || _current.kind == WebBlockKind::ListItem)
            _document.blocks.push_back(std::move(_current));
        _current = WebBlock{};
    }

    WebDocument& _document;
    const std::string& _base;
    WebBlock _current;
    bool _open = false;
    // The next number of each open list; 0 for a list of bullets.
    std::vector<int> _lists;
};

}  // namespace

std::u16string WebBlock::text() const {
    std::u16string joined;
    for (const WebTextRun& run : runs)
        joined += run.text;
    return joined;
}

std::string resolveURL(const std::string& url, const std::string& base) {
    std::string trimmed = url;
    while (!trimmed.empty() && isSpace(char16_t(trimmed.back())))
        trimmed.pop_back();
    // On an empty string the search finds nothing and returns npos; the minimum turns that into a
    // length of 0.
    trimmed.erase(0, std::min(trimmed.size(), trimmed.find_first_not_of(" \t\r\n\f")));
    xmlChar* resolved = xmlBuildURI(reinterpret_cast<const xmlChar*>(trimmed.c_str()),
                                    base.empty() ? nullptr : reinterpret_cast<const xmlChar*>(base.c_str()));
    std::string text = resolved ? reinterpret_cast<const char*>(resolved) : "";
    xmlFree(resolved);
    return text;
}

WebDocument parseHTML(std::string_view html, const std::string& baseURL, const char* encoding) {
    WebDocument document;
    // The limit also keeps the size within the int that htmlReadMemory takes.
    if (html.size() > MaximumPageLength) {
        html = html.substr(0, MaximumPageLength);
        document.cut = true;
    }
    // Broken markup is recovered from silently and the parser may not load anything over the
    // network. XML_PARSE_HUGE asks libxml2 to lift its own limits, which leaves the page length
    // and depth limits here to bound the work.
    const int options = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET | XML_PARSE_HUGE;
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> parsed(
        htmlReadMemory(html.data(), int(html.size()), baseURL.empty() ? nullptr : baseURL.c_str(), encoding, options), xmlFreeDoc);
    // Without a tree the document has no blocks, but cut may already be set.
    if (!parsed)
        return document;
    BlockBuilder builder(document, baseURL);
    builder.walk(xmlDocGetRootElement(parsed.get()), 0, {}, false);
    builder.finish();
    return document;
}

WebDocument plainTextDocument(std::string_view text) {
    WebDocument document;
    if (text.size() > MaximumPageLength) {
        text = text.substr(0, MaximumPageLength);
        document.cut = true;
    }
    WebBlock block;
    block.kind = WebBlockKind::Preformatted;
    block.runs.push_back(WebTextRun{utf16(text), false, false, {}, {}});
    document.blocks.push_back(std::move(block));
    return document;
}

void detectLinks(WebDocument& document) {
    static constexpr std::u16string_view Starts[] = {u"http://", u"https://", u"mailto:", u"www."};
    for (WebBlock& block : document.blocks) {
        std::vector<WebTextRun> runs;
        for (WebTextRun& run : block.runs) {
            if (!run.link.empty()) {
                runs.push_back(std::move(run));
                continue;
            }
            size_t position = 0;
            while (position < run.text.size()) {
                size_t found = std::u16string::npos;
                for (std::u16string_view start : Starts) {
                    size_t at = run.text.find(start, position);
                    // Only at the start of a word.
                    while (at != std::u16string::npos && at > 0 && !isSpace(run.text[at - 1]) && run.text[at - 1] != u'(')
                        at = run.text.find(start, at + 1);
                    // The earliest of the starts wins; one that does not occur is npos and never
                    // lowers the minimum.
                    found = std::min(found, at);
                }
                if (found == std::u16string::npos)
                    break;
                size_t end = found;
                while (end < run.text.size() && !isSpace(run.text[end]) && run.text[end] != u'<' && run.text[end] != u'>' && run.text[end] != u'"')
                    ++end;
                // Punctuation that ends a sentence is not part of the address.
                while (end > found && std::u16string_view(u".,;:!?)'").find(run.text[end - 1]) != std::u16string_view::npos)
                    --end;
                const std::u16string address = run.text.substr(found, end - found);
                if (found > position)
                    runs.push_back(WebTextRun{run.text.substr(position, found - position), run.bold, run.italic, {}, {}});
                std::string link = utf8FromUTF16(address);
                // The link needs a scheme to be a full URL; the text shown stays as written.
                if (link.starts_with("www."))
                    link = "http://" + link;
                runs.push_back(WebTextRun{address, run.bold, run.italic, link, {}});
                position = end;
            }
            // What follows the last link, or the whole run when none was found.
            if (position < run.text.size())
                runs.push_back(WebTextRun{run.text.substr(position), run.bold, run.italic, {}, {}});
        }
        block.runs = std::move(runs);
    }
}

void removeNewWindowTargets(WebDocument& document) {
    for (WebBlock& block : document.blocks) {
        for (WebTextRun& run : block.runs) {
            if (strcasecmp(run.target.c_str(), "_blank") == 0)
                run.target.clear();
        }
    }
}

}  // namespace vorn_uikit
