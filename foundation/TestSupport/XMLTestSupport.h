#pragma once
// Helpers for the XML tests: bytes in and out, parsed documents, and xmllint as an independent
// check of what the writer produces.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/TestSupport/BytesAndText.h"
#include "foundation/XML/TQXMLDocument.h"

namespace vorn_test {

// The parsed document, or null with the error.
inline Ref<TQXMLDocument> parseDocument(std::string_view xml, TQXMLWhitespaceBehavior* behavior = nullptr,
                                        Ref<NSError>* outError = nullptr) {
    auto document = make<TQXMLDocument>();
    if (!document->initWithData_whitespaceBehavior_error(dataOf(xml), behavior, outError))
        return nullptr;
    return document;
}

inline std::string temporaryFileWith(std::string_view bytes) {
    char path[] = "/tmp/vornix-xml-XXXXXX";
    int descriptor = mkstemp(path);
    if (descriptor >= 0)
        close(descriptor);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// xmllint's exit status and messages for the bytes; 0 and nothing for a well-formed document.
inline std::pair<int, std::string> xmllint(std::string_view bytes) {
    std::string path = temporaryFileWith(bytes);
    std::string command = "xmllint --noout " + path + " 2>&1";
    std::string output;
    int status = -1;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t got;
        while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, got);
        status = pclose(pipe);
    }
    unlink(path.c_str());
    return {status, output};
}

// A document whose byte-order mark and declaration may disagree; its root r holds the text
// U+00E9, and the mark says the encoding.
struct MarkedDocument {
    std::string what;
    std::string bytes;
    NSStringEncoding encoding;
};

inline std::vector<MarkedDocument> documentsWithByteOrderMarks() {
    auto utf16 = [](std::u16string_view text, bool bigEndian) {
        std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        for (char16_t c : text) {
            char high = static_cast<char>(c >> 8), low = static_cast<char>(c & 0xFF);
            bytes += bigEndian ? std::string{high, low} : std::string{low, high};
        }
        return bytes;
    };
    return {
        {"UTF-8 mark, Latin-1 declared", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>\xC3\xA9</r>",
         NSUTF8StringEncoding},
        {"UTF-8 mark, UTF-16 declared", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-16\"?><r>\xC3\xA9</r>",
         NSUTF8StringEncoding},
        {"UTF-16LE mark, Latin-1 declared", utf16(u"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>\u00e9</r>", false),
         NSUTF16StringEncoding},
        {"UTF-16BE mark, UTF-8 declared", utf16(u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><r>\u00e9</r>", true),
         NSUTF16StringEncoding},
        {"UTF-16LE mark, nothing declared", utf16(u"<r>\u00e9</r>", false), NSUTF16StringEncoding},
    };
}

}  // namespace vorn_test
