/*
 * Checks, stores and translates the one preference URI that says where to sync. Typed text, an
 * account name, a Bonjour identifier and a settings link are each turned into a URL that ends in
 * setSyncURI_error, which validates it, drops the password, stores the text and clears what was
 * remembered of the last sync. Reading goes through syncURI, which gives null for a stored value
 * of no known kind, and the display text, account name and settings link are derived from its
 * result. These functions keep no state of their own: what they share lives in the preferences and
 * user defaults.
 */
#include "sync/Manager/XMLSyncManager.h"

#include "file-store/TQSDAVFileManager.h"
#include "file-store/TQSFileFileManager.h"
#include "file-store/TQSFileManager.h"
#include "foundation/OpenStepExtensions/NSString+TQURLEncoding.h"
#include "foundation/Preferences/TQPreference.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSUserDefaults.h"
#include "sync/XMLData/XMLDataErrors.h"

VORN_DEFINE_CLASS(XMLSyncManager, NSObject)

namespace {

NSString* const documentName = NS("Vornix.vornx");
NSString* const settingsLinkBase = NS("vornix:///setup-sync");
NSString* const debugDefault = NS("TQSFileManagerDebug");

TQPreference* uriPreference() { return TQPreference::preferenceForKey(XMLSyncRemoteDatabaseURIPreference); }

bool hasScheme(NSURL* uri, NSString* scheme) {
    return uri && uri->scheme() && uri->scheme()->isEqualToString(scheme);
}

// The path's components after the root, empty ones left out.
std::vector<Ref<NSString>> pathParts(NSURL* uri) {
    std::vector<Ref<NSString>> parts;
    if (!uri || !uri->path())
        return parts;
    Ref<NSArray> pieces = uri->path()->componentsSeparatedByString(NS("/"));
    // Splitting "/client/abc/" gives "", "client", "abc" and "". Dropping the empty pieces keeps
    // leading, doubled and trailing slashes out of the count that syncTypeForURI relies on.
    for (NSObject* piece : *pieces)
        if (cast<NSString>(piece)->length())
            parts.emplace_back(cast<NSString>(piece));
    return parts;
}

bool hasHost(NSURL* url) {
    NSString* host = url->host();
    return host && host->length() && !host->isEqualToString(NS("localhost"));
}

// The URL's text with the password of its user information left out.
Ref<NSString> textWithoutPassword(NSURL* url) {
    std::u16string text(url->absoluteString()->characters());
    if (!url->password())
        return Ref<NSString>(url->absoluteString());
    size_t authority = text.find(u"://");
    if (authority == std::u16string::npos)
        return Ref<NSString>(url->absoluteString());
    authority += 3;
    // The search stays inside the authority, so a "@" or ":" in the path or query is never
    // mistaken for part of the user information.
    size_t end = text.find_first_of(u"/?#", authority);
    std::u16string_view hostPart = std::u16string_view(text).substr(authority, end == std::u16string::npos ? std::u16string::npos : end - authority);
    // The last "@" ends the user information and the first ":" before it ends the user name; a
    // port's colon comes after the "@" and is not looked at.
    size_t at = hostPart.rfind(u'@');
    if (at == std::u16string::npos)
        return Ref<NSString>(url->absoluteString());
    size_t colon = hostPart.substr(0, at).find(u':');
    if (colon == std::u16string::npos)
        return Ref<NSString>(url->absoluteString());
    text.erase(authority + colon, at - colon);
    return NSString::stringWithUTF16(text);
}

// These values describe the location synced before. With the date back at its default,
// _resetSyncEvent counts the maximum time from now instead of from a sync with another place.
void resetLastSync() {
    for (NSString* key : {XMLSyncLastSyncClientStatePreference, XMLSyncLastSyncDatePreference,
                          XMLSyncLastSyncErrorPreference})
        TQPreference::preferenceForKey(key)->restoreDefaultValue();
}

// Percent-escaped in UTF-8 with "?", ";", "=" and "&" escaped too.
Ref<NSString> escapedForLink(NSString* text) {
    // loadSettingsFromURL_error splits at ";" and "=" before it decodes, so either one left bare
    // in a value would cut the pair in the wrong place.
    return NSString_TQURLEncoding::encodeURLString_asQuery_leaveSlashes_leaveColons(text, false, true, true);
}

}  // namespace

bool XMLSyncURIValidate(NSURL* url, Ref<NSError>* outError) {
    if (!url)
        return true;
    bool wantsHost = false;
    // Bonjour locations skip the file manager lookup and keep wantsHost false, so one that names a
    // host is refused below.
    if (!hasScheme(url, XMLSyncBonjourScheme)) {
        Class* managerClass = TQSFileManager::fileManagerClassForURLScheme(url->scheme());
        if (!managerClass) {
            XMLDataFillError(outError, XMLSyncManagerConfigurationErrorCode, NS("Unable to change sync location."),
                             NSString::stringWithFormat(
                                 XMLDataLocalizedString(NS("\"%@\" is not a supported sync URL scheme. Please check the "
                                                           "format of your URL to ensure it is correct.")),
                                 url->scheme() ? url->scheme() : NS("")));
            return false;
        }
        // Any class other than the DAV one follows the host rule of TQSFileFileManager; a new kind
        // of file manager with another rule needs its own case here.
        wantsHost = managerClass == TQSDAVFileManager::classObject() ? TQSDAVFileManager::shouldHaveHostInURL()
                                                                     : TQSFileFileManager::shouldHaveHostInURL();
    }
    if (hasHost(url) == wantsHost)
        return true;
    NSString* format = wantsHost ? NS("Sync locations of type \"%@\" require a host. Please check the format of your "
                                      "URL to ensure it is correct.")
                                 : NS("Sync locations of type \"%@\" should not have a host. Please check the format "
                                      "of your URL to ensure it is correct.");
    XMLDataFillError(outError, XMLSyncManagerConfigurationErrorCode, NS("Unable to change sync location."),
                     NSString::stringWithFormat(XMLDataLocalizedString(format), url->scheme()));
    return false;
}

bool XMLSyncURLIsPlaceholder(NSURL* url) {
    if (!url)
        return false;
    if (NSString* host = url->host()) {
        for (NSString* example : {NS("example.com"), NS("example.net"), NS("example.org")}) {
            // The dot in the suffix makes "docs.example.com" match but not "myexample.com".
            if (host->isEqualToString(example) ||
                host->hasSuffix(NSString::stringWithFormat(NS(".%@"), example)))
                return true;
        }
    }
    // On the sync service the account name "username" marks an example too, whether it stands
    // before the "@" or as the first path component.
    Ref<NSString> user = XMLSyncManager::tarvelSyncUserForURL(url);
    return user && user->isEqualToString(NS("username"));
}

XMLSyncType XMLSyncManager::syncTypeForURI(NSURL* uri) {
    if (!uri)
        return XMLSyncTypeNone;
    // This test has to come before the one for http and https, or account URLs would be taken for
    // plain WebDAV. Two path components are an account and a document, as in "/ann/Vornix.vornx";
    // any other number on the same host falls through to the scheme tests.
    if (uri->host() && uri->host()->isEqualToString(XMLSyncServiceHost) && pathParts(uri).size() == 2)
        return XMLSyncTypeSyncService;
    if (hasScheme(uri, NS("http")) || hasScheme(uri, NS("https")))
        return XMLSyncTypeWebDAV;
    if (hasScheme(uri, NS("file")))
        return XMLSyncTypeLocalFolder;
    if (hasScheme(uri, XMLSyncBonjourScheme))
        return XMLSyncTypeBonjour;
    return XMLSyncTypeNone;
}

namespace {

Ref<NSURL> storedURI() {
    Ref<NSString> text = uriPreference()->stringValue();
    return text && text->length() ? NSURL::URLWithString(text) : nullptr;
}

}  // namespace

XMLSyncType XMLSyncManager::syncType() { return syncTypeForURI(storedURI()); }

Ref<NSURL> XMLSyncManager::syncURI() {
    Ref<NSURL> uri = storedURI();
    return syncTypeForURI(uri) == XMLSyncTypeNone ? nullptr : uri;
}

bool XMLSyncManager::setSyncURI_error(NSURL* uri, Ref<NSError>* outError) {
    Ref<NSURL> current = syncURI();
    Ref<NSString> text = uri ? textWithoutPassword(uri) : nullptr;
    // The comparison uses the text without its password, as stored, so entering the same location
    // with a new password counts as no change and keeps the last sync's state.
    if ((!uri && !current) || (current && text && current->absoluteString()->isEqualToString(text)))
        return true;
    if (!XMLSyncURIValidate(uri, outError))
        return false;
    // The kind is judged on the text about to be stored, parsed again, because that is what
    // syncURI will read. A null URI or a text of no known kind restores the default instead.
    Ref<NSURL> reread = text && text->length() ? NSURL::URLWithString(text) : nullptr;
    if (text && text->length() && syncTypeForURI(reread) != XMLSyncTypeNone)
        uriPreference()->setStringValue(text);
    else
        uriPreference()->restoreDefaultValue();
    resetLastSync();
    NSUserDefaults::standardUserDefaults()->synchronize();
    return true;
}

Ref<NSString> XMLSyncManager::syncURIDisplayString() {
    Ref<NSURL> uri = syncURI();
    if (!uri)
        return NS("");
    Ref<NSString> text(uri->absoluteString());
    Ref<NSString> suffix = NSString::stringWithFormat(NS("/%@"), documentName);
    if (text->hasSuffix(suffix))
        return text->substringToIndex(text->length() - documentName->length());
    return text;
}

bool XMLSyncManager::setSyncURIDisplayString_error(NSString* text, Ref<NSError>* outError) {
    if (!text || !text->length())
        return setSyncURI_error(nullptr, outError);
    Ref<NSURL> parsed = NSURL::URLWithString(text);
    if (!parsed || !parsed->scheme()) {
        XMLDataFillError(outError, XMLSyncManagerConfigurationErrorCode, NS("Unable to change sync location."),
                         NSString::stringWithFormat(XMLDataLocalizedString(NS("\"%@\" is not a valid URL.")), text));
        return false;
    }
    // Checking before the name is appended reports a bad scheme or host early; setSyncURI_error
    // checks the completed URL again.
    if (!XMLSyncURIValidate(parsed, outError))
        return false;
    Ref<NSString> location(text);
    if (location->hasSuffix(NS(".vornx/")))
        location = location->substringToIndex(location->length() - 1);
    if (!location->hasSuffix(NS(".vornx")))
        location = NSString::stringWithFormat(location->hasSuffix(NS("/")) ? NS("%@%@") : NS("%@/%@"), location,
                                              documentName);
    Ref<NSURL> final = NSURL::URLWithString(location);
    if (!final) {
        XMLDataFillError(outError, XMLSyncManagerConfigurationErrorCode, NS("Unable to change sync location."),
                         NSString::stringWithFormat(XMLDataLocalizedString(NS("\"%@\" is not a valid URL.")), text));
        return false;
    }
    return setSyncURI_error(final, outError);
}

Ref<NSString> XMLSyncManager::tarvelSyncUserForURL(NSURL* url) {
    if (!url || !url->host() || !url->host()->isEqualToString(XMLSyncServiceHost))
        return nullptr;
    // A name before the "@" wins over the path; without one, the first path component is the
    // account. Either is decoded, so "ann%40home" gives "ann@home".
    if (url->user() && url->user()->length())
        return NSString_TQURLEncoding::decodeURLString(url->user());
    std::vector<Ref<NSString>> parts = pathParts(url);
    return parts.empty() ? nullptr : NSString_TQURLEncoding::decodeURLString(parts[0]);
}

Ref<NSString> XMLSyncManager::tarvelSyncUser() { return tarvelSyncUserForURL(syncURI()); }

bool XMLSyncManager::setSyncTarvelSyncUser_error(NSString* user, Ref<NSError>* outError) {
    if (!user || !user->length())
        return setSyncURI_error(nullptr, outError);
    Ref<NSString> escaped = NSString_TQURLEncoding::encodeURLString_asQuery_leaveSlashes_leaveColons(
        user->lowercaseString(), false, false, false);
    // A bare "@" in the name would end the user information too early. "Ann@Home" is lowercased
    // and escaped to "ann%40home", which then serves as both user and folder; the display string
    // setter adds the document, giving the two components that syncTypeForURI expects.
    escaped = escaped->stringByReplacingOccurrencesOfString_withString(NS("@"), NS("%40"));
    return setSyncURIDisplayString_error(
        NSString::stringWithFormat(NS("https://%@@%@/%@"), escaped, XMLSyncServiceHost, escaped), outError);
}

Ref<NSURL> XMLSyncManager::syncURIWithBonjourIdentifier_isServer(NSString* identifier, bool isServer) {
    if (!identifier || !identifier->length())
        return nullptr;
    // Three slashes leave the host empty, as XMLSyncURIValidate demands of Bonjour locations:
    // identifier "abc" for a client gives the path "/client/abc".
    return NSURL::URLWithString(NSString::stringWithFormat(NS("%@:///%@/%@"), XMLSyncBonjourScheme,
                                                           isServer ? NS("server") : NS("client"), identifier));
}

bool XMLSyncManager::setSyncBonjourIdentifier_isServer_error(NSString* identifier, bool isServer,
                                                             Ref<NSError>* outError) {
    // An empty identifier becomes a null URI, which clears the stored location rather than
    // failing.
    return setSyncURI_error(syncURIWithBonjourIdentifier_isServer(identifier, isServer), outError);
}

bool XMLSyncManager::isBonjourSyncServerURI(NSURL* uri) {
    return syncTypeForURI(uri) == XMLSyncTypeBonjour && uri->path() && uri->path()->hasPrefix(NS("/server/"));
}

bool XMLSyncManager::isBonjourSyncServer() { return isBonjourSyncServerURI(syncURI()); }

Ref<NSString> XMLSyncManager::bonjourSyncServerIdentifier() {
    Ref<NSURL> uri = syncURI();
    if (syncTypeForURI(uri) != XMLSyncTypeBonjour)
        return nullptr;
    std::vector<Ref<NSString>> parts = pathParts(uri);
    return parts.empty() ? nullptr : parts.back();
}

Ref<NSURL> XMLSyncManager::createSettingsURL() {
    Ref<NSMutableArray> pairs = NSMutableArray::array();
    if (uriPreference()->hasNonDefaultValue()) {
        Ref<NSURL> uri = syncURI();
        // The link is meant for another device, which has to connect to this server and not act as
        // it, so "/server/abc" is sent as "/client/abc".
        if (isBonjourSyncServerURI(uri))
            uri = syncURIWithBonjourIdentifier_isServer(bonjourSyncServerIdentifier(), false);
        if (uri)
            pairs->addObject(NSString::stringWithFormat(NS("url=%@"), escapedForLink(uri->absoluteString())));
    }
    // Level 0 adds no pair; loading a link without one sets the level to 0, so the result is the
    // same.
    if (unsigned level = TQSFileManager::debugLevel())
        pairs->addObject(NSString::stringWithFormat(NS("debug=%u"), level));
    Ref<NSMutableString> link = NSMutableString::stringWithString(settingsLinkBase);
    for (NSUInteger index = 0; index < pairs->count(); ++index)
        link->appendFormat(NS("%@%@"), index ? NS(";") : NS("?"), pairs->objectAtIndex(index));
    return NSURL::URLWithString(link);
}

bool XMLSyncManager::loadSettingsFromURL_error(NSURL* url, Ref<NSError>* outError) {
    Ref<NSString> urlValue;
    NSInteger debugLevel = 0;
    bool hasDebug = false;
    NSString* query = url ? url->query() : nullptr;
    Ref<NSArray> pairs = query ? query->componentsSeparatedByString(NS(";")) : NSArray::array();
    // Going backwards lets the first of several equal keys win, since it is assigned last:
    // "debug=1;debug=3" ends with 1. The index is unsigned, so it is tested before it is
    // decremented.
    for (NSUInteger index = pairs->count(); index-- > 0;) {
        Ref<NSArray> parts = cast<NSString>(pairs->objectAtIndex(index))->componentsSeparatedByString(NS("="));
        // A value with a bare "=" splits into three parts and is skipped with a log line, while
        // the other pairs still apply.
        if (parts->count() != 2) {
            NSLog(NS("Bad key value pair in URL <%@>."), url);
            continue;
        }
        Ref<NSString> key = NSString_TQURLEncoding::decodeURLString(cast<NSString>(parts->objectAtIndex(0)));
        Ref<NSString> value = NSString_TQURLEncoding::decodeURLString(cast<NSString>(parts->objectAtIndex(1)));
        if (key->isEqualToString(NS("url"))) {
            urlValue = value;
        } else if (key->isEqualToString(NS("debug"))) {
            // Negative levels become 0, and so does text that isn't a number, because integerValue
            // gives 0 for it.
            debugLevel = std::max<NSInteger>(0, value->integerValue());
            hasDebug = true;
        } else {
            NSLog(NS("Unrecognized key '%@' in URL <%@>."), key, url);
        }
    }
    // Without a "url" pair the location stays as it was. A value that does not parse is only
    // logged, but a location that setSyncURI_error refuses ends the load before the debug level is
    // written.
    if (urlValue) {
        Ref<NSURL> uri = NSURL::URLWithString(urlValue);
        if (!uri)
            NSLog(NS("Unable to create uri from <%@>."), urlValue);
        else if (!setSyncURI_error(uri, outError))
            return false;
    }
    NSUserDefaults::standardUserDefaults()->setObject_forKey(NSNumber::numberWithInteger(hasDebug ? debugLevel : 0),
                                                             debugDefault);
    NSUserDefaults::standardUserDefaults()->synchronize();
    return true;
}
