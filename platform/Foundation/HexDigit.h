#pragma once
// The value of a hexadecimal digit of either case, for the many readers of hexadecimal text.

// 0 to 15, or -1 when the character is no hexadecimal digit.
constexpr int hexDigitValue(char32_t c) {
    if (c >= U'0' && c <= U'9')
        return int(c - U'0');
    if (c >= U'a' && c <= U'f')
        return int(c - U'a') + 10;
    if (c >= U'A' && c <= U'F')
        return int(c - U'A') + 10;
    return -1;
}
