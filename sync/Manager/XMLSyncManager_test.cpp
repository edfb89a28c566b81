// The sync location: its kinds, the checks and resets of storing it, the typed display form, the
// placeholder test and the settings link.
#include "sync/Manager/XMLSyncManager.h"

#include <gtest/gtest.h>

#include "foundation/Preferences/TQPreference.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSUserDefaults.h"
#include "sync/XMLData/XMLDataErrors.h"

namespace {

Ref<NSURL> url(const char* text) { return NSURL::URLWithString(NSString::stringWithUTF8String(text)); }

std::string stored() {
    Ref<NSString> text = TQPreference::preferenceForKey(XMLSyncRemoteDatabaseURIPreference)->stringValue();
    return text ? text->UTF8String() : "";
}

class XMLSyncManagerLocation : public ::testing::Test {
protected:
    void TearDown() override {
        for (NSString* key : {XMLSyncRemoteDatabaseURIPreference, XMLSyncLastSyncClientStatePreference,
                              XMLSyncLastSyncDatePreference, XMLSyncLastSyncErrorPreference})
            TQPreference::preferenceForKey(key)->restoreDefaultValue();
        NSUserDefaults::standardUserDefaults()->removeObjectForKey(NS("TQSFileManagerDebug"));
    }

    static void recordLastSync() {
        TQPreference::preferenceForKey(XMLSyncLastSyncClientStatePreference)
            ->setDictionaryValue(NSDictionary::dictionaryWithObject_forKey(NS("c1"), NS("clientIdentifier")));
        TQPreference::preferenceForKey(XMLSyncLastSyncDatePreference)->setObjectValue(NSDate::date());
    }
    static bool hasLastSync() {
        return TQPreference::preferenceForKey(XMLSyncLastSyncClientStatePreference)->hasNonDefaultValue();
    }
};

}  // namespace

TEST_F(XMLSyncManagerLocation, KindsFollowHostPathAndScheme) {
    struct Case {
        const char* uri;
        XMLSyncType kind;
    };
    Case cases[] = {
        {"https://anna@sync.vornix.invalid/anna/Vornix.vornx", XMLSyncTypeSyncService},
        {"https://sync.vornix.invalid/anna/more/Vornix.vornx", XMLSyncTypeWebDAV},
        {"http://dav.example.org/Vornix.vornx", XMLSyncTypeWebDAV},
        {"file:///home/anna/Sync/Vornix.vornx", XMLSyncTypeLocalFolder},
        {"x-vornix-sync:///client/abc", XMLSyncTypeBonjour},
        {"ftp://files.example.org/x", XMLSyncTypeNone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XMLSyncManager::syncTypeForURI(url(c.uri)), c.kind) << c.uri;
}

TEST_F(XMLSyncManagerLocation, StoringChecksTheLocationAndResetsTheLastSyncOnlyWhenItChanges) {
    Ref<NSError> error;
    ASSERT_TRUE(XMLSyncManager::setSyncURI_error(url("https://dav.example.org/Vornix.vornx"), &error)) << error;
    recordLastSync();
    ASSERT_TRUE(XMLSyncManager::setSyncURI_error(url("https://dav.example.org/Vornix.vornx"), &error));
    EXPECT_TRUE(hasLastSync()) << "the same location keeps the last sync";
    ASSERT_TRUE(XMLSyncManager::setSyncURI_error(url("file:///srv/Vornix.vornx"), &error));
    EXPECT_FALSE(hasLastSync());
    EXPECT_FALSE(TQPreference::preferenceForKey(XMLSyncLastSyncDatePreference)->hasNonDefaultValue());

    struct Refused {
        const char* uri;
        const char* suggestion;
    };
    Refused refused[] = {
        {"file://server/srv/Vornix.vornx", "Sync locations of type \"file\" should not have a host."},
        {"https:///Vornix.vornx", "Sync locations of type \"https\" require a host."},
        {"https://localhost/Vornix.vornx", "Sync locations of type \"https\" require a host."},
        {"ftp://files.example.org/x", "\"ftp\" is not a supported sync URL scheme."},
    };
    for (const Refused& r : refused) {
        error = nullptr;
        EXPECT_FALSE(XMLSyncManager::setSyncURI_error(url(r.uri), &error)) << r.uri;
        ASSERT_TRUE(error) << r.uri;
        EXPECT_EQ(error->code(), 16) << r.uri;
        EXPECT_EQ(std::string(error->localizedRecoverySuggestion()->UTF8String()).rfind(r.suggestion, 0), 0u)
            << error->localizedRecoverySuggestion()->UTF8String();
    }
    EXPECT_EQ(stored(), "file:///srv/Vornix.vornx");
    EXPECT_TRUE(XMLSyncManager::setSyncURI_error(url("file://localhost/srv/Other.vornx"), &error))
        << "localhost counts as no host";
}

TEST_F(XMLSyncManagerLocation, APasswordInTheLocationIsNeverStored) {
    Ref<NSError> error;
    ASSERT_TRUE(XMLSyncManager::setSyncURI_error(url("https://anna:s3cret@dav.example.org:8443/team/Vornix.vornx"), &error));
    EXPECT_EQ(stored(), "https://anna@dav.example.org:8443/team/Vornix.vornx");
    ASSERT_TRUE(XMLSyncManager::setSyncURIDisplayString_error(NS("https://bob:pw@dav.example.org/b"), &error));
    EXPECT_EQ(stored(), "https://bob@dav.example.org/b/Vornix.vornx");
}

TEST_F(XMLSyncManagerLocation, TypedLocationsGetTheirDocumentName) {
    struct Case {
        const char* typed;
        const char* stored;
    };
    Case cases[] = {
        {"https://dav.example.org/folder", "https://dav.example.org/folder/Vornix.vornx"},
        {"https://dav.example.org/folder/", "https://dav.example.org/folder/Vornix.vornx"},
        {"https://dav.example.org/Mine.vornx/", "https://dav.example.org/Mine.vornx"},
    };
    Ref<NSError> error;
    for (const Case& c : cases) {
        ASSERT_TRUE(XMLSyncManager::setSyncURIDisplayString_error(NSString::stringWithUTF8String(c.typed), &error))
            << c.typed << " " << error;
        EXPECT_EQ(stored(), c.stored) << c.typed;
    }
    EXPECT_EQ(XMLSyncManager::syncURIDisplayString()->UTF8String(), "https://dav.example.org/Mine.vornx");
    EXPECT_FALSE(XMLSyncManager::setSyncURIDisplayString_error(NS("not a url"), &error));
    EXPECT_EQ(error->code(), 16);
    ASSERT_TRUE(XMLSyncManager::setSyncURIDisplayString_error(NS(""), &error));
    EXPECT_EQ(stored(), "");

    ASSERT_TRUE(XMLSyncManager::setSyncTarvelSyncUser_error(NS("Anna@Home"), &error)) << error;
    EXPECT_EQ(stored(), "https://anna%40home@sync.vornix.invalid/anna%40home/Vornix.vornx");
    EXPECT_EQ(XMLSyncManager::syncType(), XMLSyncTypeSyncService);
    EXPECT_EQ(XMLSyncManager::tarvelSyncUser()->UTF8String(), "anna@home");
}

TEST_F(XMLSyncManagerLocation, PlaceholdersAreTheReservedExampleDomains) {
    struct Case {
        const char* uri;
        bool placeholder;
    };
    Case cases[] = {
        {"https://example.com/x", true},          {"https://dav.example.org/x", true},
        {"https://myexample.net/x", false},       {"https://EXAMPLE.com/x", false},
        {"https://username@sync.vornix.invalid/username/Vornix.vornx", true},
        {"https://dav.tarvel.test/x", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XMLSyncURLIsPlaceholder(url(c.uri)), c.placeholder) << c.uri;
}

TEST_F(XMLSyncManagerLocation, SettingsLinksApplyTheFirstURLAndDebugLevel) {
    Ref<NSError> error;
    ASSERT_TRUE(XMLSyncManager::loadSettingsFromURL_error(
        url("vornix:///setup-sync?url=https%3A%2F%2Fdav.example.org%2FFirst.vornx;debug=2;url=file%3A%2F%2F%2Fsecond;"
            "junk;color=red;debug=-5"),
        &error))
        << error;
    EXPECT_EQ(stored(), "https://dav.example.org/First.vornx");
    EXPECT_EQ(NSUserDefaults::standardUserDefaults()->objectForKey(NS("TQSFileManagerDebug"))->description()->UTF8String(), "2");

    ASSERT_TRUE(XMLSyncManager::loadSettingsFromURL_error(url("vornix:///setup-sync?url=x-vornix-sync%3A%2F%2F%2Fclient%2Fsrv1"), &error));
    EXPECT_EQ(stored(), "x-vornix-sync:///client/srv1");
    EXPECT_EQ(NSUserDefaults::standardUserDefaults()->objectForKey(NS("TQSFileManagerDebug"))->description()->UTF8String(), "0")
        << "no debug entry turns the debug output off";

    EXPECT_FALSE(XMLSyncManager::loadSettingsFromURL_error(url("vornix:///setup-sync?url=file%3A%2F%2Fevil.host%2Fx"), &error))
        << "a link's location passes the same check as a typed one";
    EXPECT_EQ(error->code(), 16);
    EXPECT_EQ(stored(), "x-vornix-sync:///client/srv1");

    ASSERT_TRUE(XMLSyncManager::setSyncBonjourIdentifier_isServer_error(NS("srv9"), true, &error));
    EXPECT_TRUE(XMLSyncManager::isBonjourSyncServer());
    Ref<NSURL> link = XMLSyncManager::createSettingsURL();
    EXPECT_EQ(link->absoluteString()->UTF8String(), "vornix:///setup-sync?url=x-vornix-sync:///client/srv9")
        << "a server's link hands out its client location";
    ASSERT_TRUE(XMLSyncManager::loadSettingsFromURL_error(link, &error));
    EXPECT_EQ(stored(), "x-vornix-sync:///client/srv9");
    EXPECT_EQ(XMLSyncManager::bonjourSyncServerIdentifier()->UTF8String(), "srv9");
}
