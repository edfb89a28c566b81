/*
 * Keeps one certificate fingerprint per server identifier in a preference dictionary and hands it
 * to the file manager whenever the server is resolved to a host. While there is no pin, the hosts
 * tried are remembered in memory only, so that a later resolve can collect the fingerprint the
 * file manager recorded for one of them and store it as the pin.
 */
#include "sync/Bonjour/XMLSyncServerCertificatePins.h"

#include <map>
#include <mutex>
#include <set>

#include "file-store/TQSDAVFileManager.h"
#include "foundation/Preferences/TQPreference.h"
#include "platform/Foundation/NSUserDefaults.h"

namespace {

struct ResolvedHosts {
    std::mutex lock;
    // Server identifier -> the hosts it was resolved to while unpinned.
    std::map<std::string, std::set<std::string>> hosts;
};

ResolvedHosts& resolvedHosts() {
    // Allocated once and never deleted, so the table outlives static destruction at exit.
    static ResolvedHosts* hosts = new ResolvedHosts();
    return *hosts;
}

TQPreference* pinsPreference() { return TQPreference::preferenceForKey(XMLSyncServiceCertificatePinsPreference); }

}  // namespace

Ref<NSString> XMLSyncPinnedServerCertificate(NSString* serverIdentifier) {
    if (!serverIdentifier)
        return nullptr;
    Ref<NSDictionary> pins = pinsPreference()->dictionaryValue();
    NSString* pin = pins ? cast<NSString>(pins->objectForKey(serverIdentifier)) : nullptr;
    return pin && pin->length() ? Ref<NSString>(pin) : nullptr;
}

void XMLSyncPinServerCertificate(NSString* serverIdentifier, NSString* fingerprint) {
    if (!serverIdentifier || !fingerprint || !fingerprint->length())
        return;
    Ref<NSDictionary> pins = pinsPreference()->dictionaryValue();
    Ref<NSMutableDictionary> updated =
        pins ? NSMutableDictionary::dictionaryWithDictionary(pins) : NSMutableDictionary::dictionary();
    updated->setObject_forKey(fingerprint, serverIdentifier);
    pinsPreference()->setDictionaryValue(updated);
    NSUserDefaults::standardUserDefaults()->synchronize();
}

void XMLSyncTrustServerAtHost(NSString* serverIdentifier, NSString* host) {
    if (!serverIdentifier || !host)
        return;
    Ref<NSString> pin = XMLSyncPinnedServerCertificate(serverIdentifier);
    ResolvedHosts& resolved = resolvedHosts();
    std::lock_guard guard(resolved.lock);
    std::set<std::string>& hosts = resolved.hosts[serverIdentifier->UTF8String()];
    if (!pin) {
        // With desk.local resolved first and impostor.local second, the second call finds the
        // fingerprint seen at desk.local, pins it and trusts impostor.local with that one alone.
        for (const std::string& earlier : hosts) {
            pin = TQSDAVFileManager::trustedFingerprintForHost(NSString::stringWithUTF8String(earlier));
            if (pin) {
                XMLSyncPinServerCertificate(serverIdentifier, pin);
                break;
            }
        }
    }
    if (pin) {
        // From here on the pin is read from the preference, so the earlier hosts need not be
        // searched again.
        hosts.clear();
        TQSDAVFileManager::setTrustedHost_fingerprint(host, pin);
        return;
    }
    hosts.insert(host->UTF8String());
    TQSDAVFileManager::setTrustedHost(host);
}
