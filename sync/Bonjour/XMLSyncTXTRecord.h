#pragma once
// The TXT records of sync peers, and the reading of what peers announce in them. A record comes
// from anyone on the local network: its size is bounded and the tail identifiers it announces
// are kept only when they have the form of transaction identifiers.
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSSet.h"

// Longer record data is not read. A record holds a handful of short entries; DNS-SD keeps
// records under 1300 bytes and never far above this.
inline constexpr NSUInteger XMLSyncTXTRecordMaximumLength = 8192;
// A transaction identifier: 1 to 64 characters of a-z, A-Z, 0-9, "-" and "_".
inline constexpr NSUInteger XMLSyncTransactionIdentifierMaximumLength = 64;

// Strings as they are; numbers of one byte and of four as "%d". With typed, strings as "s:%@",
// one-byte numbers as "c:%d" and four-byte ones as "i:%d". Other values are logged and left out.
Ref<NSData> XMLSyncTXTRecordDataFromDictionary(NSDictionary* dictionary, bool typed);
// The values decoded as UTF-8 (with typed, by their type letter), or null with a message in
// outMessage.
Ref<NSDictionary> XMLSyncDictionaryFromTXTRecordData(NSData* data, bool typed, Ref<NSString>* outMessage);

bool XMLSyncIsTransactionIdentifier(NSString* identifier);
// The "t" entry split at ","; entries that are not transaction identifiers are dropped.
Ref<NSSet> XMLSyncTailIdentifiersFromTXTRecord(NSDictionary* txtRecord);
