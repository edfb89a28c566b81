#pragma once
// The text of UTTypes.plist, compiled into the library.
#include <string_view>

extern const std::string_view UTTypeTableText;
