/*
 * Exercises the registry with faults that belong to no context, checking look-up, replacement,
 * removal and order. Integer keys drive the tests of removal and find-or-insert, and string keys
 * the look-up by ASCII text. Expected results are the very objects registered, compared by
 * pointer.
 */
#include "object-database/VYVObjectRegistry.h"

#include <gtest/gtest.h>

#include "object-database/TestSupport/VYVTestModel.h"
#include "platform/Foundation/Foundation.h"

using namespace vorn_test;

namespace {

class VYVObjectRegistryTest : public ::testing::Test {
protected:
    // Makes a new identity at each call, so look-ups in these tests must succeed by equality
    // rather than by pointer.
    Ref<VYVObjectID> identity(int key) { return make<VYVObjectID>(task, NSNumber::numberWithInt(key)); }
    Ref<VYVObject> fault(int key) {
        return make<VYVObject>()->initWithEditingContext_objectID_isFault(nullptr, identity(key), true);
    }

    Ref<VYVModel> model = fixtureModel();
    // Declared after model, because members are initialized in order and this one reads it.
    VYVEntity* task = model->entityNamed(NS("Task"));
    VYVObjectRegistry registry;
};

// Neighbouring keys hash to neighbouring slots, so removals leave runs that later entries must
// close up for every survivor to stay reachable.
TEST_F(VYVObjectRegistryTest, FindsEverySurvivorOfRemovalsInRegistrationOrder) {
    constexpr int keys = 300;
    std::vector<Ref<VYVObject>> objects;
    for (int key = 0; key < keys; ++key) {
        objects.push_back(fault(key));
        registry.setObject(objects.back());
    }
    for (int key = 0; key < keys; key += 3)
        registry.removeObjectForID(identity(key));
    // Removing an identity that was never registered must change nothing.
    registry.removeObjectForID(identity(keys + 1));
    for (int key = 0; key < keys; ++key) {
        VYVObject* found = registry.objectForID(identity(key));
        EXPECT_EQ(found, key % 3 == 0 ? nullptr : objects[static_cast<size_t>(key)].get()) << key;
    }
    // Keys 0, 3, ... 297 are gone, 100 of 300, so 200 remain. That is too few gaps to set off
    // compaction.
    EXPECT_EQ(registry.count(), NSUInteger{keys - keys / 3});

    // Key 1 is still registered, so its replacement takes over the old place; key 0 was removed,
    // so it comes back at the end.
    Ref<VYVObject> replacement = fault(1);
    registry.setObject(replacement);
    Ref<VYVObject> again = fault(0);
    registry.setObject(again);
    EXPECT_EQ(registry.objectForID(identity(1)), replacement.get());
    EXPECT_EQ(registry.dictionary()->count(), registry.count());

    std::vector<Ref<VYVObject>> all = registry.takeAll();
    // 200 survivors and the returned key 0 make 201: key 1's replacement first, then key 2, with
    // key 0 last.
    ASSERT_EQ(all.size(), size_t{keys - keys / 3 + 1});
    EXPECT_EQ(all.front(), replacement);
    EXPECT_EQ(all[1], objects[2]);
    EXPECT_EQ(all.back(), again);
    EXPECT_EQ(registry.count(), 0u);
    EXPECT_EQ(registry.objectForID(identity(2)), nullptr);
}

TEST_F(VYVObjectRegistryTest, FindOrInsertMakesOnlyWhatIsMissing) {
    Ref<VYVObject> registered = fault(7);
    registry.setObject(registered);
    int made = 0;
    auto makeFault = [&](int key) {
        // Takes key by value, since the parameter is gone once makeFault returns, and made by
        // reference, to count the calls.
        return [&, key] {
            ++made;
            return fault(key);
        };
    };
    auto [found, wasMade] = registry.findOrInsert(identity(7), makeFault(7));
    EXPECT_EQ(found, registered.get());
    EXPECT_FALSE(wasMade);
    auto [inserted, insertedWasMade] = registry.findOrInsert(identity(8), makeFault(8));
    EXPECT_TRUE(insertedWasMade);
    // Only key 8 was missing, so the look-up of key 7 must not have called its maker.
    EXPECT_EQ(made, 1);
    EXPECT_EQ(registry.objectForID(identity(8)), inserted);
}

}  // namespace

// Fetched rows are matched by the text of their keys; an identity with a key of another class,
// another entity or other text is not theirs.
TEST_F(VYVObjectRegistryTest, FindsStringKeysByTheirText) {
    VYVEntity* folder = model->entityNamed(NS("Folder"));
    std::vector<Ref<VYVObject>> kept;
    auto registered = [&](VYVEntity* entity, NSObject* key) {
        kept.push_back(make<VYVObject>()->initWithEditingContext_objectID_isFault(nullptr, make<VYVObjectID>(entity, key), true));
        registry.setObject(kept.back());
        return kept.back().get();
    };
    VYVObject* taskAbc = registered(task, NS("abc"));
    VYVObject* folderAbc = registered(folder, NS("abc"));
    // At 32 characters this exceeds the 15 of the short form, so it is matched through the string
    // itself; the table also tries it one character short.
    VYVObject* taskLong = registered(task, NS("a key longer than the short form"));
    // The number 7 must not answer to the text "7", nor the accented key below to its ASCII
    // beginning "caf".
    registered(task, NSNumber::numberWithInt(7));
    registered(task, NS("caf\u00e9"));
    struct Case {
        VYVEntity* entity;
        std::string_view key;
        VYVObject* expected;
    } cases[] = {{task, "abc", taskAbc},
                 {folder, "abc", folderAbc},
                 {task, "ab", nullptr},
                 {task, "abd", nullptr},
                 {task, "7", nullptr},
                 {task, "", nullptr},
                 {task, "caf", nullptr},
                 {task, "a key longer than the short form", taskLong},
                 {task, "a key longer than the short for", nullptr}};
    for (const Case& c : cases)
        EXPECT_EQ(registry.objectForASCIIKey(c.entity, c.key, *NSString::hashOfASCII(c.key)), c.expected) << c.key;
    // Text with non-ASCII bytes has no such hash. For ASCII text the hash must equal the string's
    // own, or look-ups by text would miss registered keys.
    EXPECT_FALSE(NSString::hashOfASCII("caf\xc3\xa9"));
    EXPECT_EQ(*NSString::hashOfASCII("abc"), NS("abc")->hash());
}
