#pragma once
// Decides when to sync and owns the sync location, one URI in the preferences. Bonjour locations
// are "x-vornix-sync:///client/<server identifier>" (this device syncs with that server) or
// ".../server/<identifier>" (this device would be the server).
#include "platform/Foundation/NSURL.h"

inline NSString* const XMLSyncRemoteDatabaseURIPreference = NS("RemoteVornSynchronizationURL");
inline NSString* const XMLSyncBonjourScheme = NS("x-vornix-sync");

class XMLSyncManager : public NSObject {
    VORN_DECLARE_CLASS(XMLSyncManager)
public:
    // The stored URI, or null when the preference is empty or does not parse.
    static Ref<NSURL> storedURI();
    // Null for an empty identifier.
    static Ref<NSURL> syncURIWithBonjourIdentifier_isServer(NSString* identifier, bool isServer);
    static bool isBonjourSyncServerURI(NSURL* uri);
    // For a stored Bonjour URI, the server's identifier (its last path component); else null.
    static Ref<NSString> bonjourSyncServerIdentifier();
};
