#pragma once
// libxml2 checks the attributes of a start tag for duplicates pair by pair, so a tag of n
// attributes costs time in n squared before any of our code sees it. The readers pass their input
// through this scanner first, which counts each start tag's attributes in one pass and stops at a
// tag with more than XMLMaximumAttributesPerTag.
//
// It looks at code units as markup spells them: bytes (EBCDIC ones translated), or the 16- or
// 32-bit units of UTF-16 and UCS-4 that the first bytes announce, as they announce the encoding
// to the library. Any "<" followed by a name counts as a tag, inside a
// comment or a CDATA section too; a value cannot hold "<", so a real tag is always counted from
// its own "<", whatever came before it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr unsigned XMLMaximumAttributesPerTag = 1024;

class XMLStartTagScanner {
public:
    // Takes the next bytes of the document; false from the first tag with too many attributes on.
    bool scan(std::string_view bytes);

private:
    enum class State { Text, Open, Name, BeforeAttribute, AttributeName, AfterAttributeName, AfterEquals, Value };

    void take(uint32_t unit);

    // Bytes before the width is known, or of a unit split between two calls.
    std::string _pending;
    unsigned _width = 0;
    bool _bigEndian = false;
    bool _ebcdic = false;
    State _state = State::Text;
    uint32_t _quote = 0;
    unsigned _attributes = 0;
    bool _refused = false;
};
