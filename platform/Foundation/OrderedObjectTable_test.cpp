/*
 * Checks the table directly, without the collections built on it. Tables are filled with string
 * keys and values, changed, and written out as one line, so that a comparison covers contents and
 * insertion order together. The tests cover three things: that tables sharing storage separate
 * when either changes, that sharing adds no retain to a key, and that lookups hold while a table
 * moves between scanning and its index.
 */
#include "platform/Foundation/OrderedObjectTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/Foundation/Foundation.h"

namespace {

Ref<NSString> text(const char* utf8) { return NSString::stringWithUTF8String(utf8); }

OrderedObjectTable tableOf(std::initializer_list<std::pair<const char*, const char*>> entries) {
    OrderedObjectTable table;
    for (const auto& [key, value] : entries)
        table.set(text(key), text(value));
    return table;
}

// "a=1 b=2", in the table's order.
std::string listing(const OrderedObjectTable& table) {
    std::string out;
    for (const auto& entry : table) {
        if (!out.empty())
            out += " ";
        // Both casts are unchecked and the value is dereferenced, so a table given to listing must
        // hold strings only and no key added by insert alone, which would have a null value.
        out += static_cast<NSString*>(entry.key.get())->UTF8String() + "=" +
               static_cast<NSString*>(entry.value.get())->UTF8String();
    }
    return out;
}

}  // namespace

TEST(OrderedObjectTable, CopiesStayApartWhicheverOneChanges) {
    struct Case {
        const char* name;
        std::function<void(OrderedObjectTable&)> change;
        const char* changed;
    };
    // The last case inserts a key that is already there: the contents stay the same, yet insert
    // takes its own storage before it looks, so the separation is exercised there too.
    const Case cases[] = {
        {"adding", [](OrderedObjectTable& table) { table.set(text("d"), text("4")); }, "a=1 b=2 c=3 d=4"},
        {"replacing", [](OrderedObjectTable& table) { table.set(text("b"), text("9")); }, "a=1 b=9 c=3"},
        {"removing", [](OrderedObjectTable& table) { EXPECT_TRUE(table.remove(text("b"))); }, "a=1 c=3"},
        {"clearing", [](OrderedObjectTable& table) { table.clear(); }, ""},
        {"inserting", [](OrderedObjectTable& table) { table.insert(text("c")); }, "a=1 b=2 c=3"},
    };
    for (const Case& c : cases) {
        // Both directions matter: the table that changes must leave the shared storage to the
        // other, whether it was the source of the copy or its result.
        for (bool changeTheCopy : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (changeTheCopy ? " the copy" : " the original"));
            OrderedObjectTable original = tableOf({{"a", "1"}, {"b", "2"}, {"c", "3"}});
            OrderedObjectTable copy = original;
            c.change(changeTheCopy ? copy : original);
            const OrderedObjectTable& changed = changeTheCopy ? copy : original;
            const OrderedObjectTable& kept = changeTheCopy ? original : copy;
            EXPECT_EQ(listing(changed), c.changed);
            EXPECT_EQ(listing(kept), "a=1 b=2 c=3");
            EXPECT_EQ(kept.find(text("b"))->value->description()->UTF8String(), "2");
            // Only clearing loses "a", and it is also the only case that leaves a count of zero.
            EXPECT_EQ(changed.find(text("a")) != nullptr, changed.count() > 0);
        }
    }
}

TEST(OrderedObjectTable, ACopyHoldsItsMembersOnlyOnceItChanges) {
    Ref<NSString> key = text("key");
    OrderedObjectTable original;
    original.insert(key);
    // Sampled after the insert, so it includes the reference that the table's entry holds.
    int32_t held = key->retainCount();
    OrderedObjectTable copy = original;
    EXPECT_EQ(key->retainCount(), held);
    copy.insert(text("other"));
    // The change gave the copy its own entries, and its entry for the key retains the key once
    // more.
    EXPECT_EQ(key->retainCount(), held + 1);
    original.clear();
    // The original was by then the sole holder of the first storage, so clearing it freed that
    // storage and its reference to the key.
    EXPECT_EQ(key->retainCount(), held);
    EXPECT_TRUE(copy.find(key));
}

// Small tables scan their entries and larger ones index them: a table that grows past a few
// dozen entries, shrinks back to two (compacting on the way) and grows again finds every key it
// holds, with its value, and none it lost, in insertion order throughout.
TEST(OrderedObjectTable, FindsItsKeysWhileGrowingAndShrinking) {
    const size_t most = 24;
    auto key = [](size_t i) { return text(("k" + std::to_string(i)).c_str()); };
    OrderedObjectTable table;
    std::vector<size_t> held;
    auto expectHeld = [&](const char* step) {
        SCOPED_TRACE(std::string(step) + " with " + std::to_string(held.size()) + " entries");
        std::string expected;
        for (size_t i : held) {
            // A failed ASSERT_TRUE leaves only this lambda; the loops outside go on to their next
            // step.
            const OrderedObjectTable::Entry* entry = table.find(key(i));
            ASSERT_TRUE(entry);
            EXPECT_EQ(static_cast<NSString*>(entry->value.get())->UTF8String(), std::to_string(i));
            expected += (expected.empty() ? "k" : " k") + std::to_string(i) + "=" + std::to_string(i);
        }
        EXPECT_EQ(listing(table), expected);
        EXPECT_EQ(table.count(), held.size());
        // Keys run from k0 to k23, so k25 is never in the table.
        EXPECT_FALSE(table.find(key(most + 1)));
    };
    for (size_t i = 0; i < most; ++i) {
        table.set(key(i), text(std::to_string(i).c_str()));
        // The insert must find the key just set and leave its value alone, which expectHeld reads
        // next.
        EXPECT_FALSE(table.insert(key(i)));
        held.push_back(i);
        expectHeld("growing");
    }
    while (held.size() > 2) {
        // Removing the oldest first leaves the gaps at the front. The 13th removal leaves 11 live
        // entries against 13 gaps and compacts the table; nine more leave two against nine and
        // compact it again, back to a size that is scanned.
        EXPECT_TRUE(table.remove(key(held.front())));
        EXPECT_FALSE(table.find(key(held.front())));
        held.erase(held.begin());
        expectHeld("shrinking");
    }
    for (size_t i = 0; i < most; ++i) {
        // k22 and k23 survived, so they stay in front and k0 to k21 are appended behind them. The
        // ninth entry brings the index back.
        if (std::find(held.begin(), held.end(), i) == held.end()) {
            table.set(key(i), text(std::to_string(i).c_str()));
            held.push_back(i);
        }
        expectHeld("growing again");
    }
}
