#pragma once
// Korean text in the Johab code page, which ICU has no converter for. Hangul syllables are
// composed from the three five-bit jamo indexes of their code; symbols and Hanja are rows of
// KS X 1001 laid out anew, decoded through that code page.
#include <string>
#include <string_view>

// Every byte sequence that stands for no character gives U+FFFD.
std::u16string decodeJohabReplacingInvalid(std::string_view bytes);
