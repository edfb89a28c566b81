/*
 * Runs preferences against the real standard user defaults and the process-wide table of
 * preferences. Both outlive a single test, so each test works with keys of its own, and a test
 * that stores a value removes it again at the end. The helpers register defaults, count notices
 * and capture exception texts; a small controller class serves the mirroring test. The last test
 * puts the locking under load from four threads.
 */
#include "foundation/Preferences/TQPreference.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "foundation/Base/TQNull.h"
#include "foundation/OpenStepExtensions/NSDate+TQExtensions.h"
#include "foundation/Preferences/NSUserDefaults+TQExtensions.h"
#include "foundation/Preferences/TQEnumeratedPreference.h"
#include "foundation/Preferences/TQPreferenceWrapper.h"
#include "platform/Foundation/Foundation.h"
#include "platform/Foundation/KeyValueCoding.h"

namespace {

// Null prints as "-", so a missing value can be compared as text without a null check in each
// test.
std::string text(NSObject* value) { return value ? value->description()->UTF8String() : "-"; }

// Registers defaults the way the bundle registry does.
void registerDefaults(std::initializer_list<NSDictionary::Pair> defaults) {
    // Registration must also start a new cache generation, or preferences that were already read
    // would keep answering from their old cache.
    NSUserDefaults_TQExtensions::registerItemName_bundle_description(NS("defaultsDictionary"), nullptr,
                                                                     NSDictionary::dictionaryWithPairs(defaults));
}

// Counts the change notices of one preference, or of all with a null preference.
class NoticeCounter : public NSObject {
public:
    explicit NoticeCounter(TQPreference* preference) : _preference(preference) {
        // The callback holds a bare pointer to this counter, so the destructor has to remove the
        // observer before the object goes away.
        TQPreference::addObserver_selector_forPreference(this, [this](NSNotification*) { ++count; }, preference);
    }
    ~NoticeCounter() override { TQPreference::removeObserver_forPreference(this, _preference); }
    int count = 0;

private:
    TQPreference* _preference;
};

// The table's default value is 1, so "outline" is what the tests expect for a missing or unknown
// name.
Ref<TQEnumNameTable> viewStyles() {
    Ref<TQEnumNameTable> table = make<TQEnumNameTable>(1);
    table->setName_forEnumValue(NS("list"), 0);
    table->setName_forEnumValue(NS("outline"), 1);
    table->setName_forEnumValue(NS("grid"), 2);
    return table;
}

std::string reasonOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const NSException& exception) {
        return text(exception.reason());
    }
    // This text contains none of the fragments the tests search for, so a call that fails to raise
    // also fails its check.
    return "no exception";
}

}  // namespace

TEST(TQPreference, HandsOutOneObjectPerKeyToEveryThread) {
    std::vector<TQPreference*> found(4);
    std::vector<std::thread> threads;
    // Each thread writes only its own element, and the vector already has its full size, so the
    // results need no lock.
    for (size_t i = 0; i < found.size(); ++i)
        threads.emplace_back([&found, i] { found[i] = TQPreference::preferenceForKey(NS("OneObjectPerKey")); });
    for (std::thread& thread : threads)
        thread.join();
    for (TQPreference* preference : found)
        EXPECT_EQ(preference, found[0]);
    // The key is already taken, so the table passed here is ignored and no enumerated preference
    // is made.
    EXPECT_EQ(TQPreference::preferenceForKey_enumeration(NS("OneObjectPerKey"), viewStyles()), found[0]);
    EXPECT_FALSE(found[0]->enumeration()) << "the plain preference made first stays";
    // This key is a separately built string, so finding the preference depends on the key's
    // contents and not on its address.
    EXPECT_TRUE(found[0]->isEqual(TQPreference::preferenceForKey(make<NSString>(u"OneObjectPerKey"))));
    EXPECT_THROW((void)make<TQPreference>(), NSException);
}

TEST(TQPreference, ReadsNothingWithoutAValueOrADefault) {
    TQPreference* plain = TQPreference::preferenceForKey(NS("NothingSet"));
    EXPECT_FALSE(plain->objectValue());
    EXPECT_FALSE(plain->boolValue());
    EXPECT_EQ(plain->intValue(), 0);
    EXPECT_EQ(plain->doubleValue(), 0.0);
    EXPECT_FALSE(plain->stringValue());
    EXPECT_FALSE(plain->hasNonDefaultValue());

    // With nothing stored or registered, the enumerated kind falls back to its table, where the
    // plain kind reads as zero or null.
    TQPreference* enumerated = TQPreference::preferenceForKey_enumeration(NS("NothingSetStyle"), viewStyles());
    EXPECT_EQ(enumerated->enumeratedValue(), 1);
    EXPECT_EQ(text(enumerated->defaultObjectValue()), "outline");
}

TEST(TQPreference, RestoringTheDefaultRemovesTheUsersValueWithOneNoticeEach) {
    registerDefaults({{NS("Restorable"), NS("registered")}});
    TQPreference* preference = TQPreference::preferenceForKey(NS("Restorable"));
    Ref<NoticeCounter> notices = make<NoticeCounter>(preference);
    Ref<NoticeCounter> everyNotice = make<NoticeCounter>(nullptr);
    // Observes a preference that is not touched, to show that notices are filtered by the object
    // they are posted with.
    Ref<NoticeCounter> otherNotices = make<NoticeCounter>(TQPreference::preferenceForKey(NS("NotRestorable")));

    preference->setStringValue(NS("mine"));
    EXPECT_EQ(text(preference->objectValue()), "mine");
    // Asks the user defaults directly, to show that the set was written through and not merely
    // cached.
    EXPECT_EQ(text(NSUserDefaults::standardUserDefaults()->objectForKey(NS("Restorable"))), "mine");
    EXPECT_TRUE(preference->hasNonDefaultValue());
    preference->restoreDefaultValue();
    EXPECT_EQ(text(preference->objectValue()), "registered");
    EXPECT_FALSE(preference->hasNonDefaultValue());
    preference->setIntValue(3);
    // Storing null must act exactly like restoreDefaultValue, its notice included.
    preference->setObjectValue(nullptr);
    EXPECT_EQ(text(preference->objectValue()), "registered");

    // A value equal to the default is still written as the user's own and still posts a notice,
    // although it does not count as different.
    preference->setStringValue(NS("registered"));
    EXPECT_FALSE(preference->hasNonDefaultValue()) << "a value equal to the default";
    EXPECT_EQ(text(NSUserDefaults::standardUserDefaults()->objectForKey(NS("Restorable"))), "registered");
    // The five are "mine", the restore, the 3, the null and "registered". The closing restore
    // comes after the counts are checked.
    EXPECT_EQ(notices->count, 5);
    EXPECT_EQ(everyNotice->count, 5);
    EXPECT_EQ(otherNotices->count, 0);
    preference->restoreDefaultValue();
}

TEST(TQPreference, NewDefaultsReachPreferencesAlreadyRead) {
    TQPreference* preference = TQPreference::preferenceForKey(NS("LaterDefault"));
    // This read fills the cache with "no value"; without it the later check would not prove that a
    // cached preference reloads.
    EXPECT_FALSE(preference->objectValue());
    // The call also caches the set of keys, so finding the same key after the registration shows
    // that the cached set was dropped.
    EXPECT_FALSE(TQPreference::registeredKeys()->containsObject(NS("LaterOnlyRegistered")));
    EXPECT_TRUE(TQPreference::registeredKeys()->containsObject(NS("LaterDefault")));

    registerDefaults({{NS("LaterDefault"), NSNumber::numberWithInt(5)}, {NS("LaterOnlyRegistered"), NS("x")}});
    EXPECT_EQ(preference->intValue(), 5);
    EXPECT_EQ(text(preference->defaultObjectValue()), "5");
    EXPECT_TRUE(TQPreference::registeredKeys()->containsObject(NS("LaterOnlyRegistered")));

    // Written by another path: seen only after the next registration or a set through the preference.
    NSUserDefaults::standardUserDefaults()->setObject_forKey(NSNumber::numberWithInt(9), NS("LaterDefault"));
    // The cached 5 still stands, because a direct write to the defaults does not move the
    // generation.
    EXPECT_EQ(preference->intValue(), 5);
    // Registering nothing is enough: the generation moves anyway, and the next read picks up the
    // 9.
    registerDefaults({});
    EXPECT_EQ(preference->intValue(), 9);
    preference->restoreDefaultValue();
    // With the user's 9 gone, the 5 registered earlier applies again.
    EXPECT_EQ(preference->intValue(), 5);
}

TEST(TQPreference, TypedGettersReadNumbersAndText) {
    struct Case {
        id value;
        int32_t intValue;
        uint32_t unsignedValue;
        double doubleValue;
        bool boolValue;
        const char* stringValue;
    };
    TQPreference* preference = TQPreference::preferenceForKey(NS("TypedValue"));
    // 2.5 is cut to 2 as an integer. Text "42" is false because text goes through the string's own
    // boolean reading, and "-1" wraps to 4294967295 as an unsigned value. An array has no numeric
    // reading, so it gives zeros and false but still has a description.
    for (const Case& c : {Case{NSNumber::numberWithDouble(2.5), 2, 2, 2.5, true, "2.5"},
                          Case{NS("42"), 42, 42, 42.0, false, "42"},
                          Case{NS("-1"), -1, 4294967295u, -1.0, false, "-1"},
                          Case{NS("YES"), 0, 0, 0.0, true, "YES"},
                          Case{NSNumber::numberWithBool(false), 0, 0, 0.0, false, "0"},
                          Case{NSArray::arrayWithObject(NS("a")), 0, 0, 0.0, false, "(\n    a\n)"}}) {
        preference->setObjectValue(c.value);
        EXPECT_EQ(preference->intValue(), c.intValue) << text(c.value);
        EXPECT_EQ(preference->unsignedIntValue(), c.unsignedValue) << text(c.value);
        EXPECT_EQ(preference->doubleValue(), c.doubleValue) << text(c.value);
        EXPECT_EQ(preference->boolValue(), c.boolValue) << text(c.value);
        EXPECT_EQ(text(preference->stringValue()), c.stringValue);
    }
    // Relies on the last case of the loop, the array, still being stored.
    EXPECT_EQ(text(preference->arrayValue()), "(\n    a\n)");
    EXPECT_FALSE(preference->dictionaryValue()) << "a value of another kind reads as none";
    preference->setFloatValue(1.5f);
    // The number keeps the float kind and is not widened to a double on its way through the cache.
    EXPECT_TRUE(cast<NSNumber>(preference->objectValue())->kind() == NSNumber::Kind::Float);
    preference->restoreDefaultValue();
}

TEST(TQPreference, EnumeratedPreferencesStoreNamesAndReadValues) {
    TQPreference* style = TQPreference::preferenceForKey_enumeration(NS("StoredStyle"), viewStyles());
    style->setEnumeratedValue(2);
    EXPECT_EQ(text(NSUserDefaults::standardUserDefaults()->objectForKey(NS("StoredStyle"))), "grid");
    EXPECT_EQ(style->enumeratedValue(), 2);
    // setObjectValue does not consult the table, so an unknown name is stored as it is and only
    // the read falls back to the default, 1.
    style->setObjectValue(NS("no such style"));
    EXPECT_EQ(style->enumeratedValue(), 1);
    // The unsigned setters are not refused on an enumerated preference, which is how a bare number
    // outside the table can get in.
    style->setUnsignedIntValue(7);
    EXPECT_EQ(style->enumeratedValue(), 7) << "a stored number reads as itself";
    // The table has no name for 5, so the lookup raises before anything is stored and the earlier
    // 7 survives.
    EXPECT_THROW(style->setEnumeratedValue(5), NSException);
    EXPECT_EQ(style->enumeratedValue(), 7) << "nothing stored for a value the table does not hold";

    std::string key = text(NS("StoredStyle"));
    // Position 0 means that the message starts with this text; the preference's description and
    // key follow it.
    EXPECT_EQ(reasonOf([&] { style->stringValue(); }).find("-stringValue called on enumerated "), 0u);
    // stringArrayValue has no override and forwards to arrayValue, so the message names the
    // latter.
    EXPECT_NE(reasonOf([&] { style->stringArrayValue(); }).find("-arrayValue called on enumerated"), std::string::npos);
    EXPECT_NE(reasonOf([&] { style->setBoolValue(true); }).find("(StoredStyle)"), std::string::npos);
    TQPreference* plain = TQPreference::preferenceForKey(NS("PlainNotEnumerated"));
    // The reverse refusal: a plain preference has no table to translate with.
    EXPECT_EQ(reasonOf([&] { plain->enumeratedValue(); }).find("-enumeratedValue called on non-enumerated "), 0u);
    EXPECT_THROW(plain->setEnumeratedValue(1), NSException);
    style->restoreDefaultValue();
}

TEST(TQPreference, CoercesTextToTheKindOfASample) {
    struct Case {
        const char* text;
        id sample;
        const char* expected;
        const char* kind;
    };
    // Serves only as a sample of its kind; the date it holds plays no part in the result.
    Ref<NSDate> date = NSDate::dateWithTimeIntervalSinceReferenceDate(0);
    // Text follows the sample's kind and not its own look: "12.75" becomes the int 12 for an int
    // sample. The sample 1LL << 40 does not fit in 32 bits, so "7" comes back as a double, though
    // it prints the same.
    for (const Case& c : {Case{"12", NSNumber::numberWithInt(1), "12", "int"},
                          Case{"12.75", NSNumber::numberWithInt(1), "12", "int"},
                          Case{"0.25", NSNumber::numberWithDouble(1), "0.25", "double"},
                          Case{"7", NSNumber::numberWithLongLong(1LL << 40), "7", "double"},
                          Case{"yes", NSNumber::numberWithBool(false), "1", "bool"},
                          Case{"no", NSNumber::numberWithBool(true), "0", "bool"},
                          Case{"text", NS("sample"), "text", "string"},
                          Case{"(a, b)", NSArray::array(), "(\n    a,\n    b\n)", "array"},
                          Case{"{k = v;}", NSDictionary::dictionary(), "{\n    k = v;\n}", "dictionary"},
                          Case{"2012-05-17T10:11:12.000Z", date, "2012-05-17T10:11:12.000Z", "date"},
                          Case{"anything", nullptr, "-", "none"},
                          Case{"00ff", NSData::data(), "-", "none"}}) {
        id coerced = TQPreference::coerceStringValue_toTypeOfPropertyListValue(NSString::stringWithUTF8String(c.text),
                                                                               c.sample);
        // Null has to be tested first, and the last arms take whatever is left to be a number.
        // Booleans are numbers too, so they are picked out before the split into double and int.
        std::string kind = !coerced                    ? "none"
                           : cast<NSDate>(coerced)     ? "date"
                           : cast<NSString>(coerced)   ? "string"
                           : cast<NSArray>(coerced)    ? "array"
                           : cast<NSDictionary>(coerced) ? "dictionary"
                           : cast<NSNumber>(coerced)->isBoolean()
                               ? "bool"
                               : (cast<NSNumber>(coerced)->isFloatingPoint() ? "double" : "int");
        EXPECT_EQ(kind, c.kind) << c.text;
        // Dates are compared in their XML form, the form the text was given in.
        EXPECT_EQ(cast<NSDate>(coerced) ? text(xmlString(cast<NSDate>(coerced))) : text(coerced), c.expected) << c.text;
    }
    // Missing text gives the null object, which differs from the plain null returned when a
    // conversion is not possible.
    EXPECT_EQ(TQPreference::coerceStringValue_toTypeOfPropertyListValue(nullptr, NS("sample")).get(), NSNull::null());
    EXPECT_EQ(TQPreference::coerceStringValue_toTypeOfPropertyListValue(TQNull::nullStringObject(), NS("s")).get(),
              NSNull::null());
}

namespace {

// A controller that mirrors preferences in a dictionary under "settings", and that answers a
// change of "Echoed" by setting that preference again.
class PreferenceController : public NSObject {
    VORN_DECLARE_CLASS(PreferenceController)
public:
    NSMutableDictionary* settings() const { return _settings; }
    NSObject* echoed() const { return _echoed; }
    void setEchoed(NSObject* value) {
        ++echoes;
        _echoed = value;
        // Runs inside the outer set, on the same thread and with the preference's lock held. The
        // preference must not pass this inner set back, or the two would call each other without
        // end.
        TQPreference::preferenceForKey(NS("Echoed"))->setStringValue(NS("changed by the controller"));
    }
    int echoes = 0;

private:
    Ref<NSMutableDictionary> _settings = NSMutableDictionary::dictionary();
    id _echoed;
};
// The property is called "Echoed", exactly like the preference's key, because without a controller
// key the key path is the key alone.
VORN_DEFINE_CLASS(PreferenceController, NSObject)
VORN_PROPERTIES(PreferenceController,
    VORN_READONLY_PROPERTY(settings, &PreferenceController::settings),
    VORN_PROPERTY(Echoed, &PreferenceController::echoed, &PreferenceController::setEchoed))

}  // namespace

TEST(TQPreference, MirrorsItsValueInAController) {
    Ref<PreferenceController> controller = make<PreferenceController>();
    TQPreference* mirrored = TQPreference::preferenceForKey(NS("Mirrored"));
    // The path becomes "settings.Mirrored", which ends in the controller's mutable dictionary.
    mirrored->setController_key(controller, NS("settings"));
    mirrored->setIntValue(4);
    EXPECT_EQ(text(controller->settings()->objectForKey(NS("Mirrored"))), "4");
    mirrored->restoreDefaultValue();
    // A removal reaches the controller as a null value, which takes the entry out of the
    // dictionary.
    EXPECT_FALSE(controller->settings()->objectForKey(NS("Mirrored")));

    TQPreference* echoed = TQPreference::preferenceForKey(NS("Echoed"));
    echoed->setController_key(controller, nullptr);
    // The outer set caches and writes "typed" and then calls the controller, which sets its own
    // text. That inner set replaces both the cache and the stored value and skips the controller,
    // so one echo is counted and the inner text remains.
    echoed->setStringValue(NS("typed"));
    EXPECT_EQ(controller->echoes, 1) << "the controller's own set is not passed back to it";
    EXPECT_EQ(text(controller->echoed()), "typed");
    EXPECT_EQ(text(echoed->objectValue()), "changed by the controller");
    // Preferences live as long as the process and this controller does not, so both are detached,
    // and before the last restore, which would otherwise echo again.
    echoed->setController_key(nullptr, nullptr);
    mirrored->setController_key(nullptr, nullptr);
    echoed->restoreDefaultValue();
}

TEST(TQPreferenceWrapper, ForwardsEachCallAndKeyPathToThePreference) {
    TQPreferenceWrapper* wrapper = TQPreferenceWrapper::sharedPreferenceWrapper();
    EXPECT_EQ(wrapper, TQPreferenceWrapper::sharedPreferenceWrapper());
    registerDefaults({{NS("Wrapped"), NSNumber::numberWithBool(true)}});
    EXPECT_EQ(wrapper->preferenceForKey(NS("Wrapped")), TQPreference::preferenceForKey(NS("Wrapped")));
    // True comes from the registered default, as nothing has been stored under this key yet.
    EXPECT_TRUE(wrapper->boolForKey(NS("Wrapped")));
    wrapper->setInteger_forKey(12, NS("Wrapped"));
    EXPECT_EQ(wrapper->integerForKey(NS("Wrapped")), 12);
    EXPECT_EQ(text(wrapper->valueForKeyPath(NS("Wrapped"))), "12");
    // Puts the wrapper one step down a key path: the dictionary answers "preferences" and the
    // wrapper answers "Wrapped", for reading and for setting.
    Ref<NSDictionary> holder = NSDictionary::dictionaryWithObject_forKey(wrapper, NS("preferences"));
    EXPECT_EQ(text(holder->valueForKeyPath(NS("preferences.Wrapped"))), "12");
    holder->setValue_forKeyPath(NS("set by key path"), NS("preferences.Wrapped"));
    EXPECT_EQ(text(wrapper->stringForKey(NS("Wrapped"))), "set by key path");
    wrapper->removeObjectForKey(NS("Wrapped"));
    EXPECT_TRUE(wrapper->boolForKey(NS("Wrapped")));
    // The registration domain still holds the default, untouched by the values set and removed
    // above.
    EXPECT_EQ(text(wrapper->volatileDomainForName(NSRegistrationDomain)->objectForKey(NS("Wrapped"))), "1");
    EXPECT_TRUE(wrapper->synchronize());
}

// Run under ThreadSanitizer as well: readers and writers of one preference on four threads, with
// defaults registered meanwhile.
TEST(TQPreference, ReadsAndSetsFromSeveralThreadsAtOnce) {
    TQPreference* shared = TQPreference::preferenceForKey(NS("Hammered"));
    // The registered -1 lies outside the range the threads write, so it can only come from the
    // default.
    registerDefaults({{NS("Hammered"), NSNumber::numberWithInt(-1)}});
    std::atomic<bool> sawForeignValue{false};
    std::vector<std::thread> threads;
    for (int thread = 0; thread < 4; ++thread) {
        threads.emplace_back([&, thread] {
            for (int round = 0; round < 60; ++round) {
                // Gives each thread a range of its own: 0 to 59, 1000 to 1059, 2000 to 2059 and
                // 3000 to 3059.
                int written = thread * 1000 + round;
                shared->setIntValue(written);
                int read = shared->intValue();
                if (read != written)
                    sawForeignValue = true;
                // Another thread may set or restore between the write and the read, so the value
                // read need not be the one written. It can only be the default -1 or something
                // from the four ranges, at most 3059.
                EXPECT_GE(read, -1);
                EXPECT_LT(read, 4000);
                // Happens in rounds 0, 20 and 40 of each thread, so the generation moves while
                // other threads are reading and refreshing.
                if (round % 20 == 0)
                    registerDefaults({{NS("Hammered"), NSNumber::numberWithInt(-1)}});
                if (round % 10 == 0)
                    shared->restoreDefaultValue();
                // The result has no fixed answer here; the call is made to bring the cached
                // default into the contention.
                shared->hasNonDefaultValue();
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // The threads are finished, so the outcome is fixed again: without a user's value only the
    // registered -1 is left.
    shared->restoreDefaultValue();
    EXPECT_EQ(shared->intValue(), -1);
}
