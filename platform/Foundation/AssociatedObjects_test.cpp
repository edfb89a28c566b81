/*
 * Checks the policies and the lifetime of associated values with a class that counts its living
 * instances. One owner carries a held, an assigned and a copied value, and the count is read after
 * each replacement and after the owner has gone.
 */
#include <gtest/gtest.h>

#include "platform/Foundation/AssociatedObjects.h"
#include "platform/Foundation/NSMutableString.h"

namespace {

// Counts how many of its kind are alive.
struct Tracked : NSObject {
    static inline int alive = 0;
    Tracked() { ++alive; }
    ~Tracked() override { --alive; }
};

// Only the addresses matter as keys; the contents are not read.
char heldKey, assignedKey, copiedKey;

TEST(AssociatedObjects, HoldCopyOrAssignByPolicyAndGoWithTheirObject) {
    auto value = make<Tracked>();
    auto text = NSMutableString::stringWithString(NS("draft"));
    {
        auto owner = make<NSObject>();
        // The temporary reference ends with this statement, so the association alone keeps the
        // object alive. With value, that makes two.
        objc_setAssociatedObject(owner.get(), &heldKey, make<Tracked>().get(), OBJC_ASSOCIATION_RETAIN_NONATOMIC);
        objc_setAssociatedObject(owner.get(), &assignedKey, value.get(), OBJC_ASSOCIATION_ASSIGN);
        objc_setAssociatedObject(owner.get(), &copiedKey, text.get(), OBJC_ASSOCIATION_COPY);
        EXPECT_EQ(Tracked::alive, 2) << "the held value lives on with the owner";
        EXPECT_EQ(objc_getAssociatedObject(owner.get(), &assignedKey), value.get());
        text->appendString(NS(" changed"));
        auto* copied = cast<NSString>(objc_getAssociatedObject(owner.get(), &copiedKey));
        ASSERT_TRUE(copied);
        EXPECT_TRUE(copied->isEqualToString(NS("draft")));
        // The same key on another object finds nothing.
        EXPECT_EQ(objc_getAssociatedObject(make<NSObject>().get(), &heldKey), nullptr);

        // Replacing or clearing a held value releases it.
        objc_setAssociatedObject(owner.get(), &heldKey, nullptr, OBJC_ASSOCIATION_RETAIN);
        EXPECT_EQ(Tracked::alive, 1);
        objc_setAssociatedObject(owner.get(), &heldKey, make<Tracked>().get(), OBJC_ASSOCIATION_RETAIN);
        EXPECT_EQ(Tracked::alive, 2);
    }
    EXPECT_EQ(Tracked::alive, 1) << "released with the owner; the assigned value is its owner's";
}

}  // namespace
