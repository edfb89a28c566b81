/*
 * Tests settings from the wrapper down to the stored bytes: reads, writes and notices over a test
 * store, registration of defaults, and the exchange of values with Python's plistlib. The store
 * tests share a fixture that supplies the wrapper and counts stored objects. The plain TQMSetting
 * tests write to the process-wide table of defaults, which keeps their entries afterwards, so each
 * of them uses keys of its own. The last test starts a Python process and fails if that does not
 * run.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/TestSupport/PythonOracle.h"
#include "model/TQMSetting.h"
#include "model/TQMSettingWrapper.h"
#include "model/TestSupport/TQMStoreTest.h"
#include "platform/Foundation/NSDateComponents.h"

using namespace tqm_test;

namespace {

class TQMSettingWrapperTest : public TQMStoreTest {
protected:
    TQMSettingWrapper* wrapper() { return caches->settingWrapper(); }
    // Counts stored objects only; a setting that merely reads as its default adds nothing.
    NSUInteger storedSettings() { return fetch(TQMSettingEntityName)->count(); }
    static std::string text(NSObject* value) { return value ? value->description()->UTF8String() : "(null)"; }
};

// Keeps the key path of each notice in order of arrival and drops the rest, so a test can count
// notices. The tests read the values from the wrapper instead.
class Recorder : public NSObject {
public:
    void observeValueForKeyPath_ofObject_change_context(NSString* keyPath, NSObject*, NSDictionary*, void*) override {
        keys.push_back(keyPath->UTF8String());
    }
    std::vector<std::string> keys;
};

TEST_F(TQMSettingWrapperTest, StoresOnlyValuesThatDifferAndRemovalShowsTheDefaultAgain) {
    ASSERT_TRUE(TQMSettingWrapper::isSettingKey(TQMInboxIsActiveSetting));
    // The default of this key is true, so the write equals the current value and inserts no
    // object.
    wrapper()->setObject_forKey(yes(), TQMInboxIsActiveSetting);
    EXPECT_EQ(storedSettings(), 0u);
    EXPECT_FALSE(wrapper()->hasNonDefaultObjectForKey(TQMInboxIsActiveSetting));

    wrapper()->setBool_forKey(false, TQMInboxIsActiveSetting);
    EXPECT_FALSE(wrapper()->boolForKey(TQMInboxIsActiveSetting));
    // False differs from the default, so this time an object was inserted to hold it.
    EXPECT_TRUE(wrapper()->hasNonDefaultObjectForKey(TQMInboxIsActiveSetting));
    ASSERT_TRUE(save());
    EXPECT_EQ(storedSettings(), 1u);

    wrapper()->removeObjectForKey(TQMInboxIsActiveSetting);
    // Removal clears the object's data but keeps the object: the count stays 1 while reads return
    // to true.
    EXPECT_EQ(storedSettings(), 1u);
    EXPECT_TRUE(wrapper()->boolForKey(TQMInboxIsActiveSetting));
    EXPECT_FALSE(wrapper()->hasNonDefaultObjectForKey(TQMInboxIsActiveSetting));
    // A key neither stored nor registered reads as null.
    EXPECT_EQ(text(wrapper()->objectForKey(NS("NoSuchSetting"))), "(null)");
}

TEST_F(TQMSettingWrapperTest, ObserversSeeChangesMadeThroughTheWrapperAndThroughTheStoredObject) {
    Recorder recorder;
    wrapper()->addObserver_forKeyPath_options_context(&recorder, TQMDueSoonIntervalSetting, NSKeyValueObservingOptionNew, nullptr);
    // This value must differ from the default, or the write would be skipped and no notice would
    // come.
    wrapper()->setInteger_forKey(3600, TQMDueSoonIntervalSetting);
    // One notice, not two: the wrapper sends it, and the stored object sees the key marked and
    // stays silent.
    EXPECT_EQ(recorder.keys.size(), 1u);

    // As a transaction from another device changes it.
    auto* setting = cast<TQMSetting>(fetch(TQMSettingEntityName)->objectAtIndex(0));
    // Changes the object directly, without setObject_forKey(). No key is marked then, so
    // setValueData() itself notifies the wrapper's observers.
    setting->setValue_forKey(TQMSetting::dataForPropertyList_format(NSNumber::numberWithInt(60),
                                                                   NSPropertyListBinaryFormat_v1_0),
                             TQMValueDataKey);
    EXPECT_EQ(recorder.keys.size(), 2u);
    EXPECT_EQ(wrapper()->integerForKey(TQMDueSoonIntervalSetting), 60);
    // The recorder lives on the stack and must be taken off the wrapper before it goes out of
    // scope.
    wrapper()->removeObserver_forKeyPath(&recorder, TQMDueSoonIntervalSetting);
}

// Settings arrive from other devices: a value of the wrong kind reads as the neutral value.
TEST_F(TQMSettingWrapperTest, TypedReadsTakeWhatTheyCanAndAnswerTheNeutralValueOtherwise) {
    // One value to store and what each typed read should make of it. The time is written without
    // leading zeros, as the loop below builds it from plain integers.
    struct Case {
        id value;
        bool boolean;
        NSInteger integer;
        std::string time;
    };
    // For "9:30" the boolean is false, the integer is the leading 9 and the missing second reads
    // as 0. The array mixes numbers and text because each part is converted separately. The
    // boolean at the end has no parts, so its time is all zeros.
    const Case cases[] = {
        {NS("9:30"), false, 9, "9:30:0"},
        {NS("7"), false, 7, "7:0:0"},
        {NS("yes"), true, 0, "0:0:0"},
        {NS("08:15:20"), false, 8, "8:15:20"},
        {NSArray::arrayWithObjects({NSNumber::numberWithInt(8), NS("15"), NSNumber::numberWithInt(20)}), false, 0,
         "8:15:20"},
        {NSDictionary::dictionaryWithObject_forKey(NS("x"), NS("y")), false, 0, "0:0:0"},
        {NSData::dataWithBytes_length("ab", 2), false, 0, "0:0:0"},
        {NSNumber::numberWithBool(true), true, 1, "0:0:0"},
    };
    for (const Case& c : cases) {
        // The rows go to the same key in turn, so each one replaces the value of the row before.
        wrapper()->setObject_forKey(c.value, TQMDefaultDueTimeSetting);
        EXPECT_EQ(wrapper()->boolForKey(TQMDefaultDueTimeSetting), c.boolean) << text(c.value);
        EXPECT_EQ(wrapper()->integerForKey(TQMDefaultDueTimeSetting), c.integer) << text(c.value);
        Ref<NSDateComponents> time = wrapper()->timeComponentsForSetting(TQMDefaultDueTimeSetting);
        EXPECT_EQ(std::to_string(time->hour()) + ":" + std::to_string(time->minute()) + ":" +
                      std::to_string(time->second()),
                  c.time)
            << text(c.value);
    }
    // The second is left unset on purpose of the check below, which expects it to be written as
    // "00".
    Ref<NSDateComponents> components = make<NSDateComponents>();
    components->setHour(6);
    components->setMinute(5);
    wrapper()->setTimeComponents_forSetting(components, TQMDefaultDueTimeSetting);
    EXPECT_EQ(text(wrapper()->objectForKey(TQMDefaultDueTimeSetting)), "06:05:00");
}

TEST(TQMSetting, ALaterRegistrationOfAKeyWins) {
    // The registration uses only the description, so the item name can be anything and the bundle
    // can be null.
    TQMSetting::registerItemName_bundle_description(NS("first"), nullptr,
                                                     NSDictionary::dictionaryWithObject_forKey(NS("a"), NS("TestKey")));
    TQMSetting::registerItemName_bundle_description(NS("second"), nullptr,
                                                     NSDictionary::dictionaryWithObject_forKey(NS("b"), NS("TestKey")));
    EXPECT_TRUE(TQMSetting::registeredDefaultForKey(NS("TestKey"))->isEqual(NS("b")));
    // Bytes that are no property list give null rather than an error for the caller to handle.
    EXPECT_FALSE(TQMSetting::propertyListForData(NSData::dataWithBytes_length("not a plist", 11)));
}

// A default read before a registration of its key, or before its key was registered at all, is
// read again as the registration left it: answers a thread keeps do not outlive a registration.
TEST(TQMSetting, AReadAfterARegistrationSeesIt) {
    // Both pointers are kept and reused, because a thread's recent answers are matched by the
    // key's address.
    NSString* replaced = NS("TestReplacedKey");
    NSString* added = NS("TestAddedKey");
    auto registerDefault = [](NSString* value, NSString* key) {
        TQMSetting::registerItemName_bundle_description(NS("test"), nullptr,
                                                         NSDictionary::dictionaryWithObject_forKey(value, key));
    };
    registerDefault(NS("old"), replaced);
    // The first round reads the table and the second may be answered from the thread's recent
    // entries. The missing key is read as well, since a null answer can be kept too.
    for (int read = 0; read < 2; ++read) {
        EXPECT_TRUE(TQMSetting::registeredDefaultForKey(replaced)->isEqual(NS("old")));
        EXPECT_FALSE(TQMSetting::registeredDefaultForKey(added));
    }
    // Each registration raises the generation, so neither the kept "old" nor the kept null may be
    // used again.
    registerDefault(NS("new"), replaced);
    registerDefault(NS("there"), added);
    EXPECT_TRUE(TQMSetting::registeredDefaultForKey(replaced)->isEqual(NS("new")));
    EXPECT_TRUE(TQMSetting::registeredDefaultForKey(added)->isEqual(NS("there")));
    // An equal key that is another string object gets the same answer.
    Ref<NSString> copy = NSString::stringWithUTF8String("TestReplacedKey");
    // The copy has another address, so it matches no recent entry and is found in the table by its
    // text.
    EXPECT_TRUE(TQMSetting::registeredDefaultForKey(copy)->isEqual(NS("new")));
}

// Python's plistlib reads the values we store, and we read the values it writes.
TEST(TQMSetting_Integration, ValuesTravelAsBinaryPropertyListsThatPlistlibReads) {
    // Nests text, a negative integer and a boolean, so that a lost sign or a boolean turned into a
    // number would show in Python's output.
    Ref<NSDictionary> value = NSDictionary::dictionaryWithObject_forKey(
        NSArray::arrayWithObjects({NS("p1"), NSNumber::numberWithInt(-7), NSNumber::numberWithBool(true)}), NS("order"));
    Ref<NSData> ours = TQMSetting::dataForPropertyList_format(value, NSPropertyListBinaryFormat_v1_0);
    ASSERT_TRUE(ours);
    std::string hex;
    for (NSUInteger i = 0; i < ours->length(); ++i) {
        // Two hexadecimal digits and the terminating zero. The format pads small bytes, so 7
        // becomes "07" and each byte keeps two digits.
        char byte[3];
        snprintf(byte, sizeof byte, "%02x", ours->bytes()[i]);
        hex += byte;
    }
    // Gives one answer for each input line: the line "write" makes Python encode a dictionary of
    // its own, and any other line is decoded as hexadecimal and printed.
    const char* script = R"(import plistlib, sys
for line in sys.stdin:
    line = line.strip()
    if line == 'write':
        print(plistlib.dumps({'when': 'x', 'n': [1, 2.5, False]}, fmt=plistlib.FMT_BINARY).hex())
    else:
        print(repr(plistlib.loads(bytes.fromhex(line))))
)";
    int status = 0;
    std::vector<std::string> answers = vorn_test::runPython(script, {hex, "write"}, &status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(answers.size(), 2u);
    // Python prints True, not 1, so the boolean has kept its kind.
    EXPECT_EQ(answers[0], "{'order': ['p1', -7, True]}");

    std::vector<uint8_t> theirs;
    // Takes two digits at a time, so "62" becomes the byte 98.
    for (size_t i = 0; i + 1 < answers[1].size(); i += 2)
        theirs.push_back(static_cast<uint8_t>(std::stoi(answers[1].substr(i, 2), nullptr, 16)));
    id read = TQMSetting::propertyListForData(NSData::dataWithBytes_length(theirs.data(), theirs.size()));
    auto* dictionary = cast<NSDictionary>(read.get());
    ASSERT_TRUE(dictionary);
    EXPECT_TRUE(dictionary->objectForKey(NS("when"))->isEqual(NS("x")));
    auto* numbers = cast<NSArray>(dictionary->objectForKey(NS("n")));
    ASSERT_TRUE(numbers);
    // The 2.5 at index 1 shows that a real number keeps its fraction.
    EXPECT_EQ(cast<NSNumber>(numbers->objectAtIndex(1))->doubleValue(), 2.5);
}

}  // namespace
