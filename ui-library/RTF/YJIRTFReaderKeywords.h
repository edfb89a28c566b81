#pragma once
// The keyword table of the RTF reader.
#include <string_view>

class YJIRTFReaderAction;

// The action of a keyword (without its backslash), or null for a keyword the reader ignores.
YJIRTFReaderAction* YJIRTFReaderKeywordAction(std::u16string_view keyword);
