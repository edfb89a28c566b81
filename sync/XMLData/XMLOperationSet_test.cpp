/*
 * Checks the sorting of changed objects into operations, the merging of two sets, and what the
 * exporter writes for a set. Merging is tested as a table that follows a single object through an
 * earlier and a later set. The sets for the table come from the initializer that keeps them as
 * given, while the other tests go through the one that maps objects first. The last test ties the
 * operations to the op attributes in the exported text.
 */
#include <gtest/gtest.h>

#include "sync/TestSupport/XMLTestSupport.h"
#include "sync/XMLData/TransactionXMLExporter.h"
#include "sync/XMLData/XMLOperationSet.h"

using namespace tqm_test;
using namespace xml_test;

namespace {

class XMLOperationSetTest : public XMLStoreTest {
protected:
    // Lets objects of different classes, such as a project info and a context, be listed together.
    Ref<NSSet> setOf(std::initializer_list<id> objects) { return NSSet::setWithObjects(objects); }
};

TEST_F(XMLOperationSetTest, ProjectInfoStandsAsItsTaskAndAnInsertedAndUpdatedObjectIsAnUpdate) {
    TQMProjectInfo* info = project("p");
    // The project's task has the same key as its info but is a separate object, so the test can
    // pass one as inserted and the other as updated.
    TQMTask* root = object<TQMTask>(TQMTaskEntityName, "p");
    TQMContext* office = contextObject("office");
    Ref<XMLOperationSet> set =
        XMLOperationSet::initWithInsertedObjects_updatedObjects_deletedObjects(setOf({info, office}), setOf({root}), nullptr);
    EXPECT_EQ(set->operationForObject(root), XMLOperationUpdate);
    EXPECT_EQ(set->operationForObject(office), XMLOperationInsert);
    // Once mapped, the inserted info is the same object as the updated task, and the update wins.
    // The info itself must not be found in any of the sets.
    EXPECT_FALSE(set->insertedObjects()->containsObject(root));
    EXPECT_FALSE(set->copyAllObjects()->containsObject(info));
    EXPECT_TRUE(set->hasChanges());
    EXPECT_FALSE(XMLOperationSet::emptySet()->hasChanges());
    EXPECT_EQ(XMLOperationSet::emptySet()->operationForObject(root), XMLOperationReference);
}

// Each row: what the earlier set and the later set do to one object, and what the composition
// answers for it ("-" for no trace).
TEST_F(XMLOperationSetTest, CompositionFollowsTheObjectThroughBothSets) {
    // InsertAndUpdate stands for the state that a delete followed by an insert leaves behind, so
    // that a further delete can be tried on it.
    enum Op { None, Insert, Update, Delete, InsertAndUpdate };
    struct Case {
        Op earlier, later;
        int32_t expected;  // -1: in no set
    } cases[] = {
        {Insert, Insert, XMLOperationInsert},   {Update, Insert, XMLOperationUpdate},
        {Delete, Insert, XMLOperationInsert},   {None, Insert, XMLOperationInsert},
        {Insert, Update, XMLOperationInsert},   {Update, Update, XMLOperationUpdate},
        {Delete, Update, XMLOperationDelete},   {None, Update, XMLOperationUpdate},
        {Insert, Delete, -1},                   {Update, Delete, XMLOperationDelete},
        {Delete, Delete, XMLOperationDelete},   {None, Delete, XMLOperationDelete},
        {InsertAndUpdate, Delete, XMLOperationDelete},
        {Insert, None, XMLOperationInsert},
    };
    TQMContext* subject = contextObject("c");
    // Inside this test the name make means this lambda, not the template that creates objects. For
    // None it passes three nulls, which gives an empty set. It uses the initializer that keeps
    // sets as given, since the mapping one would remove the insert from InsertAndUpdate.
    auto make = [&](Op op) {
        Ref<NSSet> one = setOf({subject});
        return XMLOperationSet::_initWithInsertedObjects_updatedObjects_deletedObjects(
            op == Insert || op == InsertAndUpdate ? one.get() : nullptr,
            op == Update || op == InsertAndUpdate ? one.get() : nullptr, op == Delete ? one.get() : nullptr);
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::to_string(test.earlier) + " then " + std::to_string(test.later));
        Ref<XMLOperationSet> composed = make(test.earlier)->operationSetByAppendingOperations(make(test.later));
        // An insert followed by a delete must leave the three sets empty. Asking for the operation
        // would only answer reference, so the sets are checked through hasChanges.
        if (test.expected < 0) {
            EXPECT_FALSE(composed->hasChanges());
        } else {
            EXPECT_EQ(composed->operationForObject(subject), test.expected);
            // Counts memberships, because operationForObject stops at the first match and would
            // hide an object left behind in a second set. For delete then insert the sum is 1 + 1
            // + 0.
            int sets = composed->insertedObjects()->containsObject(subject) +
                       composed->updatedObjects()->containsObject(subject) +
                       composed->deletedObjects()->containsObject(subject);
            // Only a deleted and re-inserted object stands in two sets.
            EXPECT_EQ(sets, test.earlier == Delete && test.later == Insert ? 2 : 1);
        }
    }
    Ref<XMLOperationSet> alone = make(Update);
    // Compares addresses: appending null must return the very same set, not an equal copy.
    EXPECT_EQ(alone->operationSetByAppendingOperations(nullptr).get(), alone.get());
}

TEST_F(XMLOperationSetTest, ExporterWritesReferencesButNothingThroughADeletedObject) {
    TQMContext* office = contextObject("office");
    TQMContext* home = contextObject("home");
    TQMTask* kept = task("kept", {{TQMContextKey, office}});
    TQMTask* gone = task("gone", {{TQMContextKey, home}});
    ASSERT_TRUE(save());
    // Neither context is in the set, so one can only appear in the output if the exporter reaches
    // it through a task.
    Ref<XMLOperationSet> set = XMLOperationSet::initWithInsertedObjects_updatedObjects_deletedObjects(
        nullptr, setOf({kept}), setOf({gone}));
    Ref<TransactionXMLExporter> exporter = make<TransactionXMLExporter>(set, configuration);
    exporter->setCompressesXML(true);
    Ref<NSError> error;
    std::string xml = utf8(exporter->generateXMLData(&error));
    EXPECT_NE(xml.find("<context id=\"office\" op=\"reference\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("<task id=\"kept\" op=\"update\""), std::string::npos) << xml;
    // The closing slash directly after the op attribute shows that a deleted task is written
    // without content. Its context is therefore never reached, and the next check finds no trace
    // of home.
    EXPECT_NE(xml.find("<task id=\"gone\" op=\"delete\"/>"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("id=\"home\""), std::string::npos) << xml;

    Ref<TransactionXMLExporter> empty = make<TransactionXMLExporter>(XMLOperationSet::emptySet(), configuration);
    empty->setCompressesXML(true);
    std::string joined = utf8(empty->generateXMLData(&error));
    // The leading space keeps a longer attribute name that merely ends in id from matching.
    EXPECT_EQ(joined.find(" id=\""), std::string::npos) << joined;
}

}  // namespace
