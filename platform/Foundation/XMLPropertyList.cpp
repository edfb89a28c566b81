#include "platform/Foundation/XMLPropertyList.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSString.h"
#include "platform/Foundation/PropertyListValue.h"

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

std::string formatDate(double sinceReferenceDate) {
    auto seconds = static_cast<time_t>(std::floor(sinceReferenceDate + NSTimeIntervalSince1970));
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

bool named(const xmlNode* node, const char* name) {
    return node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

class Reader {
public:
    id read(std::string_view bytes, std::string& reason) {
        static std::once_flag initialized;
        std::call_once(initialized, [] { xmlInitParser(); });
        if (bytes.size() > static_cast<size_t>(INT32_MAX)) {
            reason = "property list too large";
            return nullptr;
        }
        std::unique_ptr<xmlDoc, DocumentDeleter> document(
            xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                          XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
        xmlNode* root = document ? xmlDocGetRootElement(document.get()) : nullptr;
        if (!root) {
            reason = "not well-formed XML";
            return nullptr;
        }
        id value;
        if (!named(root, "plist"))
            fail("the root element is not plist");
        else if (xmlNode* element = onlyElement(root))
            value = parse(element);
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

    id parse(xmlNode* element) {
        if (named(element, "dict") || named(element, "array"))
            return parseCollection(element);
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

    id parseCollection(xmlNode* element) {
        bool dictionary = named(element, "dict");
        std::vector<id> members;
        auto entries = NSMutableDictionary::dictionary();
        Ref<NSString> pendingKey;
        for (xmlNode* child = element->children; child; child = child->next) {
            if (!checkSpacing(child))
                return nullptr;
            if (child->type != XML_ELEMENT_NODE)
                continue;
            if (dictionary && !pendingKey) {
                std::optional<std::string> key = named(child, "key") ? text(child) : std::nullopt;
                if (!key)
                    return fail("dict needs a key before each value");
                pendingKey = NSString::stringWithUTF8String(*key);
                if (!pendingKey)
                    return fail("key is not UTF-8");
                continue;
            }
            id value = parse(child);
            if (!value)
                return nullptr;
            if (dictionary) {
                entries->setObject_forKey(value, pendingKey);
                pendingKey = nullptr;
            } else {
                members.push_back(std::move(value));
            }
        }
        if (pendingKey)
            return fail("dict key without a value");
        if (dictionary)
            return entries->copy();
        return make<NSArray>(std::move(members));
    }

    std::string _reason;
};

// ---- Writing ----

class Writer {
public:
    explicit Writer(std::string& out) : _out(out) {}

    bool write(NSObject* plist, std::string& reason) {
        _out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n";
        if (!value(plist, 0)) {
            reason = "a string holds a character that XML cannot carry";
            return false;
        }
        _out += "</plist>\n";
        return true;
    }

private:
    void indent(unsigned level) { _out.append(level, '\t'); }

    bool escaped(NSString* string) {
        for (char16_t c : string->characters()) {
            if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0xFFFE || c == 0xFFFF)
                return false;
        }
        std::string utf8 = string->UTF8String();
        for (char c : utf8) {
            if (c == '&')
                _out += "&amp;";
            else if (c == '<')
                _out += "&lt;";
            else if (c == '>')
                _out += "&gt;";
            else
                _out.push_back(c);
        }
        return true;
    }

    bool element(const char* name, NSString* content, unsigned level) {
        indent(level);
        _out += std::string("<") + name + ">";
        if (!escaped(content))
            return false;
        _out += std::string("</") + name + ">\n";
        return true;
    }

    void element(const char* name, const std::string& content, unsigned level) {
        indent(level);
        _out += std::string("<") + name + ">" + content + "</" + name + ">\n";
    }

    bool value(NSObject* object, unsigned level) {
        if (auto* string = cast<NSString>(object))
            return element("string", string, level);
        if (auto* number = cast<NSNumber>(object)) {
            char buffer[64];
            switch (number->kind()) {
            case NSNumber::Kind::Bool:
                indent(level);
                _out += number->boolValue() ? "<true/>\n" : "<false/>\n";
                return true;
            case NSNumber::Kind::Float:
            case NSNumber::Kind::Double: {
                double real = number->doubleValue();
                if (std::isnan(real))
                    std::snprintf(buffer, sizeof buffer, "nan");
                else if (std::isinf(real))
                    std::snprintf(buffer, sizeof buffer, real > 0 ? "inf" : "-inf");
                else
                    std::snprintf(buffer, sizeof buffer, "%.17g", real);
                element("real", buffer, level);
                return true;
            }
            case NSNumber::Kind::Unsigned:
                std::snprintf(buffer, sizeof buffer, "%llu", number->unsignedLongLongValue());
                break;
            case NSNumber::Kind::Signed: std::snprintf(buffer, sizeof buffer, "%lld", number->longLongValue()); break;
            }
            element("integer", buffer, level);
            return true;
        }
        if (auto* date = cast<NSDate>(object)) {
            element("date", formatDate(date->timeIntervalSinceReferenceDate()), level);
            return true;
        }
        if (auto* data = cast<NSData>(object)) {
            element("data", base64Encode(data->byteVector()), level);
            return true;
        }
        if (auto* array = cast<NSArray>(object)) {
            indent(level);
            if (array->count() == 0) {
                _out += "<array/>\n";
                return true;
            }
            _out += "<array>\n";
            for (const id& member : *array) {
                if (!value(member, level + 1))
                    return false;
            }
            indent(level);
            _out += "</array>\n";
            return true;
        }
        auto* dictionary = static_cast<NSDictionary*>(object);
        indent(level);
        if (dictionary->count() == 0) {
            _out += "<dict/>\n";
            return true;
        }
        _out += "<dict>\n";
        for (const auto& entry : *dictionary) {
            if (!element("key", static_cast<NSString*>(entry.key.get()), level + 1) || !value(entry.value, level + 1))
                return false;
        }
        indent(level);
        _out += "</dict>\n";
        return true;
    }

    std::string& _out;
};

}  // namespace

id readXMLPropertyList(std::string_view bytes, std::string& reason) { return Reader().read(bytes, reason); }

bool writeXMLPropertyList(NSObject* plist, std::vector<uint8_t>& bytes, std::string& reason) {
    reason = propertyListProblem(plist);
    if (!reason.empty())
        return false;
    std::string text;
    if (!Writer(text).write(plist, reason))
        return false;
    bytes.assign(text.begin(), text.end());
    return true;
}
