#pragma once
// Object identifiers: the short random texts that name every persistent object, its rows, its
// transaction entries and its files.
#include <cstdint>

#include "platform/Foundation/NSString.h"

// A new 11-character identifier from the process-wide generator; safe to call from any thread.
Ref<NSString> TQXMLCreateRandomIdentifier();
// The identifier that stands for one 64-bit draw: the first character takes bits 0-3 (so only
// "a" to "p" start an identifier), each further one the next six bits.
Ref<NSString> TQXMLIdentifierFromUInt64(uint64_t value);
// Whether the text may stand as an XML identifier: it starts with a letter, ":" or "_", and
// goes on with letters, digits, ".", "-", "_" and ":".
bool TQXMLIsValidIdentifier(NSString* string);
