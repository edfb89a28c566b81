/*
 * Parses vCard text in stages: unfoldedLines rebuilds the logical lines, readProperty splits each
 * into name, types and values, and readVCards collects the properties between BEGIN and END. The
 * loop in readVCards is a small state machine kept in inCard and broken. A card joins the result
 * only when its END arrives and it passes the checks for broken lines and for a name. Lines
 * outside a card are ignored.
 */
#include "platform/AddressBook/ABVCardReader.h"

#include <algorithm>
#include <cctype>

#include "platform/Foundation/NSLog.h"

namespace vorn_addressbook {

namespace {

// The lambda takes unsigned char because std::toupper is undefined for negative values other than
// EOF, which the bytes of UTF-8 text become where char is signed. The same holds for lower below.
std::string upper(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return out;
}

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

// Lines with folding undone: a line that starts with a space or tab continues the one above.
std::vector<std::string> unfoldedLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // The loop also runs when start equals the size, which yields an empty last line that is
    // dropped. For "A\n" start goes 0, 2, 3 and the loop ends.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        // Done before the tests below, so that a line holding just a carriage return counts as
        // empty.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // One leading blank is removed and the rest kept, so "3 Long" followed by "  St" becomes
        // "3 Long St". Empty lines are dropped here, so a blank line inside a card does not make
        // it broken.
        if (!line.empty() && (line.front() == ' ' || line.front() == '\t') && !lines.empty())
            lines.back().append(line.substr(1));
        else if (!line.empty())
            lines.emplace_back(line);
        start = end + 1;
    }
    return lines;
}

// Starts with one empty part, so even an empty value gives one element; readVCards relies on this
// when it reads values[0].
std::vector<std::string> splitValues(std::string_view value) {
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // The backslash takes the next character with it, so an escaped semicolon does not split:
        // "a\;b;c" gives "a;b" and "c". A backslash at the very end is kept as it is.
        if (c == '\\' && i + 1 < value.size()) {
            const char next = value[++i];
            parts.back() += next == 'n' || next == 'N' ? '\n' : next;
        } else if (c == ';') {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

// False when the line is no property.
bool readProperty(const std::string& line, VCardProperty& property) {
    // The first colon ends the name and parameters; later colons belong to the value.
    const size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    std::string_view head(line.data(), colon);
    std::vector<std::string_view> pieces;
    for (size_t start = 0;;) {
        const size_t semicolon = head.find(';', start);
        pieces.push_back(head.substr(start, semicolon == std::string_view::npos ? std::string_view::npos : semicolon - start));
        if (semicolon == std::string_view::npos)
            break;
        start = semicolon + 1;
    }
    std::string_view name = pieces.front();
    // Drops a group prefix, so "item1.ADR" is read as "ADR".
    if (const size_t dot = name.find('.'); dot != std::string_view::npos)
        name.remove_prefix(dot + 1);
    property.name = upper(name);
    for (size_t i = 1; i < pieces.size(); ++i) {
        // A parameter with some other key, such as "CHARSET=UTF-8", adds no type.
        std::string parameter = lower(pieces[i]);
        // "TYPE=home,pref" in 3.0 and 4.0; a bare "HOME" in 2.1.
        if (parameter.starts_with("type="))
            parameter.erase(0, 5);
        else if (parameter.find('=') != std::string::npos)
            continue;
        for (size_t start = 0;;) {
            const size_t comma = parameter.find(',', start);
            property.types.push_back(parameter.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
    }
    property.values = splitValues(std::string_view(line).substr(colon + 1));
    return true;
}

}  // namespace

std::vector<VCard> readVCards(std::string_view text, std::string_view source) {
    std::vector<VCard> cards;
    const std::string sourceName(source);
    VCard card;
    bool inCard = false, broken = false;
    size_t number = 0;
    auto skip = [&](const char* why) {
        NSLog(NS("vCard %u of %s skipped: %s"), NSUInteger(number), sourceName.c_str(), why);
    };
    for (const std::string& line : unfoldedLines(text)) {
        VCardProperty property;
        const bool read = readProperty(line, property);
        // The name and values are looked at only after read is known to be true; on failure the
        // property has no values to index.
        const bool begins = read && property.name == "BEGIN" && upper(property.values[0]) == "VCARD";
        const bool ends = read && property.name == "END" && upper(property.values[0]) == "VCARD";
        if (begins) {
            // Logged before the number moves on, so that the message names the unfinished card and
            // not the one now starting.
            if (inCard)
                skip("it does not end");
            ++number;
            card.clear();
            inCard = true;
            broken = false;
        } else if (ends && inCard) {
            inCard = false;
            // One non-empty part in FN or N is enough, so "N:Nameless;;;;" passes and "N:;;;;"
            // without an FN does not.
            const bool named = std::any_of(card.begin(), card.end(), [](const VCardProperty& p) {
                return (p.name == "FN" || p.name == "N") &&
                       std::any_of(p.values.begin(), p.values.end(), [](const std::string& v) { return !v.empty(); });
            });
            if (broken)
                skip("a line in it is no property");
            else if (!named)
                skip("it has no name");
            else
                cards.push_back(std::move(card));
            // Empties the card after a skip, and also after the move, which leaves the vector in
            // an unspecified state.
            card.clear();
        } else if (inCard) {
            // A bad line marks the card but reading goes on to its END, so the cards after it are
            // still recognised.
            if (read)
                card.push_back(std::move(property));
            else
                broken = true;
        }
    }
    // The text ran out inside a card, so no later BEGIN or END can report it.
    if (inCard)
        skip("it does not end");
    return cards;
}

}  // namespace vorn_addressbook
