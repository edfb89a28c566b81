#include "platform/Foundation/XMLPropertyList.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSString.h"
#include "platform/Foundation/PropertyListValue.h"
#include "platform/Foundation/XMLStartTagScanner.h"

namespace {

constexpr std::string_view Base64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string base64Encode(const std::vector<uint8_t>& bytes) {
    std::string text;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t group = bytes[i] << 16;
        if (i + 1 < bytes.size())
            group |= bytes[i + 1] << 8;
        if (i + 2 < bytes.size())
            group |= bytes[i + 2];
        for (size_t k = 0; k < 4; ++k)
            text.push_back(i + k <= bytes.size() ? Base64Alphabet[(group >> (18 - 6 * k)) & 0x3F] : '=');
    }
    return text;
}

// White space is skipped; anything else outside the alphabet, or padding in the wrong place,
// makes the text invalid.
std::optional<std::vector<uint8_t>> base64Decode(std::string_view text) {
    std::vector<uint8_t> bytes;
    uint32_t group = 0;
    int bits = 0;
    int padding = 0;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
            continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        size_t value = Base64Alphabet.find(c);
        if (value == std::string_view::npos || padding > 0)
            return std::nullopt;
        group = (group << 6) | static_cast<uint32_t>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(static_cast<uint8_t>(group >> bits));
        }
    }
    if (padding > 2)
        return std::nullopt;
    return bytes;
}

// Seconds since the reference date, from "YYYY-MM-DDTHH:MM:SSZ".
std::optional<double> parseDate(std::string_view text) {
    int year, month, day, hour, minute, second, consumed = 0;
    std::string copy(text);
    if (std::sscanf(copy.c_str(), "%4d-%2d-%2dT%2d:%2d:%2dZ%n", &year, &month, &day, &hour, &minute, &second,
                    &consumed) != 6 ||
        static_cast<size_t>(consumed) != copy.size() || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 ||
        minute > 59 || second > 60)
        return std::nullopt;
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    return static_cast<double>(timegm(&parts)) - NSTimeIntervalSince1970;
}

// The first and last second of the years 1 to 9999, since 1970: what the reader reads back.
constexpr double FirstWritableSecond = -62135596800.0;
constexpr double LastWritableSecond = 253402300799.0;

// "YYYY-MM-DDTHH:MM:SSZ", fractions of a second dropped; none for a date outside the years 1 to
// 9999 (or not a number at all), which that form cannot hold.
std::optional<std::string> formatDate(double sinceReferenceDate) {
    double since1970 = std::floor(sinceReferenceDate) + NSTimeIntervalSince1970;
    if (!(since1970 >= FirstWritableSecond && since1970 <= LastWritableSecond))
        return std::nullopt;
    auto seconds = static_cast<time_t>(since1970);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02dZ", parts.tm_year + 1900, parts.tm_mon + 1,
                  parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return buffer;
}

// ---- Reading ----

struct DocumentDeleter {
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};

struct ContextDeleter {
    void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};

// A property list has no use for a document type's declarations, and declared entities expand
// (in attribute values always) into text that can grow exponentially with the declarations.
// Without the library's own bound, which XML_PARSE_HUGE lifts, the first entity or attribute-list
// declaration stops the parse.
void refuseEntityDeclaration(void* context, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) {
    auto* parser = static_cast<xmlParserCtxt*>(context);
    *static_cast<bool*>(parser->_private) = true;
    xmlStopParser(parser);
}

void refuseAttributeDeclaration(void* context, const xmlChar*, const xmlChar*, int, int, const xmlChar*,
                                xmlEnumeration* values) {
    xmlFreeEnumeration(values);
    refuseEntityDeclaration(context, nullptr, 0, nullptr, nullptr, nullptr);
}

bool named(const xmlNode* node, const char* name) {
    return node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

class Reader {
public:
    id read(std::string_view bytes, std::string& reason) {
        static std::once_flag initialized;
        std::call_once(initialized, [] { xmlInitParser(); });
        if (bytes.size() > XMLPropertyListMaximumLength) {
            reason = "property list too large";
            return nullptr;
        }
        // No limits of the library's on depth or text length: the depth is checked against the
        // limit both forms share, and a long string or data value is as good as a short one.
        if (!XMLStartTagScanner().scan(bytes)) {
            reason = "a start tag holds more than " + std::to_string(XMLMaximumAttributesPerTag) + " attributes";
            return nullptr;
        }
        std::unique_ptr<xmlParserCtxt, ContextDeleter> context(xmlNewParserCtxt());
        if (!context) {
            reason = "out of memory";
            return nullptr;
        }
        bool declared = false;
        context->_private = &declared;
        context->sax->entityDecl = refuseEntityDeclaration;
        context->sax->attributeDecl = refuseAttributeDeclaration;
        std::unique_ptr<xmlDoc, DocumentDeleter> document(
            xmlCtxtReadMemory(context.get(), bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                              XML_PARSE_NONET | XML_PARSE_HUGE | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
        xmlNode* root = document && !declared ? xmlDocGetRootElement(document.get()) : nullptr;
        if (declared) {
            reason = "declarations of entities or attribute lists are not accepted";
            return nullptr;
        }
        if (!root) {
            reason = "not well-formed XML";
            return nullptr;
        }
        id value;
        if (!named(root, "plist"))
            fail("the root element is not plist");
        else if (xmlNode* element = onlyElement(root))
            value = parse(element, 0);
        else
            fail("plist must hold exactly one value");
        if (!value)
            reason = _reason;
        return value;
    }

private:
    std::nullptr_t fail(const std::string& reason) {
        if (_reason.empty())
            _reason = reason;
        return nullptr;
    }

    // Children other than elements must be white space or comments.
    bool checkSpacing(const xmlNode* node) {
        if (node->type == XML_COMMENT_NODE || node->type == XML_ELEMENT_NODE)
            return true;
        if (node->type == XML_TEXT_NODE && xmlIsBlankNode(node))
            return true;
        fail("unexpected content between elements");
        return false;
    }

    xmlNode* onlyElement(xmlNode* parent) {
        xmlNode* found = nullptr;
        for (xmlNode* child = parent->children; child; child = child->next) {
            if (!checkSpacing(child))
                return nullptr;
            if (child->type == XML_ELEMENT_NODE) {
                if (found)
                    return nullptr;
                found = child;
            }
        }
        return found;
    }

    std::optional<std::string> text(const xmlNode* element) {
        std::string content;
        for (const xmlNode* child = element->children; child; child = child->next) {
            if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
                if (child->content)
                    content += reinterpret_cast<const char*>(child->content);
            } else if (child->type != XML_COMMENT_NODE) {
                fail("unexpected markup inside a value");
                return std::nullopt;
            }
        }
        return content;
    }

    static std::string_view trimmed(const std::string& text) {
        size_t start = text.find_first_not_of(" \t\r\n");
        if (start == std::string::npos)
            return {};
        size_t end = text.find_last_not_of(" \t\r\n");
        return std::string_view(text).substr(start, end - start + 1);
    }

    id parseInteger(std::string_view digits) {
        std::string copy(digits);
        bool negative = !copy.empty() && copy[0] == '-';
        int base = (copy.find("0x") == (negative ? 1u : 0u) || copy.find("0X") == (negative ? 1u : 0u)) ? 16 : 10;
        char* end = nullptr;
        errno = 0;
        if (negative) {
            long long value = std::strtoll(copy.c_str(), &end, base);
            if (!copy.empty() && *end == 0 && errno == 0)
                return NSNumber::numberWithLongLong(value);
        } else {
            unsigned long long value = std::strtoull(copy.c_str(), &end, base);
            if (!copy.empty() && copy[0] != '+' && *end == 0 && errno == 0) {
                if (value > static_cast<unsigned long long>(INT64_MAX))
                    return NSNumber::numberWithUnsignedLongLong(value);
                return NSNumber::numberWithLongLong(static_cast<long long>(value));
            }
        }
        return fail("bad integer \"" + copy + "\"");
    }

    id parse(xmlNode* element, unsigned depth) {
        if (depth > PropertyListMaximumDepth)
            return fail("collections nested too deeply");
        if (named(element, "dict") || named(element, "array"))
            return parseCollection(element, depth);
        if (named(element, "true") || named(element, "false")) {
            if (element->children)
                return fail("true and false are empty elements");
            return NSNumber::numberWithBool(named(element, "true"));
        }
        std::optional<std::string> content = text(element);
        if (!content)
            return nullptr;
        if (named(element, "string")) {
            Ref<NSString> string = NSString::stringWithUTF8String(*content);
            return string ? id(string) : fail("string is not UTF-8");
        }
        if (named(element, "integer"))
            return parseInteger(trimmed(*content));
        if (named(element, "real")) {
            std::string number(trimmed(*content));
            char* end = nullptr;
            double value = std::strtod(number.c_str(), &end);
            if (number.empty() || *end != 0)
                return fail("bad real \"" + number + "\"");
            return NSNumber::numberWithDouble(value);
        }
        if (named(element, "date")) {
            std::optional<double> seconds = parseDate(trimmed(*content));
            return seconds ? id(NSDate::dateWithTimeIntervalSinceReferenceDate(*seconds)) : fail("bad date");
        }
        if (named(element, "data")) {
            std::optional<std::vector<uint8_t>> bytes = base64Decode(*content);
            return bytes ? id(make<NSData>(std::move(*bytes))) : fail("bad base64 data");
        }
        return fail(std::string("unknown element ") + reinterpret_cast<const char*>(element->name));
    }

    // Keys repeat from one dictionary to the next (a list of records): each text is made a
    // string once per property list and shared, as strings do not change.
    NSString* keyNamed(const std::string& text) {
        auto [found, added] = _keys.try_emplace(text);
        if (added)
            found->second = NSString::stringWithUTF8String(text);
        return found->second.get();
    }

    id parseCollection(xmlNode* element, unsigned depth) {
        bool dictionary = named(element, "dict");
        size_t elements = 0;
        for (xmlNode* child = element->children; child; child = child->next)
            elements += child->type == XML_ELEMENT_NODE;
        std::vector<id> members;
        OrderedObjectTable entries;
        if (dictionary)
            entries.reserve(elements / 2);
        else
            members.reserve(elements);
        NSString* pendingKey = nullptr;
        for (xmlNode* child = element->children; child; child = child->next) {
            if (!checkSpacing(child))
                return nullptr;
            if (child->type != XML_ELEMENT_NODE)
                continue;
            if (dictionary && !pendingKey) {
                std::optional<std::string> key = named(child, "key") ? text(child) : std::nullopt;
                if (!key)
                    return fail("dict needs a key before each value");
                pendingKey = keyNamed(*key);
                if (!pendingKey)
                    return fail("key is not UTF-8");
                continue;
            }
            id value = parse(child, depth + 1);
            if (!value)
                return nullptr;
            if (dictionary) {
                entries.set(pendingKey, std::move(value));
                pendingKey = nullptr;
            } else {
                members.push_back(std::move(value));
            }
        }
        if (pendingKey)
            return fail("dict key without a value");
        if (dictionary)
            return make<NSDictionary>(std::move(entries));
        return make<NSArray>(std::move(members));
    }

    std::string _reason;
    std::unordered_map<std::string, Ref<NSString>> _keys;
};

// ---- Writing ----

// A line's indentation is one tab a level; sizes are counted as if written at level 0, and every
// line of a value written one level deeper takes one byte more.
struct Shape {
    uint64_t bytes;
    uint64_t lines;
};

// Sizes stop growing here, far above any length that can be written, so that sums of the sizes
// of exponentially many copies never overflow.
constexpr uint64_t SizeCeiling = uint64_t(1) << 62;

uint64_t saturatingSum(uint64_t a, uint64_t b) { return std::min(a + b, SizeCeiling); }

constexpr std::string_view Header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n";
constexpr std::string_view Footer = "</plist>\n";

// The XML form has no references between objects: a value that the list holds in several places
// is written in full at each. One pass over the distinct objects first renders each leaf once,
// finds what cannot be written and adds up the length of the whole text, so a few levels of
// shared collections are refused at once rather than written until memory runs out.
class Writer {
public:
    // Empty when the list can be written, else why not. The list has passed propertyListProblem,
    // so the recursion is bounded.
    std::string check(NSObject* plist) {
        std::optional<Shape> top = measure(plist);
        if (top && saturatingSum(Header.size() + Footer.size(), top->bytes) > XMLPropertyListMaximumLength)
            fail("the XML form of the property list would be longer than a property list can be read from");
        if (top)
            _length = Header.size() + Footer.size() + top->bytes;
        return _reason;
    }

    // After a successful check.
    std::string text(NSObject* plist) {
        std::string out;
        out.reserve(static_cast<size_t>(_length));
        out += Header;
        write(out, plist, 0);
        out += Footer;
        return out;
    }

private:
    std::nullopt_t fail(const std::string& reason) {
        if (_reason.empty())
            _reason = reason;
        return std::nullopt;
    }

    // Control characters other than tab, line feed and carriage return, U+FFFE, U+FFFF and lone
    // surrogates are not XML characters at all. A carriage return is a reference, since readers
    // turn a literal one into a line feed.
    std::optional<std::string> escaped(NSString* string) {
        std::u16string_view characters = string->characters();
        for (size_t i = 0; i < characters.size(); ++i) {
            char16_t c = characters[i];
            if (U16_IS_LEAD(c) && i + 1 < characters.size() && U16_IS_TRAIL(characters[i + 1]))
                ++i;
            else if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || U16_IS_SURROGATE(c) || c >= 0xFFFE)
                return fail("a string holds a character that XML cannot carry");
        }
        std::string utf8 = string->UTF8String();
        size_t special = utf8.find_first_of("&<>\r");
        if (special == std::string::npos)
            return utf8;
        std::string text;
        text.reserve(utf8.size() + utf8.size() / 8);
        for (size_t runStart = 0;; special = utf8.find_first_of("&<>\r", runStart)) {
            text.append(utf8, runStart, special == std::string::npos ? std::string::npos : special - runStart);
            if (special == std::string::npos)
                return text;
            switch (utf8[special]) {
            case '&': text += "&amp;"; break;
            case '<': text += "&lt;"; break;
            case '>': text += "&gt;"; break;
            default: text += "&#13;"; break;
            }
            runStart = special + 1;
        }
    }

    static std::string element(const char* name, const std::string& content) {
        return std::string("<") + name + ">" + content + "</" + name + ">\n";
    }

    // The line of a value that is not a collection, as written at level 0.
    std::optional<std::string> leafLine(NSObject* object) {
        if (auto* string = cast<NSString>(object)) {
            std::optional<std::string> content = escaped(string);
            return content ? std::optional(element("string", *content)) : std::nullopt;
        }
        if (auto* number = cast<NSNumber>(object)) {
            char buffer[64];
            switch (number->kind()) {
            case NSNumber::Kind::Bool: return number->boolValue() ? "<true/>\n" : "<false/>\n";
            case NSNumber::Kind::Float:
            case NSNumber::Kind::Double: {
                double real = number->doubleValue();
                if (std::isnan(real))
                    return element("real", "nan");
                if (std::isinf(real))
                    return element("real", real > 0 ? "inf" : "-inf");
                std::snprintf(buffer, sizeof buffer, "%.17g", real);
                return element("real", buffer);
            }
            case NSNumber::Kind::Unsigned:
                std::snprintf(buffer, sizeof buffer, "%llu", number->unsignedLongLongValue());
                return element("integer", buffer);
            case NSNumber::Kind::Signed:
                std::snprintf(buffer, sizeof buffer, "%lld", number->longLongValue());
                return element("integer", buffer);
            }
        }
        if (auto* date = cast<NSDate>(object)) {
            std::optional<std::string> text = formatDate(date->timeIntervalSinceReferenceDate());
            if (!text)
                return fail("a date outside the years 1 to 9999 cannot be written in the XML form");
            return element("date", *text);
        }
        return element("data", base64Encode(static_cast<NSData*>(object)->byteVector()));
    }

    std::optional<Shape> measure(NSObject* object) {
        auto* array = cast<NSArray>(object);
        auto* dictionary = array ? nullptr : cast<NSDictionary>(object);
        if (!array && !dictionary) {
            auto [line, added] = _leafLines.try_emplace(object);
            if (added) {
                std::optional<std::string> text = leafLine(object);
                if (!text)
                    return std::nullopt;
                line->second = std::move(*text);
            }
            return Shape{line->second.size(), 1};
        }
        if (auto known = _shapes.find(object); known != _shapes.end())
            return known->second;
        Shape shape{array ? std::string_view("<array>\n</array>\n").size() : std::string_view("<dict>\n</dict>\n").size(),
                    2};
        auto add = [&shape](Shape member) {
            shape.bytes = saturatingSum(shape.bytes, saturatingSum(member.bytes, member.lines));
            shape.lines = saturatingSum(shape.lines, member.lines);
        };
        if (array) {
            if (array->count() == 0)
                shape = Shape{std::string_view("<array/>\n").size(), 1};
            for (const id& member : *array) {
                std::optional<Shape> measured = measure(member);
                if (!measured)
                    return std::nullopt;
                add(*measured);
            }
        } else {
            if (dictionary->count() == 0)
                shape = Shape{std::string_view("<dict/>\n").size(), 1};
            for (const auto& entry : *dictionary) {
                auto [keyLine, added] = _keyLines.try_emplace(entry.key.get());
                if (added) {
                    std::optional<std::string> key = escaped(static_cast<NSString*>(entry.key.get()));
                    if (!key)
                        return std::nullopt;
                    keyLine->second = element("key", *key);
                }
                add(Shape{keyLine->second.size(), 1});
                std::optional<Shape> measured = measure(entry.value);
                if (!measured)
                    return std::nullopt;
                add(*measured);
            }
        }
        _shapes.emplace(object, shape);
        return shape;
    }

    void write(std::string& out, NSObject* object, unsigned level) {
        out.append(level, '\t');
        if (auto* array = cast<NSArray>(object)) {
            if (array->count() == 0) {
                out += "<array/>\n";
                return;
            }
            out += "<array>\n";
            for (const id& member : *array)
                write(out, member, level + 1);
            out.append(level, '\t');
            out += "</array>\n";
        } else if (auto* dictionary = cast<NSDictionary>(object)) {
            if (dictionary->count() == 0) {
                out += "<dict/>\n";
                return;
            }
            out += "<dict>\n";
            for (const auto& entry : *dictionary) {
                out.append(level + 1, '\t');
                out += _keyLines[entry.key.get()];
                write(out, entry.value, level + 1);
            }
            out.append(level, '\t');
            out += "</dict>\n";
        } else {
            out += _leafLines[object];
        }
    }

    std::unordered_map<NSObject*, std::string> _leafLines;
    std::unordered_map<NSObject*, std::string> _keyLines;
    std::unordered_map<NSObject*, Shape> _shapes;
    uint64_t _length = 0;
    std::string _reason;
};

}  // namespace

id readXMLPropertyList(std::string_view bytes, std::string& reason) { return Reader().read(bytes, reason); }

std::string xmlPropertyListProblem(NSObject* plist) {
    std::string problem = propertyListProblem(plist);
    return problem.empty() ? Writer().check(plist) : problem;
}

bool writeXMLPropertyList(NSObject* plist, std::vector<uint8_t>& bytes, std::string& reason) {
    reason = propertyListProblem(plist);
    if (!reason.empty())
        return false;
    Writer writer;
    reason = writer.check(plist);
    if (!reason.empty())
        return false;
    std::string text = writer.text(plist);
    bytes.assign(text.begin(), text.end());
    return true;
}
