/*
 * Runs the WebDAV file manager against a live Apache server and checks what comes back: contents,
 * listings, error domains and codes, redirects, authentication, certificate trust and the bytes an
 * upload costs. A test builds a URL on the server, gets a manager for it through the common
 * factory and calls it synchronously, reading the outcome from the return value and the error. The
 * server is shared, so files stay behind between tests and each test uses names of its own. The
 * authentication delegate and the trusted hosts belong to the class, not to a manager, so a test
 * that sets either must undo it before it ends.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "file-store/TQSDAVFileManager.h"
#include "file-store/TQSErrors.h"
#include "file-store/TestSupport/ApacheServer.h"
#include "platform/Foundation/NSArray.h"
#include "platform/URLLoading/NSURLError.h"

using dav_test::ApacheServer;

namespace {

Ref<NSURL> serverURL(const std::string& path) {
    return NSURL::URLWithString(NSString::stringWithUTF8String(ApacheServer::shared().url(path)));
}

Ref<NSData> dataOf(const std::string& text) { return NSData::dataWithBytes_length(text.data(), text.size()); }

// Goes through the factory of the base class, so the choice of the WebDAV class for an http or
// https URL is exercised too. A failure is recorded with the error's text but does not end the
// calling test.
Ref<TQSDAVFileManager> managerFor(NSURL* url) {
    Ref<NSError> error;
    Ref<TQSFileManager> manager = TQSFileManager::fileManagerWithBaseURL_error(url, &error);
    EXPECT_TRUE(manager) << (error ? error->description()->UTF8String() : "");
    return cast<TQSDAVFileManager>(std::move(manager));
}

// Sorted, because a server may list a folder in any order. A null listing gives an empty vector,
// so a failed call shows up as a mismatch instead of a crash.
std::vector<std::string> namesOf(NSArray* records) {
    std::vector<std::string> names;
    for (NSUInteger index = 0; records && index < records->count(); ++index)
        names.push_back(cast<TQSFileInfo>(records->objectAtIndex(index))->name()->UTF8String());
    std::sort(names.begin(), names.end());
    return names;
}

// Answers every challenge with one credential and remembers what it was asked.
class CredentialDelegate : public TQSDAVFileManagerAuthenticationDelegate {
public:
    // Registers itself for the whole class, so every manager asks this object for as long as it is
    // in scope. Two of them must not overlap: the destructor of either clears the registration for
    // both.
    explicit CredentialDelegate(const char* password) : _password(password) {
        TQSDAVFileManager::setAuthenticationDelegate(this);
    }
    // The class does not hold its delegate, so the registration has to go before the object does.
    ~CredentialDelegate() { TQSDAVFileManager::setAuthenticationDelegate(nullptr); }

    Ref<NSURLCredential> DAVFileManager_findCredentialsForChallenge(TQSDAVFileManager*,
                                                                   NSURLAuthenticationChallenge* challenge) override {
        // Recorded before the decision below, so a challenge that gets no credential is remembered
        // as well.
        spaces.push_back(challenge->protectionSpace());
        // A second challenge means the password was refused. Offering the same one again could go
        // on without end; null lets the request finish with the server's 401.
        if (challenge->previousFailureCount() > 0)
            return nullptr;
        // Without persistence the credential serves this request alone, so a later request without
        // a delegate cannot succeed on a remembered password.
        return NSURLCredential::credentialWithUser_password_persistence(
            NSString::stringWithUTF8String(ApacheServer::user), NSString::stringWithUTF8String(_password),
            NSURLCredentialPersistenceNone);
    }
    void DAVFileManager_validateCertificateForChallenge(TQSDAVFileManager*,
                                                        NSURLAuthenticationChallenge* challenge) override {
        // Only records the challenge and trusts nothing, so the request that caused it fails.
        trustChallenges.push_back(challenge);
    }

    std::vector<Ref<NSURLProtectionSpace>> spaces;
    // Holds the challenges, so a test can still look at the server's trust after the request has
    // ended.
    std::vector<Ref<NSURLAuthenticationChallenge>> trustChallenges;

private:
    // Not copied: the text must outlive the delegate, as the literal and the server's constant
    // used here do.
    const char* _password;
};

}  // namespace

TEST(TQSDAVFileManager_Integration, WritesReadsListsMovesAndDeletes) {
    Ref<TQSDAVFileManager> manager = managerFor(serverURL("/plain/"));
    Ref<NSError> error;
    // The base folder itself is created first, since a PUT into a folder that does not exist is
    // refused by the server.
    Ref<NSURL> folder = manager->createDirectoryAtURL_attributes_error(serverURL("/plain/"), nullptr, &error);
    ASSERT_TRUE(folder) << error->description()->UTF8String();

    Ref<NSURL> file = serverURL("/plain/a.txt");
    Ref<NSURL> written = manager->writeData_toURL_atomically_error(dataOf("first"), file, true, &error);
    ASSERT_TRUE(written) << error->description()->UTF8String();
    EXPECT_TRUE(written->isEqual(file));
    Ref<NSData> read = manager->dataWithContentsOfURL_error(file, &error);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->view(), "first");

    ASSERT_TRUE(manager->writeData_toURL_atomically_error(dataOf("second"), serverURL("/plain/b.txt"), false, &error));
    Ref<NSArray> listing = manager->directoryContentsAtURL_havingExtension_options_error(
        serverURL("/plain/"), nullptr, TQSDirectoryEnumerationSkipsSubdirectoryDescendants, &error);
    // The temporary name of the atomic write is gone: only the two files are listed.
    EXPECT_EQ(namesOf(listing), (std::vector<std::string>{"a.txt", "b.txt"}));
    Ref<TQSFileInfo> info = manager->fileInfoAtURL_error(file, &error);
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->exists());
    // "first" has five bytes; the size comes from the server's answer, not from the data written
    // above.
    EXPECT_EQ(info->size(), 5);
    EXPECT_TRUE(info->lastModifiedDate());
    EXPECT_TRUE(info->eTag());

    // MOVE overwrites the destination.
    ASSERT_TRUE(manager->moveURL_toURL_error(serverURL("/plain/b.txt"), file, &error));
    EXPECT_EQ(manager->dataWithContentsOfURL_error(file, &error)->view(), "second");
    ASSERT_TRUE(manager->deleteURL_error(file, &error));
    // A missing item is not an error here: the call returns a record whose exists() is false,
    // unlike a read of the same URL, which fails.
    Ref<TQSFileInfo> gone = manager->fileInfoAtURL_error(file, &error);
    ASSERT_TRUE(gone);
    EXPECT_FALSE(gone->exists());
}

TEST(TQSDAVFileManager_Integration, ReportsMissingItemsWithTheirCodes) {
    Ref<TQSDAVFileManager> manager = managerFor(serverURL("/"));
    Ref<NSError> error;
    EXPECT_FALSE(manager->dataWithContentsOfURL_error(serverURL("/nothing-here.txt"), &error));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->domain()->isEqualToString(TQSDAVHTTPErrorDomain));
    EXPECT_EQ(error->code(), 404);
    // Besides the status code, the error carries what the server sent as its answer, both as data
    // and as text.
    EXPECT_TRUE(error->userInfo()->objectForKey(NS("errorData")));
    EXPECT_TRUE(error->userInfo()->objectForKey(NS("errorString")));

    // Cleared before each further call, so that the checks below cannot pass on the error of the
    // previous one.
    error = nullptr;
    EXPECT_FALSE(manager->directoryContentsAtURL_havingExtension_options_error(
        serverURL("/no-folder/"), nullptr, TQSDirectoryEnumerationSkipsSubdirectoryDescendants, &error));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->domain()->isEqualToString(TQSErrorDomain));
    // Listing a missing folder gives the file store's own code, whereas the read above kept the
    // plain HTTP 404.
    EXPECT_EQ(error->code(), TQSNoSuchFolderError);

    ASSERT_TRUE(manager->writeData_toURL_atomically_error(dataOf("x"), serverURL("/lone.txt"), false, &error));
    error = nullptr;
    EXPECT_FALSE(manager->directoryContentsAtURL_havingExtension_options_error(
        serverURL("/lone.txt"), nullptr, TQSDirectoryEnumerationSkipsSubdirectoryDescendants, &error));
    ASSERT_TRUE(error);
    // The URL exists but is a file, so the listing fails with ENOTDIR instead of returning that
    // one file.
    EXPECT_EQ(error->code(), ENOTDIR);
}

TEST(TQSDAVFileManager_Integration, WalksFolderByFolderWhenTheWholeTreeIsRefused) {
    // The tree is made directly on disk, three levels deep with one file on each, so that the
    // listing is the only WebDAV work under test.
    std::filesystem::path tree = ApacheServer::shared().root() / "tree";
    std::filesystem::create_directories(tree / "sub" / "deeper");
    std::ofstream(tree / "top.zip") << "1";
    std::ofstream(tree / "sub" / "middle.zip") << "2";
    std::ofstream(tree / "sub" / "deeper" / "bottom.zip") << "3";
    // The files were created by the test's own user; the server's user has to own them to work
    // with them.
    dav_test::run("chown -R www-data:www-data " + tree.string());

    Ref<TQSDAVFileManager> manager = managerFor(serverURL("/tree/"));
    Ref<NSError> error;
    // Options of 0 ask for the whole tree in one request, which this server refuses with 403.
    // Without the fallback option that refusal reaches the caller.
    EXPECT_FALSE(manager->directoryContentsAtURL_havingExtension_options_error(serverURL("/tree/"), nullptr, 0, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 403);

    error = nullptr;
    Ref<NSArray> files = manager->directoryContentsAtURL_havingExtension_options_error(
        serverURL("/tree/"), nullptr, TQSDirectoryEnumerationFallsBackToFolderWalk, &error);
    ASSERT_TRUE(files) << error->description()->UTF8String();
    EXPECT_EQ(namesOf(files), (std::vector<std::string>{"bottom.zip", "middle.zip", "top.zip"}));
    // namesOf sorts, so the order is checked separately: the walk reports the file of the top
    // folder before those found deeper down.
    EXPECT_EQ(cast<TQSFileInfo>(files->objectAtIndex(0))->name()->UTF8String(), "top.zip");
}

TEST(TQSDAVFileManager_Integration, FollowsAPermanentRedirectOfAFolder) {
    std::filesystem::create_directories(ApacheServer::shared().root() / "target");
    std::ofstream(ApacheServer::shared().root() / "target" / "t.zip") << "t";
    dav_test::run("chown -R www-data:www-data " + (ApacheServer::shared().root() / "target").string());
    // The manager is made for the old address; only the server knows that the folder now lies at
    // /target/.
    Ref<TQSDAVFileManager> manager = managerFor(serverURL("/moved/target/"));
    Ref<NSError> error;
    auto redirects = NSMutableArray::array();
    Ref<NSArray> listing = manager->directoryContentsAtURL_collectingRedirects_options_error(
        serverURL("/moved/target/"), redirects, TQSDirectoryEnumerationSkipsSubdirectoryDescendants, &error);
    ASSERT_TRUE(listing) << error->description()->UTF8String();
    EXPECT_EQ(namesOf(listing), std::vector<std::string>{"t.zip"});
    // At least one, since the same redirect may be met by more than one request; the first record
    // is the one examined.
    ASSERT_GE(redirects->count(), 1u);
    auto* record = cast<NSDictionary>(redirects->objectAtIndex(0));
    EXPECT_TRUE(cast<NSString>(record->objectForKey(NS("type")))->isEqualToString(NS("301")));
    EXPECT_TRUE(cast<NSURL>(record->objectForKey(NS("to")))->isEqual(serverURL("/target/")));
}

TEST(TQSDAVFileManager_Integration, AnswersBasicAndDigestChallengesOnlyWithTheRightPassword) {
    // Both schemes go through the same steps, and the trace names the area in which a check
    // failed.
    for (const char* area : {"/basic/", "/digest/"}) {
        SCOPED_TRACE(area);
        Ref<TQSDAVFileManager> manager = managerFor(serverURL(area));
        Ref<NSURL> file = serverURL(std::string(area) + "secret.txt");
        Ref<NSError> error;
        {
            // The inner scopes end each delegate's registration before the next one is made.
            CredentialDelegate delegate(ApacheServer::password);
            ASSERT_TRUE(manager->writeData_toURL_atomically_error(dataOf("hidden"), file, true, &error))
                << error->description()->UTF8String();
            Ref<NSData> read = manager->dataWithContentsOfURL_error(file, &error);
            ASSERT_TRUE(read);
            EXPECT_EQ(read->view(), "hidden");
            ASSERT_FALSE(delegate.spaces.empty());
            // The protection space must name the server's actual port, because credentials are
            // looked up by it.
            EXPECT_EQ(delegate.spaces.front()->port(), ApacheServer::shared().port());
        }
        {
            CredentialDelegate delegate("wrong");
            // Two challenges take place: the first is answered with the wrong password, the second
            // gets null, and the request then ends with 401.
            EXPECT_FALSE(manager->dataWithContentsOfURL_error(file, &error));
            ASSERT_TRUE(error);
            EXPECT_EQ(error->code(), 401);
            EXPECT_TRUE(error->userInfo()->objectForKey(NSUnderlyingErrorKey));
        }
        error = nullptr;
        // No delegate is registered any more, so this also shows that the password accepted
        // earlier was not kept.
        EXPECT_FALSE(manager->dataWithContentsOfURL_error(file, &error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), 401);
    }
}

TEST(TQSDAVFileManager_Integration, AcceptsASelfSignedCertificateOnlyOnceItsHostIsTrusted) {
    Ref<NSURL> root = NSURL::URLWithString(NSString::stringWithUTF8String(ApacheServer::shared().tlsURL("/")));
    Ref<TQSDAVFileManager> manager = managerFor(root);
    CredentialDelegate delegate(ApacheServer::password);
    Ref<NSError> error;
    // The delegate is told of the certificate but does not trust the host, so the request is
    // cancelled before any HTTP answer; hence the URL error domain and not the HTTP one.
    EXPECT_FALSE(manager->fileInfoAtURL_error(root, &error));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->domain()->isEqualToString(NSURLErrorDomain));
    EXPECT_EQ(error->code(), NSURLErrorCancelled);
    ASSERT_EQ(delegate.trustChallenges.size(), 1u);
    SecTrust* trust = delegate.trustChallenges[0]->protectionSpace()->serverTrust();
    ASSERT_TRUE(trust);
    EXPECT_GE(trust->certificates()->count(), 1u);

    // Pins the certificate that the failed attempt above presented, so the same request now goes
    // through.
    TQSDAVFileManager::setTrustedHost(NS("127.0.0.1"));
    error = nullptr;
    Ref<TQSFileInfo> info = manager->fileInfoAtURL_error(root, &error);
    // Removed before the result is asserted: a failing ASSERT leaves the test at once, and the
    // host would stay trusted for the tests that follow.
    TQSDAVFileManager::removeTrustedHost(NS("127.0.0.1"));
    ASSERT_TRUE(info) << error->description()->UTF8String();
    EXPECT_TRUE(info->isDirectory());
}

namespace {

// The bytes Apache received (headers and body) for each request of the method on a path that
// begins with the given one (an atomic write goes to a name of its own first), in order.
std::vector<long> bytesReceivedFor(const std::string& method, const std::string& path) {
    // Apache writes a request's line once it has answered it, a moment after the client hears.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::ifstream log(ApacheServer::shared().accessLog());
    std::vector<long> received;
    // A log line holds user, status, method, path and byte count, separated by blanks. The loop
    // reads the first four and stops at the end of the file; the count is read in the body.
    for (std::string user, status, logged, loggedPath; log >> user >> status >> logged >> loggedPath;) {
        long bytes = 0;
        log >> bytes;
        if (logged == method && loggedPath.starts_with(path))
            received.push_back(bytes);
    }
    return received;
}

}  // namespace

TEST(TQSDAVFileManager_Integration, AnUploadsBodyWaitsUntilTheServerHasAcceptedTheRequest) {
    Ref<TQSDAVFileManager> manager = managerFor(serverURL("/basic/"));
    // 262144 bytes, far more than request headers take, so the received count tells clearly
    // whether the body was sent.
    const std::string body(256 * 1024, 'x');
    Ref<NSError> error;
    EXPECT_FALSE(manager->writeData_toURL_atomically_error(dataOf(body), serverURL("/basic/large.bin"), true, &error))
        << "no credential: refused";
    {
        CredentialDelegate delegate(ApacheServer::password);
        ASSERT_TRUE(manager->writeData_toURL_atomically_error(dataOf(body), serverURL("/basic/large.bin"), true, &error))
            << error;
    }
    // The write without a delegate makes one PUT, refused. The write with one makes two: the first
    // is challenged and the second, carrying the credential, is accepted.
    const std::vector<long> received = bytesReceivedFor("PUT", "/basic/large.bin");
    ASSERT_EQ(received.size(), 3u) << "refused, challenged, accepted";
    // 16384 bytes leave ample room for headers but hold only a sixteenth of the body.
    for (size_t refused : {0, 1})
        EXPECT_LT(received[refused], 16 * 1024) << "a refused request never carried the body";
    // Greater than the body alone, because the count includes the headers.
    EXPECT_GT(received[2], long(body.size()));
}

TEST(TQSDAVFileManager_Integration, AServerThatCannotBeReachedIsToldInPlainWords) {
    // Nothing is expected to listen on this port, so the connection is refused at once and the
    // test need not wait for a time-out.
    const int closed = dav_test::freeLoopbackPort();
    Ref<TQSDAVFileManager> manager = managerFor(
        NSURL::URLWithString(NSString::stringWithUTF8String("http://127.0.0.1:" + std::to_string(closed) + "/dav/")));
    Ref<NSError> error;
    EXPECT_FALSE(manager->dataWithContentsOfURL_error(
        NSURL::URLWithString(NSString::stringWithUTF8String("http://127.0.0.1:" + std::to_string(closed) + "/dav/a"))
            .get(),
        &error));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->domain()->isEqualToString(NSURLErrorDomain));
    EXPECT_EQ(error->code(), NSURLErrorCannotConnectToHost);
    EXPECT_EQ(error->localizedDescription()->UTF8String(), "Could not connect to the server.");
}
