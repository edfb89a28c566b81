// Certificates of Bonjour servers pinned to the server's identifier: the first is trusted on
// first use, and a host that later claims the identifier with another certificate is not
// trusted until the user accepts it.
#include "sync/Bonjour/XMLSyncServerCertificatePins.h"

#include <gtest/gtest.h>

#include "file-store/TQSDAVFileManager.h"
#include "foundation/Preferences/TQPreference.h"
#include "platform/Foundation/NSArray.h"

namespace {

Ref<SecTrust> presented(const char* host, const char* certificate) {
    Ref<NSData> der = NSData::dataWithBytes_length(certificate, NSUIntegerFromSize(strlen(certificate)));
    // 18: self-signed, the usual failure of a desktop server's certificate.
    return make<SecTrust>(NSString::stringWithUTF8String(host), NSArray::arrayWithObjects({der}), 18);
}

class XMLSyncServerCertificatePinsTest : public ::testing::Test {
protected:
    void TearDown() override {
        TQPreference::preferenceForKey(XMLSyncServiceCertificatePinsPreference)->restoreDefaultValue();
        for (NSString* host : {NS("desk.local"), NS("impostor.local")})
            TQSDAVFileManager::removeTrustedHost(host);
    }
};

}  // namespace

TEST_F(XMLSyncServerCertificatePinsTest, AnotherCertificateForThePinnedServerIsNeverAcceptedSilently) {
    NSString* server = NS("srv-A");
    XMLSyncTrustServerAtHost(server, NS("desk.local"));
    EXPECT_TRUE(TQSDAVFileManager::acceptsUntrustedCertificate(presented("desk.local", "certificate A")))
        << "the first certificate is trusted on first use";
    EXPECT_FALSE(TQSDAVFileManager::acceptsUntrustedCertificate(presented("desk.local", "certificate B")));

    // Another host announcing the same identifier gets the pinned certificate alone.
    XMLSyncTrustServerAtHost(server, NS("impostor.local"));
    Ref<NSString> pin = XMLSyncPinnedServerCertificate(server);
    ASSERT_TRUE(pin);
    EXPECT_TRUE(pin->isEqualToString(presented("desk.local", "certificate A")->certificateFingerprint()));
    EXPECT_FALSE(TQSDAVFileManager::acceptsUntrustedCertificate(presented("impostor.local", "certificate B")));
    EXPECT_TRUE(TQSDAVFileManager::acceptsUntrustedCertificate(presented("impostor.local", "certificate A")));

    // The user accepts the new certificate at the trust prompt: it replaces the pin.
    XMLSyncPinServerCertificate(server, presented("impostor.local", "certificate B")->certificateFingerprint());
    XMLSyncTrustServerAtHost(server, NS("impostor.local"));
    EXPECT_TRUE(TQSDAVFileManager::acceptsUntrustedCertificate(presented("impostor.local", "certificate B")));
    EXPECT_FALSE(TQSDAVFileManager::acceptsUntrustedCertificate(presented("impostor.local", "certificate A")));
    EXPECT_FALSE(XMLSyncPinnedServerCertificate(NS("srv-other")));
}
