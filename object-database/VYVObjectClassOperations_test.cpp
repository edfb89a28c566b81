/*
 * Builds a model of entities with different classes and checks which property names each reports
 * as derived and which as leaving the modification date alone. Operations registered at load time
 * for two test classes shape those sets, which are then compared with a table. The cases cover the
 * defaults, an override of either operation, operations found through a superclass, and an entity
 * without relationships.
 */
#include "object-database/VYVObjectClassOperations.h"

#include <gtest/gtest.h>

#include "object-database/TestSupport/VYVTestModel.h"
#include "object-database/VYVObject.h"
#include "platform/Foundation/Foundation.h"

using namespace vorn_test;

namespace {

// One class adds "rank" to its derived names, one only to its non-date-modifying names, and a
// subclass of the first registers nothing of its own.
class TestRankedObject : public VYVObject {
    VORN_DECLARE_CLASS(TestRankedObject)
};
class TestDatelessRankObject : public VYVObject {
    VORN_DECLARE_CLASS(TestDatelessRankObject)
};
class TestRankedSubobject : public TestRankedObject {
    VORN_DECLARE_CLASS(TestRankedSubobject)
};
VORN_DEFINE_CLASS(TestRankedObject, VYVObject)
VORN_DEFINE_CLASS(TestDatelessRankObject, VYVObject)
VORN_DEFINE_CLASS(TestRankedSubobject, TestRankedObject)

class RankedOperations : public VYVObjectClassOperations {
    // Overrides the derived names alone; "rank" still reaches the non-date-modifying set, because
    // the inherited compute operation calls this one virtually.
    void addDerivedPropertyNames_withEntity(NSMutableSet* names, VYVEntity* entity) override {
        VYVObjectClassOperations::addDerivedPropertyNames_withEntity(names, entity);
        names->addObject(NS("rank"));
    }
};
class DatelessRankOperations : public VYVObjectClassOperations {
    // Adds "rank" only to the set being computed here, so the derived names stay at the defaults.
    void computeNonDateModifyingPropertyNameSet_withEntity(NSMutableSet* names, VYVEntity* entity) override {
        VYVObjectClassOperations::computeNonDateModifyingPropertyNameSet_withEntity(names, entity);
        names->addObject(NS("rank"));
    }
};
VYV_CLASS_OPERATIONS(TestRankedObject, RankedOperations)
VYV_CLASS_OPERATIONS(TestDatelessRankObject, DatelessRankOperations)


}  // namespace

TEST(VYVObjectClassOperations, SubclassesAddDerivedAndNonDateModifyingNames) {
    // The entities share one shape: a "rank" attribute, two to-many relationships and a to-one
    // "parent". "parent" must show up in neither set, since the default operation walks only
    // to-many relationships.
    auto specFor = [](const char* name, const char* className) {
        return EntitySpec{{{"name", name}, {"class", className}},
                          {primaryKey(), {{"name", "rank"}, {"type", "int32"}}},
                          {{{"name", "children"}, {"entity", name}, {"inverse", "parent"}, {"delete", "cascade"}, {"many", "true"}},
                           {{"name", "tasks"}, {"entity", name}, {"inverse", "parent"}, {"delete", "cascade"}, {"many", "true"}},
                           {{"name", "parent"}, {"entity", name}, {"inverse", "children"}, {"delete", "nullify"}}}};
    };
    // The look-up for "Inherited" finds nothing under TestRankedSubobject and goes on to
    // TestRankedObject's operations. "Bare" has a primary key and no relationships, so both its
    // sets must be empty.
    Ref<VYVModel> model = buildModel({specFor("Plain", "VYVObject"), specFor("Ranked", "TestRankedObject"),
                                      specFor("Dateless", "TestDatelessRankObject"), specFor("Inherited", "TestRankedSubobject"),
                                      {{{"name", "Bare"}, {"class", "VYVObject"}}, {primaryKey()}, {}}});
    ASSERT_TRUE(model);
    // Expected names are in alphabetical order, to compare equal with what sortedNames answers.
    // "Dateless" is the one case whose two lists differ.
    struct Case {
        const char16_t* entity;
        std::vector<std::string> derived;
        std::vector<std::string> nonDateModifying;
    } cases[] = {
        {u"Plain", {"children", "tasks"}, {"children", "tasks"}},
        {u"Ranked", {"children", "rank", "tasks"}, {"children", "rank", "tasks"}},
        {u"Dateless", {"children", "tasks"}, {"children", "rank", "tasks"}},
        {u"Inherited", {"children", "rank", "tasks"}, {"children", "rank", "tasks"}},
        {u"Bare", {}, {}},
    };
    for (const Case& c : cases) {
        VYVEntity* entity = model->entityNamed(NSString::stringWithUTF16(c.entity));
        EXPECT_EQ(sortedNames(entity->derivedPropertyNameSet()), c.derived);
        EXPECT_EQ(sortedNames(entity->nonDateModifyingPropertyNameSet()), c.nonDateModifying);
    }
}
