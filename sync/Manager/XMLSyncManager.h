#pragma once
// Decides when to sync and owns the sync location: one URI in the preferences, whose scheme and
// host select its kind. Bonjour locations are "x-vornix-sync:///client/<server identifier>"
// (this device syncs with that server) or ".../server/<identifier>" (this device would be the
// server). A password written into a location is never stored: the location is kept without it
// and the server's first challenge asks for it, so that it lands in the keychain alone.
#include "platform/Foundation/NSError.h"
#include "platform/Foundation/NSURL.h"

inline NSString* const XMLSyncRemoteDatabaseURIPreference = NS("RemoteVornSynchronizationURL");
inline NSString* const XMLSyncLastSyncClientStatePreference = NS("LastSyncClientState");
inline NSString* const XMLSyncLastSyncDatePreference = NS("LastSyncDate");
inline NSString* const XMLSyncLastSyncErrorPreference = NS("LastSyncError");
inline NSString* const XMLSyncBonjourScheme = NS("x-vornix-sync");
// The host of our own sync service, for the accounts on it.
inline NSString* const XMLSyncServiceHost = NS("sync.vornix.invalid");

enum XMLSyncType : NSInteger {
    XMLSyncTypeNone = 0,
    XMLSyncTypeBonjour = 1,
    XMLSyncTypeLocalFolder = 2,
    XMLSyncTypeWebDAV = 3,
    XMLSyncTypeSyncService = 4,
};

// Whether the URL may be a sync location: a Bonjour URL without a host, or a URL of a scheme
// with a file manager that has a host exactly when the file manager wants one ("localhost"
// counts as none). Code 16 otherwise; a null URL passes.
[[nodiscard]] bool XMLSyncURIValidate(NSURL* url, Ref<NSError>* outError);
// Whether the URL is an example that no sync should start for.
bool XMLSyncURLIsPlaceholder(NSURL* url);

class XMLSyncManager : public NSObject {
    VORN_DECLARE_CLASS(XMLSyncManager)
public:
    static NSString* remoteDatabaseURIPreference() { return XMLSyncRemoteDatabaseURIPreference; }
    static XMLSyncType syncTypeForURI(NSURL* uri);
    static XMLSyncType syncType();
    // The stored URI, or null when empty, unparsable or of no known kind.
    static Ref<NSURL> syncURI();
    // Stores the URI (its password left out) after the location check, and forgets the last
    // sync's state, date and error; the same URI again changes nothing.
    [[nodiscard]] static bool setSyncURI_error(NSURL* uri, Ref<NSError>* outError);
    static Ref<NSString> syncURIDisplayString();
    [[nodiscard]] static bool setSyncURIDisplayString_error(NSString* text, Ref<NSError>* outError);
    static Ref<NSString> tarvelSyncUserForURL(NSURL* url);
    static Ref<NSString> tarvelSyncUser();
    [[nodiscard]] static bool setSyncTarvelSyncUser_error(NSString* user, Ref<NSError>* outError);

    // Null for an empty identifier.
    static Ref<NSURL> syncURIWithBonjourIdentifier_isServer(NSString* identifier, bool isServer);
    [[nodiscard]] static bool setSyncBonjourIdentifier_isServer_error(NSString* identifier, bool isServer,
                                                                     Ref<NSError>* outError);
    static bool isBonjourSyncServerURI(NSURL* uri);
    static bool isBonjourSyncServer();
    // For a stored Bonjour URI, the server's identifier (its last path component); else null.
    static Ref<NSString> bonjourSyncServerIdentifier();

    // "vornix:///setup-sync?url=...;debug=..." for the current location.
    static Ref<NSURL> createSettingsURL();
    // Applies a settings link: its "url" (the first one) goes through setSyncURI_error and its
    // "debug" level (the first one, 0 without one) to the user default "TQSFileManagerDebug".
    // The caller has the user confirm the link before it is applied.
    [[nodiscard]] static bool loadSettingsFromURL_error(NSURL* url, Ref<NSError>* outError);
};
