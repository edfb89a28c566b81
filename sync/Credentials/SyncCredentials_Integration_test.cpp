// Sync credentials on a real Secret Service: the desktop's tool reads what we stored under the
// space's "host/realm", and a locked collection is reported as the locked-keychain error.
#include <gtest/gtest.h>

#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/Security/TestSupport/PrivateSecretService.h"
#include "sync/Credentials/SyncCredentials.h"

TEST(SyncCredentials_Integration, StoredInTheSecretServiceAndReportedLockedWhenItLocks) {
    vorn_test::PrivateSecretService& service = vorn_test::PrivateSecretService::shared();
    ASSERT_TRUE(service.ready()) << service.failure();
    Ref<NSURLProtectionSpace> protectionSpace = make<NSURLProtectionSpace>(
        NS("dav.example.org"), 443, NS("https"), NS("Sync"), NSURLAuthenticationMethodHTTPBasic);
    Ref<NSError> error;
    ASSERT_TRUE(WriteCredentialsForProtectionSpace(NS("anna"), NS("s3cret"), protectionSpace, &error)) << error;
    EXPECT_EQ(vorn_test::commandOutput("secret-tool lookup service dav.example.org/Sync protocol https port 443"),
              "s3cret");
    EXPECT_TRUE(ReadCredentialsForProtectionSpace(protectionSpace, &error));

    vorn_test::ScopedCollectionLock lock;
    ASSERT_TRUE(lock.locked());
    error = nullptr;
    EXPECT_FALSE(ReadCredentialsForProtectionSpace(protectionSpace, &error));
    EXPECT_TRUE(IsKeychainLockedError(error)) << error;
}
