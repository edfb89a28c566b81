#pragma once
// Text that comes from outside the program (the X clipboard, the window system's typed text, a
// test script): bytes that are not valid UTF-8 become U+FFFD rather than failing the whole text.
#include <string_view>

#include "platform/Foundation/NSString.h"

namespace vorn_uikit {

Ref<NSString> stringFromOutsideUTF8(std::string_view bytes);

}  // namespace vorn_uikit
