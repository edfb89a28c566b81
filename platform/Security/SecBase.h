#pragma once
// The status codes of the security calls: 0 for success, a negative number for each failure.
#include <cstdint>

using OSStatus = int32_t;

inline constexpr OSStatus errSecSuccess = 0;
// Unreadable or unwritable storage.
inline constexpr OSStatus errSecIO = -36;
inline constexpr OSStatus errSecParam = -50;
// No keychain answers: neither a secret service nor a usable file.
inline constexpr OSStatus errSecNotAvailable = -25291;
// The keychain file is refused: its folder or file may be read or changed by others.
inline constexpr OSStatus errSecInvalidKeychain = -25295;
inline constexpr OSStatus errSecDuplicateItem = -25299;
inline constexpr OSStatus errSecItemNotFound = -25300;
// The keychain is locked and cannot be used until it is unlocked.
inline constexpr OSStatus errSecInteractionNotAllowed = -25308;
