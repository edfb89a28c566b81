/*
 * Checks that identities compare by entity object and key value, work as dictionary keys and
 * describe themselves in the expected form. A second test checks that a fetch request holds on to
 * its reason, predicate and entity.
 */
#include "object-database/VYVObjectID.h"

#include <gtest/gtest.h>

#include <regex>

#include "object-database/TestSupport/VYVTestModel.h"
#include "object-database/VYVFetchRequest.h"
#include "platform/Foundation/Foundation.h"

using namespace vorn_test;

TEST(VYVObjectID, EqualByEntityObjectAndKeyValue) {
    Ref<VYVModel> model = fixtureModel();
    Ref<VYVModel> otherModel = fixtureModel();
    VYVEntity* task = model->entityNamed(NS("Task"));
    auto a = make<VYVObjectID>(task, NSString::stringWithUTF8String("abc"));
    auto b = make<VYVObjectID>(task, NS("abc"));
    EXPECT_TRUE(a->isEqual(b));
    EXPECT_EQ(a->hash(), b->hash());
    EXPECT_FALSE(a->isEqual(make<VYVObjectID>(task, NS("abd"))));
    EXPECT_FALSE(a->isEqual(make<VYVObjectID>(model->entityNamed(NS("Folder")), NS("abc"))));
    // An entity of the same name from another model is a different object, so the identities
    // differ even with equal keys.
    EXPECT_FALSE(a->isEqual(make<VYVObjectID>(otherModel->entityNamed(NS("Task")), NS("abc"))));
    EXPECT_FALSE(a->isEqual(NS("abc")));
    EXPECT_EQ(a->copy().get(), a.get());

    auto registry = NSMutableDictionary::dictionary();
    registry->setObject_forKey(NS("found"), a);
    // Stored under one identity and found through the other, which needs both equal hashes and
    // isEqual.
    EXPECT_TRUE(registry->objectForKey(b)->isEqual(NS("found")));

    std::string description = a->description()->UTF8String();
    EXPECT_TRUE(std::regex_match(description, std::regex("<VYVObjectID:0x[0-9a-f]+ Task/abc>"))) << description;
    EXPECT_THROW(a->URIRepresentation(), NSException);
}

TEST(VYVFetchRequest, KeepsItsParts) {
    Ref<VYVModel> model = fixtureModel();
    auto request = make<VYVFetchRequest>();
    request->setEntity(model->entityNamed(NS("Task")));
    // A mutable string shows whether the request keeps its own copy: changing it to "changed" must
    // leave the reason at "first".
    auto reason = NSMutableString::stringWithString(NS("first"));
    request->setReason(reason);
    reason->setString(NS("changed"));
    EXPECT_TRUE(request->reason()->isEqualToString(NS("first")));
    request->setReason(NS("second"));
    EXPECT_TRUE(request->reason()->isEqualToString(NS("second")));
    request->setPredicate(NSPredicate::predicateWithValue(false));
    // Null must clear the predicate set just before.
    request->setPredicate(nullptr);
    EXPECT_EQ(request->predicate(), nullptr);
    EXPECT_EQ(request->entity(), model->entityNamed(NS("Task")));
}
