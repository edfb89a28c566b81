/*
 * Exercises the registry on small bundles written to temporary folders: how it gets past unusable
 * resources and registrations, how it lists a folder, and how it keeps additional bundles per
 * owner. A recorder class with a load-time target is the receiving end: the registry hands items
 * to the target, which appends them to a shared list that the first test clears and then compares.
 * Registry state outlives each test, so the checks on known bundles allow for earlier entries.
 */
#include "foundation/Preferences/TQBundleRegistry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "foundation/Preferences/TQBundleRegistryTarget.h"
#include "platform/Foundation/Foundation.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"

namespace {

// A class that accepts registrations and records them; the item "raises" raises.
class RegistrationRecorder : public NSObject {
    VORN_DECLARE_CLASS(RegistrationRecorder)
public:
    static std::vector<std::string>& items() {
        static std::vector<std::string> recorded;
        return recorded;
    }
};
VORN_DEFINE_CLASS(RegistrationRecorder, NSObject)

class RecorderTarget : public TQBundleRegistryTarget {
    void registerItemName_bundle_description(NSString* itemName, NSBundle* bundle, NSObject* description) override {
        // Raising comes before recording, so a refused item leaves no trace in the list.
        if (itemName->isEqual(NS("raises")))
            NSException::raise(NSInvalidArgumentException, NS("refused on purpose"));
        RegistrationRecorder::items().push_back(itemName->UTF8String() + "=" + description->description()->UTF8String() +
                                                (bundle ? "" : " (no bundle)"));
    }
};
TQ_BUNDLE_REGISTRY_TARGET(RegistrationRecorder, RecorderTarget)

const char* const Header = R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0">)";

// The temporary stream closes at the end of the statement, so the contents are written out before
// the registry reads them. The folder must already exist.
void write(const std::string& path, const std::string& contents) { std::ofstream(path) << contents; }

std::string bundleText(NSObject* value) { return value ? value->description()->UTF8String() : "-"; }

bool contains(const std::string& log, const std::string& line) { return log.find(line) != std::string::npos; }

}  // namespace

TEST(TQBundleRegistry, LogsAndSkipsWhatCannotBeRegistered) {
    vorn_test::TemporaryFolder folder;
    std::string root = folder.path("Broken.tarvel");
    mkdir(root.c_str(), 0700);
    // The empty version, the class name that does not exist and the class without a target each
    // lead to a different refusal; only RegistrationRecorder accepts items.
    write(root + "/Info.plist", std::string(Header) + R"(<dict>
        <key>CFBundleIdentifier</key><string>com.example.broken</string>
        <key>CFBundleVersion</key><string></string>
        <key>TQRegistrations</key><dict>
          <key>NoSuchRegistrationClass</key><dict><key>item</key><true/></dict>
          <key>TQBundleRegistry</key><dict><key>item</key><true/></dict>
          <key>RegistrationRecorder</key><dict>
            <key>first</key><string>a</string>
            <key>raises</key><string>b</string>
            <key>last</key><string>c</string>
          </dict>
        </dict></dict></plist>)");
    // The first resource breaks off inside a key and cannot be parsed, and the second parses but
    // holds an array. The third is good and must still register.
    write(root + "/a-cut.defaults", std::string(Header) + "<dict><key>Cut");
    write(root + "/b-list.defaults", std::string(Header) + "<array/></plist>");
    write(root + "/c-good.defaults", std::string(Header) + "<dict><key>RegistryUnitKey</key><string>ok</string></dict></plist>");
    Ref<NSBundle> bundle = NSBundle::bundleWithPath(NSString::stringWithUTF8String(root));

    // registerBundles does nothing until a configuration has been read, so this call has to come
    // first.
    TQBundleRegistry::readConfigDictionary();
    RegistrationRecorder::items().clear();
    testing::internal::CaptureStderr();
    // The path ends in "/./", so as text it differs from the bundle's own path and draws the
    // mismatch warning, yet registration goes on.
    TQBundleRegistry::registerBundles(NSArray::arrayWithObject(NSDictionary::dictionaryWithPairs(
        {{NS("bundle"), bundle}, {NS("path"), NSString::stringWithUTF8String(root + "/./")}})));
    std::string log = testing::internal::GetCapturedStderr();

    EXPECT_TRUE(contains(log, "Unable to parse " + root + "/a-cut.defaults as a property list: {")) << log;
    EXPECT_TRUE(contains(log, "Contents of " + root + "/b-list.defaults is not a dictionary.")) << log;
    EXPECT_TRUE(contains(log, "TQBundleRegistry: warning: " + root + "/./ != " + root)) << log;
    EXPECT_TRUE(contains(log, "TQBundleRegistry warning: registration class 'NoSuchRegistrationClass' from bundle '" +
                                  root + "' not found."))
        << log;
    EXPECT_TRUE(contains(log, "TQBundleRegistry warning: registration class 'TQBundleRegistry' from bundle '" + root +
                                  "' doesn't accept registrations"))
        << log;
    EXPECT_TRUE(contains(log, "+[RegistrationRecorder registerItemName:raises bundle:NSBundle <" + root +
                                  "> (loaded) description:b]: refused on purpose"))
        << log;
    // The exception costs only the item "raises"; the other two items of the class are still
    // handed over.
    EXPECT_EQ(RegistrationRecorder::items(), (std::vector<std::string>{"first=a", "last=c"}));
    EXPECT_EQ(bundleText(NSUserDefaults::standardUserDefaults()->objectForKey(NS("RegistryUnitKey"))), "ok");

    EXPECT_FALSE(TQBundleRegistry::softwareVersionDictionary()->objectForKey(NS("com.example.broken")))
        << "an empty version is not recorded";
    // An empty requirement accepts any recorded version, but none was recorded here, so the answer
    // is still false.
    EXPECT_FALSE(TQBundleRegistry::haveSoftwareVersionsInDictionary(
        NSDictionary::dictionaryWithObject_forKey(NS(""), NS("com.example.broken"))));
    EXPECT_TRUE(TQBundleRegistry::haveSoftwareVersionsInDictionary(NSDictionary::dictionary()));
    EXPECT_TRUE(TQBundleRegistry::knownBundles()->count() >= 1);

    RegistrationRecorder::items().clear();
    // With a null description there is no bundle to pass on, so the target receives null and adds
    // "(no bundle)".
    TQBundleRegistry::registerDictionary_forBundle(
        NSDictionary::dictionaryWithObject_forKey(NSDictionary::dictionaryWithObject_forKey(NS("x"), NS("local")),
                                                  NS("RegistrationRecorder")),
        nullptr);
    EXPECT_EQ(RegistrationRecorder::items(), (std::vector<std::string>{"local=x (no bundle)"}));
}

TEST(TQBundleRegistry, FindsBundlesInAFolderInSortedOrder) {
    vorn_test::TemporaryFolder folder;
    // Of the four entries, c.other has the wrong extension and d.tarvel is ignored by its full
    // path, which leaves a.tarvel and b.tarvel.
    for (const char* name : {"d.tarvel", "b.tarvel", "c.other"})
        mkdir(folder.path(name).c_str(), 0700);
    write(folder.path("a.tarvel"), "a file, not a bundle");
    write(folder.path("b.tarvel/Info.plist"),
          std::string(Header) + "<dict><key>CFBundleGetInfoString</key><string>B, version 1</string></dict></plist>");

    TQBundleRegistry::readConfigDictionary();
    Ref<NSArray> found = TQBundleRegistry::bundlesInDirectory_ignoringPaths(
        NSString::stringWithUTF8String(folder.root()),
        NSSet::setWithObject(NSString::stringWithUTF8String(folder.path("d.tarvel"))));
    ASSERT_EQ(found->count(), 2u);
    // A plain file with a bundle extension is not dropped: it gets a description with "invalid"
    // and no "bundle", and sorts ahead of b.tarvel.
    auto* invalid = cast<NSDictionary>(found->objectAtIndex(0));
    auto* valid = cast<NSDictionary>(found->objectAtIndex(1));
    EXPECT_EQ(bundleText(invalid->objectForKey(NS("path"))), folder.path("a.tarvel"));
    EXPECT_EQ(bundleText(invalid->objectForKey(NS("invalid"))), "Not a valid bundle");
    EXPECT_FALSE(invalid->objectForKey(NS("bundle")));
    EXPECT_EQ(bundleText(valid->objectForKey(NS("path"))), folder.path("b.tarvel"));
    EXPECT_EQ(bundleText(valid->objectForKey(NS("text"))), "B, version 1");
    EXPECT_TRUE(cast<NSBundle>(valid->objectForKey(NS("bundle"))));

    EXPECT_FALSE(TQBundleRegistry::bundlesInDirectory_ignoringPaths(
        NSString::stringWithUTF8String(folder.path("c.other")), nullptr))
        << "a folder without bundles";
    EXPECT_FALSE(TQBundleRegistry::bundlesInDirectory_ignoringPaths(
        NSString::stringWithUTF8String(folder.path("missing")), nullptr));

    NSBundle* original = NSBundle::mainBundle();
    // "." is resolved against the main bundle, so the fixture folder takes that place for this one
    // call. With nothing ignored, a, b and d make 3, while c.other stays out.
    NSBundle::setMainBundle(NSBundle::bundleWithPath(NSString::stringWithUTF8String(folder.root())));
    Ref<NSArray> relative = TQBundleRegistry::bundlesInDirectory_ignoringPaths(NS("."), nullptr);
    NSBundle::setMainBundle(original);
    EXPECT_EQ(relative->count(), 3u) << "a relative folder is looked up inside the main bundle";
}

TEST(TQBundleRegistry, KeepsAdditionalBundlesPerOwner) {
    // This array must not change when an owner is added, because its count is the baseline for
    // both checks.
    Ref<NSArray> known = TQBundleRegistry::knownBundles();
    Ref<NSArray> extra = NSArray::arrayWithObject(NSDictionary::dictionaryWithObject_forKey(NS("/x"), NS("path")));
    TQBundleRegistry::noteAdditionalBundles_owner(extra, NS("owner"));
    EXPECT_EQ(TQBundleRegistry::knownBundles()->count(), known->count() + 1);
    // The empty array removes the owner's entry, which brings the count back to the baseline and
    // leaves nothing behind for later tests.
    TQBundleRegistry::noteAdditionalBundles_owner(NSArray::array(), NS("owner"));
    EXPECT_EQ(TQBundleRegistry::knownBundles()->count(), known->count());
}
