/*
 * Checks archiving and restoring with small screens defined here. The registered test screen keeps
 * one string as its target and records what it is told about clearing its selection; two further
 * screens cover a class that is not registered and a screen that refuses to be archived. The
 * fixture tests compare class names, targets and flags with hand-built dictionaries. The last test
 * restores, archives and serialises in a row and lets Python read the result.
 */
#include "app/Classes/ArchivingViewController.h"

#include "app/Classes/PlaceholderViewControllers.h"
#include "app/TestSupport/AppFixture.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSPropertyListSerialization.h"
#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"

// A restorable screen whose target is a plain value, as the review screen's project identifier.
class ArchiveTestScreen : public ArchivingViewController {
    VORN_DECLARE_CLASS(ArchiveTestScreen)
public:
    NSString* objectPropertyNameForArchiveDictionary() override { return NS("projectIdentifier"); }
    // Answers the one key from the C++ field and leaves other keys to the base class, so the
    // archiving code can reach the target by name.
    id valueForKey(NSString* key) override {
        return key->isEqualToString(NS("projectIdentifier")) ? id(projectIdentifier) : ArchivingViewController::valueForKey(key);
    }
    // The counterpart of valueForKey: a value that is not a string leaves the field null.
    void setValue_forKey(NSObject* value, NSString* key) override {
        if (key->isEqualToString(NS("projectIdentifier")))
            projectIdentifier = cast<NSString>(value);
        else
            ArchivingViewController::setValue_forKey(value, key);
    }
    // Opts in to the selection calls; with the protocol's default of false the setter below would
    // not be called.
    bool answersClearsSelectionOnViewWillAppear() const override { return true; }
    void setClearsSelectionOnViewWillAppear(bool clears) override { clearsSelection = clears; }

    Ref<NSString> projectIdentifier;
    // Starts false, so a true seen by a test shows that the setter ran.
    bool clearsSelection = false;
};
VORN_DEFINE_CLASS(ArchiveTestScreen, ArchivingViewController)
VORN_REGISTER_RESTORABLE_SCREEN(ArchiveTestScreen)

// A screen of the same shape that is not registered as restorable.
class UnregisteredTestScreen : public ArchiveTestScreen {
    VORN_DECLARE_CLASS(UnregisteredTestScreen)
};
// Must stay without a registration line: with one, the "unregistered class" case would restore
// both of its screens.
VORN_DEFINE_CLASS(UnregisteredTestScreen, ArchiveTestScreen)

// A screen that must not be archived.
class UnarchivableTestScreen : public ArchivingViewController {
    VORN_DECLARE_CLASS(UnarchivableTestScreen)
public:
    // A null archive ends the archiving of a stack at this screen.
    Ref<NSMutableDictionary> archiveDictionary() override { return nullptr; }
};
VORN_DEFINE_CLASS(UnarchivableTestScreen, ArchivingViewController)
VORN_REGISTER_RESTORABLE_SCREEN(UnarchivableTestScreen)

namespace {

// Without a target the target key is left out altogether. That is also the form an archive takes
// when no database is open, so the result serves both as input and as expected value.
Ref<NSDictionary> archiveOf(NSString* className, NSObject* target = nullptr) {
    if (target)
        return NSDictionary::dictionaryWithPairs({{ArchiveControllerClassKey, className}, {ArchiveTargetKey, target}});
    return NSDictionary::dictionaryWithObject_forKey(className, ArchiveControllerClassKey);
}

// Reads the runtime class of each controller, so the comparison shows which class was really
// created.
std::vector<std::string> classNames(NSArray* controllers) {
    std::vector<std::string> names;
    for (NSUInteger index = 0; index < controllers->count(); ++index)
        names.push_back(controllers->objectAtIndex(index)->objectClass()->name());
    return names;
}

class ControllerArchiveTest : public vorn_test::AppFixture {};

// The third screen could be archived, so a count of 1 shows that archiving stops at the refusing
// second screen and does not skip it.
TEST_F(ControllerArchiveTest, AStackArchivesUpToTheFirstScreenThatRefuses) {
    Ref<NSArray> stack = NSArray::arrayWithObjects(
        {make<HomePlaceholderViewController>().get(), make<UnarchivableTestScreen>().get(), make<ArchiveTestScreen>().get()});
    Ref<NSArray> archives = ArchivingViewController::archiveStateForViewControllers(stack.get());
    // Ends the test on a wrong count, since the next check reads index 0.
    ASSERT_EQ(archives->count(), 1u);
    // No database is open: the archive holds the class alone.
    EXPECT_TRUE(archives->objectAtIndex(0)->isEqual(archiveOf(NS("HomePlaceholderViewController")).get()));
}

TEST_F(ControllerArchiveTest, RestoringStopsAtTheFirstArchiveThatYieldsNoScreen) {
    // Each case gives the archives and the class names expected back. In "unknown class" the third
    // archive is valid, yet only the first screen returns, because restoring ends at index 1.
    const struct {
        const char* name;
        Ref<NSArray> archives;
        std::vector<std::string> restored;
    } cases[] = {
        {"nil", nullptr, {}},
        {"empty", NSArray::array(), {}},
        {"registered",
         NSArray::arrayWithObjects({archiveOf(NS("HomePlaceholderViewController")).get(),
                                    archiveOf(NS("OutlinePlaceholderViewController")).get()}),
         {"HomePlaceholderViewController", "OutlinePlaceholderViewController"}},
        {"unknown class",
         NSArray::arrayWithObjects({archiveOf(NS("ArchiveTestScreen")).get(), archiveOf(NS("NoSuchScreen")).get(),
                                    archiveOf(NS("ArchiveTestScreen")).get()}),
         {"ArchiveTestScreen"}},
        // Stored preferences name the class: a class that exists but is no restorable screen
        // (a controller, or anything else the runtime knows) restores nothing.
        {"unregistered class",
         NSArray::arrayWithObjects({archiveOf(NS("UnregisteredTestScreen")).get(), archiveOf(NS("ArchiveTestScreen")).get()}),
         {}},
        {"not a screen", NSArray::arrayWithObject(archiveOf(NS("NSMutableDictionary")).get()), {}},
        {"no class", NSArray::arrayWithObject(NSDictionary::dictionary().get()), {}},
        // The archived database object cannot be found while no database is open.
        {"database target gone",
         NSArray::arrayWithObjects(
             {archiveOf(NS("ArchiveTestScreen")).get(),
              NSDictionary::dictionaryWithPairs({{ArchiveControllerClassKey, NS("ArchiveTestScreen")},
                                                 {ArchiveTargetEntityKey, NS("Task")},
                                                 {ArchiveTargetIdKey, NS("kX7cP2rQfz1")}})
                  .get()}),
         {"ArchiveTestScreen"}},
    };
    for (const auto& c : cases) {
        Ref<NSArray> restored = ArchivingViewController::viewControllersFromArchiveState(c.archives.get());
        EXPECT_EQ(classNames(restored.get()), c.restored) << c.name;
    }
}

// The middle archive has no target: its screen is still restored, with a null property, and the
// third one still follows.
TEST_F(ControllerArchiveTest, RestoredScreensTakeTheirTargetAndOnlyTheTopKeepsItsSelection) {
    Ref<NSArray> restored = ArchivingViewController::viewControllersFromArchiveState(
        NSArray::arrayWithObjects({archiveOf(NS("ArchiveTestScreen"), NS("proj-1")).get(),
                                   archiveOf(NS("ArchiveTestScreen")).get(),
                                   archiveOf(NS("ArchiveTestScreen"), NS("proj-3")).get()})
            .get());
    ASSERT_EQ(restored->count(), 3u);
    std::vector<std::string> targets;
    std::vector<bool> clears;
    for (NSUInteger index = 0; index < 3; ++index) {
        auto* screen = cast<ArchiveTestScreen>(restored->objectAtIndex(index));
        // A null target is written as "(nil)", which keeps it distinct from an empty string.
        targets.push_back(screen->projectIdentifier ? screen->projectIdentifier->UTF8String() : "(nil)");
        clears.push_back(screen->clearsSelection);
    }
    EXPECT_EQ(targets, (std::vector<std::string>{"proj-1", "(nil)", "proj-3"}));
    EXPECT_EQ(clears, (std::vector<bool>{true, true, false}));
}

TEST(ControllerArchive_Integration, ArchivesArePropertyListsThatPythonReads) {
    vorn_test::TemporaryFolder folder("vornix-archive");
    Ref<NSArray> stack = NSArray::arrayWithObjects({archiveOf(NS("HomePlaceholderViewController")).get(),
                                                    archiveOf(NS("ArchiveTestScreen"), NS("proj-1")).get()});
    // A round trip through real controllers: with no editing context the second screen's "proj-1"
    // is restored but not written again, which is why the expected text shows its class alone.
    Ref<NSArray> restored = ArchivingViewController::viewControllersFromArchiveState(stack.get());
    Ref<NSArray> archives = ArchivingViewController::archiveStateForViewControllers(restored.get());
    // Both formats go to the same path in turn, and plistlib recognises the format by itself, so
    // one expected text serves both.
    for (NSPropertyListFormat format : {NSPropertyListXMLFormat_v1_0, NSPropertyListBinaryFormat_v1_0}) {
        Ref<NSError> error;
        Ref<NSData> data =
            NSPropertyListSerialization::dataWithPropertyList_format_options_error(archives.get(), format, 0, &error);
        ASSERT_TRUE(data) << (error ? error->description()->UTF8String() : "");
        const std::string path = folder.path("archive.plist");
        ASSERT_TRUE(data->writeToFile_options_error(NSString::stringWithUTF8String(path).get(), 0, nullptr));
        EXPECT_EQ(vorn_test::commandOutput("/usr/bin/python3 -c 'import plistlib,sys; print(plistlib.load(open(sys.argv[1], \"rb\")))' " +
                                           path),
                  "[{'controllerClass': 'HomePlaceholderViewController'}, {'controllerClass': 'ArchiveTestScreen'}]\n");
    }
}

}  // namespace
