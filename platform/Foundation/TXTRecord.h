#pragma once
// DNS-SD TXT records: a run of strings, each one length byte and up to 255 bytes of
// "key=value" (a key without "=" has no value). Keys are printable ASCII without "=".
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSDictionary.h"

// Values are data or text (written as UTF-8). Null when a key is empty or not printable ASCII
// without "=", a value is of another class, or a pair does not fit in 255 bytes. An empty
// dictionary gives the one empty string, as a record must hold at least one.
Ref<NSData> TXTRecordDataFromDictionary(NSDictionary* dictionary);
// Each key to its value as data (empty for a key without "="). Record data from the network
// is read defensively: a string that runs past the end ends the reading, strings with an
// empty or unprintable key are skipped, and only the first of equal keys counts.
Ref<NSDictionary> TXTRecordDictionaryFromData(NSData* data);
