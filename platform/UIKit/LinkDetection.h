#pragma once
// Links in plain text, as a text view that detects them shows them: words that begin with a web
// or mail scheme ("http://", "https://", "mailto:") or with "www.", without the punctuation that
// ends a sentence after them.
#include <string_view>
#include <vector>

#include "platform/Foundation/NSString.h"

namespace vorn_uikit {

std::vector<NSRange> findLinks(std::u16string_view text);
// The URL a found link opens: "www." links get "http://" in front.
Ref<NSString> linkURLText(NSString* link);

}  // namespace vorn_uikit
