/*
 * Checks the scope against real folders, symbolic links and a cloud container switched through the
 * environment. The first test feeds pairs of paths to the static membership test and then puts a
 * local scope through the same question. The second follows a cloud scope from a working container
 * to a missing one, and the third covers the shared scope, which outlives the test. What a test
 * changes in the shared preference it has to put back.
 */
#include "file-store/DocumentStore/TQSDocumentStoreScope.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "file-store/DocumentStore/TestSupport/DocumentStoreFixture.h"
#include "foundation/Preferences/TQPreference.h"
#include "platform/Foundation/TestSupport/ScopedEnvironment.h"

using namespace document_store_test;

namespace {

Ref<NSURL> fileURL(const std::string& path) { return NSURL::fileURLWithPath(NSString::stringWithUTF8String(path).get()); }

}  // namespace

TEST(TQSDocumentStoreScope, FilesAreInsideAContainerWhicheverSpellingTheirPathsUse) {
    vorn_test::TemporaryFolder folder("document-store-scope");
    writeFile(folder.path("Docs/a.vdoc"));
    writeFile(folder.path("Docs2/b.vdoc"));
    // Alias gives each file in Docs a second path, which only resolving links can bring back to
    // the first.
    std::filesystem::create_symlink(folder.path("Docs"), folder.path("Alias"));
    // Each row names a file, a container and the expected answer. Docs2 guards against matching a
    // bare name prefix, and the Docs row shows that a folder does not contain itself. The mobile
    // rows are compared as text after the prefix is cut, so those files need not exist.
    struct Case {
        std::string file;
        std::string container;
        bool inside;
    } cases[] = {
        {folder.path("Docs/a.vdoc"), folder.path("Docs"), true},
        {folder.path("Alias/a.vdoc"), folder.path("Docs"), true},
        {folder.path("Docs/a.vdoc"), folder.path("Alias") + "/", true},
        {folder.path("Docs/../Docs/a.vdoc"), folder.path("Docs"), true},
        {folder.path("Docs2/b.vdoc"), folder.path("Docs"), false},
        {folder.path("Docs"), folder.path("Docs"), false},
        {"/private/var/mobile/Container/Documents/x.vdoc", "/var/mobile/Container/Documents", true},
        {"/var/mobile/Container/Documents/x.vdoc", "/private/var/mobile/Container/Documents/", true},
        {"/var/mobile/Other/x.vdoc", "/var/mobile/Container", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TQSDocumentStoreScope::isFile_inContainer(fileURL(c.file).get(), fileURL(c.container).get()), c.inside)
            << c.file << " in " << c.container;
    // A null container is answered with false instead of being compared.
    EXPECT_FALSE(TQSDocumentStoreScope::isFile_inContainer(fileURL(folder.path("Docs/a.vdoc")).get(), nullptr));

    auto local = TQSDocumentStoreScope::initLocalScopeWithURL(fileURL(folder.path("Docs")).get());
    EXPECT_FALSE(local->isUbiquitous());
    EXPECT_FALSE(local->containerURL());
    EXPECT_TRUE(local->isFileInContainer(fileURL(folder.path("Alias/a.vdoc")).get()));
    // Copying hands back the same object, so pointer equality is what is checked.
    EXPECT_EQ(local->copy().get(), local.get());
    EXPECT_NE(local->shortDescription()->UTF8String().find(" url=\"file://"), std::string::npos);
    EXPECT_EQ(local->shortDescription()->UTF8String().find("container"), std::string::npos);
}

TEST(TQSDocumentStoreScope, CloudScopeMakesItsDocumentsFolderAndFailsAsCancelledWithoutContainer) {
    vorn_test::ScopedEnvironment environment;
    environment.set("VORNIX_CLOUD", nullptr);
    auto scope = TQSDocumentStoreScope::initUbiquitousScopeWithContainerID(NS("com.example.Documents"));
    EXPECT_TRUE(scope->isUbiquitous());
    EXPECT_NE(scope->shortDescription()->UTF8String().find(" container=\"com.example.Documents\">"), std::string::npos);
    Ref<NSURL> container = scope->containerURL();
    ASSERT_TRUE(container);
    // An earlier run may have left the folder behind; removing it forces documentsURL to create
    // it.
    std::filesystem::remove_all(std::string(container->path()->UTF8String()) + "/Documents");
    Ref<NSError> error;
    Ref<NSURL> documents = scope->documentsURL(&error);
    ASSERT_TRUE(documents) << error->description()->UTF8String();
    EXPECT_TRUE(std::filesystem::is_directory(documents->path()->UTF8String()));
    EXPECT_TRUE(std::filesystem::equivalent(documents->path()->UTF8String(),
                                            std::filesystem::path(container->path()->UTF8String()) / "Documents"));
    writeFile(std::string(documents->path()->UTF8String()) + "/a.vdoc");
    EXPECT_TRUE(scope->isFileInContainer(fileURL(std::string(documents->path()->UTF8String()) + "/a.vdoc").get()));

    // From here the same scope object finds no container, which shows that it keeps no container
    // URL from the earlier calls.
    environment.set("VORNIX_CLOUD", "off");
    EXPECT_FALSE(scope->containerURL());
    EXPECT_FALSE(scope->documentsURL(&error));
    EXPECT_EQ(error->code(), NSUserCancelledError);
    EXPECT_TRUE(error->domain()->isEqualToString(NSCocoaErrorDomain));
    // The file written above is still on disk, yet the answer turns false because documentsURL now
    // gives no folder to compare with.
    EXPECT_FALSE(scope->isFileInContainer(fileURL(std::string(documents->path()->UTF8String()) + "/a.vdoc").get()));
}

TEST(TQSDocumentStoreScope, SharedCloudScopeNeedsTheBundlesCloudIDAndFollowsThePreference) {
    useDocumentTypes();
    TQSDocumentStoreScope* shared = TQSDocumentStoreScope::defaultUbiquitousScope();
    ASSERT_TRUE(shared);
    EXPECT_EQ(TQSDocumentStoreScope::defaultUbiquitousScope(), shared);
    // The scope exists but has no identifier, as happens when the bundle gives no cloud ID, so it
    // has no documents folder either.
    EXPECT_FALSE(shared->isUbiquitous());
    EXPECT_FALSE(shared->documentsURL(nullptr));

    TQPreference* disable = TQPreference::preferenceForKey(NS("TQSDocumentStoreDisableUbiquity"));
    // The shared scope has already been made by now, so a null result proves that the preference
    // is read before the stored pointer.
    disable->setBoolValue(true);
    EXPECT_FALSE(TQSDocumentStoreScope::defaultUbiquitousScope());
    // The preference is looked up by key and outlives this test; left set, it would disable the
    // shared scope for later callers.
    disable->restoreDefaultValue();
}
