// A launch: fixture bundles written by Python's plistlib, registered in the order of precedence,
// and the preferences file read back by plistlib.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "foundation/Preferences/TQBundleRegistry.h"
#include "foundation/Preferences/TQPreference.h"
#include "foundation/TestSupport/PythonOracle.h"
#include "platform/Foundation/Foundation.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"

namespace {

// Reads the fixture folder from its first line and writes an application bundle with two
// "defaults" resources (binary and XML) and registrations, search folders with bundles, and a
// file of additional registrations.
const char* const FixtureScript = R"PY(
import os, plistlib, sys
root = sys.stdin.readline().strip()
def write(path, value, fmt=plistlib.FMT_XML):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f: plistlib.dump(value, f, fmt=fmt)
def defaults(**pairs): return {'NSUserDefaults': {'defaultsDictionary': pairs}}
app = os.path.join(root, 'App')
write(os.path.join(app, 'Info.plist'), {
    'CFBundleIdentifier': 'com.example.app', 'CFBundleVersion': '1.0',
    'TQBundleRegistryConfig': {'LogBundleRegistration': True, 'SearchPaths': ['ConfigPlugins'],
                               'AdditionalRegistrations': ['$(VORNIX_FIXTURE)/additional.plist']},
    'TQRegistrations': defaults(Order3='info', Order4='info')})
write(os.path.join(app, 'a.defaults'), {'Order1': 'a', 'Order2': 'a', 'Order3': 'a', 'Order4': 'a',
                                         'LaunchKey': 'from the bundle'}, plistlib.FMT_BINARY)
write(os.path.join(app, 'b.defaults'), {'Order2': 'b', 'Order3': 'b', 'Order4': 'b'})
write(os.path.join(app, 'Plugins', 'extra.tarvel', 'Info.plist'), {
    'CFBundleIdentifier': 'com.example.extra', 'CFBundleVersion': '2.0',
    'TQRegistrations': defaults(Order5='plugin')}, plistlib.FMT_BINARY)
write(os.path.join(app, 'Plugins', 'extra.tarvel', 'p.defaults'), {'Order4': 'plugin', 'Order5': 'plugin defaults'})
open(os.path.join(app, 'Plugins', 'broken.tarvel'), 'w').write('not a bundle')
write(os.path.join(app, 'AppWrapper', 'wrapped.tarvel', 'p.defaults'), {'Order1': 'dropped search folder'})
write(os.path.join(app, 'ConfigPlugins', 'config.tarvel', 'p.defaults'), {'Order1': 'overridden search path'})
write(os.path.join(root, 'additional.plist'), defaults(Order5='additional', Order6='additional'))
print('ok')
)PY";

// Prints the preferences file of the private container, one "key=kind:value" a line, sorted.
const char* const ReadScript = R"PY(
import datetime, glob, os, plistlib, sys
sys.stdin.readline()
[path] = glob.glob(os.path.join(os.environ['VORNIX_HOME'], 'Library', 'Preferences', '*.plist'))
with open(path, 'rb') as f: values = plistlib.load(f)
for key in sorted(values):
    if not key.startswith('Written'): continue
    v = values[key]
    if isinstance(v, datetime.datetime): v = v.isoformat()
    print('%s=%s:%r' % (key, type(v).__name__, v))
)PY";

std::string registryText(NSObject* value) { return value ? value->description()->UTF8String() : "-"; }

}  // namespace

// Runs one launch against the fixture, then checks the defaults, log, known bundles, versions and
// notices it leaves. The environment variable, main bundle and search path must all be set before
// registerKnownBundles, which depends on them.
TEST(TQBundleRegistry_Integration, RegistersTheBundlesDefaultsAtLaunchInOrderOfPrecedence) {
    vorn_test::TemporaryFolder folder("registry");
    ASSERT_EQ(vorn_test::runPython(FixtureScript, {folder.root()}), std::vector<std::string>{"ok"});
    // The configuration names the additional file as $(VORNIX_FIXTURE)/additional.plist, so
    // without this variable Order5 and Order6 would not get their "additional" values.
    setenv("VORNIX_FIXTURE", folder.root().c_str(), 1);
    NSBundle* original = NSBundle::mainBundle();
    // Known bundles are class-wide state and may already hold entries from tests run earlier in
    // the process, so the later checks count and index from here.
    NSUInteger knownBefore = TQBundleRegistry::knownBundles()->count();
    NSBundle::setMainBundle(NSBundle::bundleWithPath(NSString::stringWithUTF8String(folder.path("App"))));
    // The user default names the search folders over the configuration.
    NSUserDefaults::standardUserDefaults()->setObject_forKey(
        NSArray::arrayWithObjects({NS("AppWrapper"), NS("Plugins")}), NS("SearchPaths"));

    // Fetched before the launch and kept: the same object must later answer with a default
    // registered after it was obtained.
    TQPreference* launchKey = TQPreference::preferenceForKey(NS("LaunchKey"));
    EXPECT_FALSE(launchKey->objectValue()) << "nothing registered before the launch";

    testing::internal::CaptureStderr();
    TQBundleRegistry::registerKnownBundles();
    std::string log = testing::internal::GetCapturedStderr();

    struct Expected {
        const char* key;
        const char* value;
    };
    // Order1 stays "a" because neither AppWrapper nor ConfigPlugins is searched. Order2 takes
    // b.defaults over a.defaults, Order3 the Info.plist item over both, and Order4 the plug-in's
    // resource over the application's Info.plist. Order5 goes from "plugin defaults" through
    // "plugin" to "additional", and Order6 comes from the additional file alone.
    for (const Expected& e : {Expected{"Order1", "a"}, Expected{"Order2", "b"}, Expected{"Order3", "info"},
                              Expected{"Order4", "plugin"}, Expected{"Order5", "additional"},
                              Expected{"Order6", "additional"}}) {
        EXPECT_EQ(registryText(TQPreference::preferenceForKey(NSString::stringWithUTF8String(e.key))->objectValue()), e.value)
            << e.key;
    }
    EXPECT_EQ(registryText(launchKey->objectValue()), "from the bundle");

    // Order3 and Order4 sit in one item of one class, so the count is 1 and not 2.
    EXPECT_NE(log.find("TQBundleRegistry: Registering " + folder.path("App") + " (version 1.0) (1 registrations)"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("TQBundleRegistry: Registering " + folder.path("App/Plugins/extra.tarvel") + " (version 2.0)"),
              std::string::npos)
        << log;
    Ref<NSArray> known = TQBundleRegistry::knownBundles();
    ASSERT_EQ(known->count(), knownBefore + 3) << "the application, the plug-in and the invalid entry";
    EXPECT_EQ(registryText(cast<NSDictionary>(known->objectAtIndex(knownBefore))->objectForKey(NS("loaded"))), "YES");
    // "broken.tarvel" sorts before "extra.tarvel", so the invalid entry directly follows the
    // application bundle, which registers first.
    EXPECT_EQ(registryText(cast<NSDictionary>(known->objectAtIndex(knownBefore + 1))->objectForKey(NS("invalid"))),
              "Not a valid bundle");
    // The user default held AppWrapper and Plugins, and the first is dropped. The path is worked
    // out once, so it stays as this launch left it for the rest of the process.
    EXPECT_EQ(registryText(TQBundleRegistry::standardPath()), "(\n    Plugins\n)");

    auto versions = [](const char* identifier, const char* version) {
        return TQBundleRegistry::haveSoftwareVersionsInDictionary(NSDictionary::dictionaryWithObject_forKey(
            NSString::stringWithUTF8String(version), NSString::stringWithUTF8String(identifier)));
    };
    EXPECT_TRUE(versions("com.example.extra", "2.0"));
    EXPECT_TRUE(versions("com.example.app", ""));
    // 3.0 fails against the recorded 2.0. An identifier without a record fails even under an empty
    // requirement, which accepts any version that is recorded, such as the application's 1.0.
    EXPECT_FALSE(versions("com.example.extra", "3.0"));
    EXPECT_FALSE(versions("com.example.missing", ""));

    // The preference sees its change notice, and the registered default once the value goes.
    int notices = 0;
    Ref<NSObject> observer = make<NSObject>();
    // The block holds the counter by reference, so the observer has to be removed before the test
    // returns.
    TQPreference::addObserver_selector_forPreference(observer, [&](NSNotification*) { ++notices; }, launchKey);
    launchKey->setStringValue(NS("the user's"));
    EXPECT_EQ(registryText(launchKey->objectValue()), "the user's");
    launchKey->restoreDefaultValue();
    EXPECT_EQ(registryText(launchKey->objectValue()), "from the bundle");
    // One notice for setting the value and one for restoring the default, both delivered by the
    // time the count is read.
    EXPECT_EQ(notices, 2);
    TQPreference::removeObserver_forPreference(observer, launchKey);
    NSBundle::setMainBundle(original);
}

// Writes through TQPreference and reads with an independent parser, so an error shared by the
// program's own writer and reader would still show. The script prints only keys beginning with
// "Written", which keeps other tests' values out.
TEST(TQBundleRegistry_Integration, ThePreferencesFileIsAPropertyListThatPlistlibReads) {
    TQPreference::preferenceForKey(NS("WrittenText"))->setStringValue(NS("Cr\u00e8me"));
    TQPreference::preferenceForKey(NS("WrittenInt"))->setIntValue(-7);
    TQPreference::preferenceForKey(NS("WrittenBool"))->setBoolValue(true);
    TQPreference::preferenceForKey(NS("WrittenReal"))->setDoubleValue(0.25);
    TQPreference::preferenceForKey(NS("WrittenList"))->setArrayValue(NSArray::arrayWithObjects({NS("a"), NS("b")}));
    // One day and half a second after the start of 2001 in UTC. The expected text is
    // 2001-01-02T00:00:00, because the file keeps whole seconds.
    TQPreference::preferenceForKey(NS("WrittenDate"))
        ->setObjectValue(NSDate::dateWithTimeIntervalSinceReferenceDate(86400.5));
    // Set and then restored, so the key must be gone from the file: the expected list has no line
    // for it.
    TQPreference::preferenceForKey(NS("WrittenGone"))->setStringValue(NS("removed"));
    TQPreference::preferenceForKey(NS("WrittenGone"))->restoreDefaultValue();

    std::vector<std::string> lines = vorn_test::runPython(ReadScript, {""});
    // The date shows as str because the script turns it into ISO text before taking its type name.
    // True instead of 1 shows that a boolean keeps its own type in the file.
    EXPECT_EQ(lines, (std::vector<std::string>{"WrittenBool=bool:True", "WrittenDate=str:'2001-01-02T00:00:00'",
                                               "WrittenInt=int:-7", "WrittenList=list:['a', 'b']",
                                               "WrittenReal=float:0.25", "WrittenText=str:'Cr\u00e8me'"}));
}
