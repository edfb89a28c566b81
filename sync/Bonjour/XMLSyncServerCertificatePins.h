#pragma once
// The certificates of Bonjour sync servers, pinned to the server's identifier rather than to the
// host name it resolves to, which anyone on the local network can announce. The first
// certificate a server presents is pinned (trust on first use); afterwards a host that claims
// the identifier is trusted with that certificate alone, so another certificate reaches the
// certificate-trust prompt and is never accepted silently. The prompt, when the user accepts a
// new certificate, pins it. Pins are kept in the preference "XMLSyncServiceCertificatePins"
// (identifier to SHA-256 fingerprint in lower-case hex).
#include "platform/Foundation/NSString.h"

inline constexpr NSString* XMLSyncServiceCertificatePinsPreference = NS("XMLSyncServiceCertificatePins");

// The pinned fingerprint of the server, or null.
Ref<NSString> XMLSyncPinnedServerCertificate(NSString* serverIdentifier);
// Pins the certificate to the server, replacing an earlier pin.
void XMLSyncPinServerCertificate(NSString* serverIdentifier, NSString* fingerprint);
// Lets the file manager trust the host for the server: with the pinned certificate when there is
// one, else with the first certificate it presents, which is then pinned (once seen) the next
// time the server is resolved, at whatever host.
void XMLSyncTrustServerAtHost(NSString* serverIdentifier, NSString* host);
