/*
 * Tests the naming, indentation, description, cloning, lookup and validation helpers on real model
 * objects in a test store. Each test builds its objects through the fixture, where the first
 * argument serves as the primary key and the optional pairs set further values. Deletion tests
 * save first, so that they delete stored objects rather than freshly inserted ones.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/NSObject+TQMExtensions.h"
#include "model/TQMErrors.h"
#include "model/TQMObject+Names.h"
#include "model/TestSupport/TQMStoreTest.h"
#include "model/VYVObject+TQMExtensions.h"
#include "platform/Foundation/NSException.h"

using namespace tqm_test;

namespace {

class TQMObjectHelpersTest : public TQMStoreTest {
protected:
    // Turns null into visible text, so a failed comparison prints a result instead of reading
    // through a null pointer.
    static std::string text(NSString* value) { return value ? value->UTF8String() : "(null)"; }
};

TEST_F(TQMObjectHelpersTest, EmptyNamesShowTheirKindsPlaceholder) {
    // The local variable hides the fixture's method of the same name already in its own
    // initializer, hence the explicit this.
    TQMProjectInfo* project = this->project("p", {});
    // The name is emptied on the project's task, and the project itself must then show the
    // placeholder too.
    project->task()->setName(NS(""));
    // Two objects of the same class get different placeholders: one under a project is an action,
    // one in the inbox an item.
    TQMTask* action = task("a", {{TQMNameKey, NS("")}, {TQMParentKey, project->task()}});
    TQMTask* item = task("i", {{TQMNameKey, NS("")}, {TQMInInboxKey, yes()}});
    TQMContext* context = contextObject("c", {{TQMNameKey, NS("")}});
    TQMFolder* folder = folderObject("f", {{TQMNameKey, NS("")}});
    struct Case {
        NSObject* object;
        const char* expected;
    } cases[] = {{project, "untitled project"}, {project->task(), "untitled project"}, {action, "untitled action"},
                 {item, "untitled item"},       {context, "untitled context"},        {folder, "untitled folder"}};
    for (const Case& c : cases) {
        // Starts with the opposite of the expected flag, so the check proves that the call wrote
        // it.
        bool placeholder = false;
        EXPECT_EQ(text(TQMNameOrEmptyNameString(c.object, &placeholder)), c.expected);
        EXPECT_TRUE(placeholder) << c.expected;
    }
    // Starts true for the same reason: a real name has to clear the flag.
    bool placeholder = true;
    EXPECT_EQ(text(TQMNameOrEmptyNameString(task("named"), &placeholder)), "named");
    EXPECT_FALSE(placeholder);
    EXPECT_FALSE(TQMNameOrEmptyNameString(nullptr, &placeholder));
    EXPECT_FALSE(placeholder);
}

TEST_F(TQMObjectHelpersTest, IndentedNamesFollowTheParentOrTheProjectsFolder) {
    TQMFolder* top = folderObject("Top");
    TQMFolder* sub = folderObject("Sub", {{TQMParentKey, top}});
    // The filed project indents because it has a folder, the loose one has none; the action
    // indents under the loose project's task.
    TQMProjectInfo* filed = project("Filed", {{TQMFolderKey, sub}});
    TQMProjectInfo* loose = project("Loose");
    TQMTask* action = task("Act", {{TQMParentKey, loose->task()}});
    EXPECT_EQ(text(top->indentedName()), "Top");
    EXPECT_EQ(text(sub->indentedName()), "  Sub");
    EXPECT_EQ(text(filed->task()->indentedName()), "  Filed");
    EXPECT_EQ(text(loose->task()->indentedName()), "Loose");
    EXPECT_EQ(text(action->indentedName()), "  Act");
    // Folders indent by their parent whatever key is asked.
    EXPECT_EQ(text(indentedStringForNameKey_parentKey(sub, TQMNameKey, TQMFolderKey)), "  Sub");
}

TEST_F(TQMObjectHelpersTest, ShortDescriptionsNameTheObjectOrWhyThereIsNoName) {
    TQMTask* action = task("k1", {{TQMNameKey, NS("Call")}});
    std::string described = text(action->shortDescription());
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    // The pointer that follows differs from run to run and is left out of the checks.
    EXPECT_EQ(described.rfind("<TQMTask:", 0), 0u) << described;
    EXPECT_NE(described.find(" - k1 'Call'>"), std::string::npos) << described;
    ASSERT_TRUE(save());
    ASSERT_TRUE(context->deleteObject_error(action, nullptr));
    EXPECT_NE(text(action->shortDescription()).find("'DELETED OR INVALIDATED'"), std::string::npos);
}

TEST_F(TQMObjectHelpersTest, ClonesCopyTheGivenKeysUnderAFreshKey) {
    TQMContext* home = contextObject("home");
    TQMTask* source = task("src", {{TQMNameKey, NS("Water plants")}, {TQMContextKey, home}});
    Ref<VYVObject> clone = cloneWithKeys(source, {TQMNameKey, TQMContextKey});
    ASSERT_TRUE(cast<TQMTask>(clone.get()));
    EXPECT_NE(keyOf(clone), "src");
    EXPECT_TRUE(clone->valueForKey(TQMNameKey)->isEqual(NS("Water plants")));
    EXPECT_EQ(clone->valueForKey(TQMContextKey).get(), home);
    // The due date was not among the given keys, and an empty key list is an error rather than a
    // bare copy.
    EXPECT_FALSE(clone->valueForKey(TQMDateDueKey));
    EXPECT_THROW(cloneWithKeys(source, {}), NSException);
}

TEST_F(TQMObjectHelpersTest, LookupFindsLiveObjectsOnly) {
    TQMTask* action = task("a1");
    ASSERT_TRUE(save());
    Ref<NSError> error;
    // Compares pointers: the lookup must return the very object the context already holds.
    EXPECT_EQ(lookupObjectWithPersistentIdentifier_entityName_inContext_error(NS("a1"), TQMTaskEntityName, context, &error)
                  .get(),
              action);
    EXPECT_FALSE(lookupObjectWithPersistentIdentifier_entityName_inContext_error(NS("missing"), TQMTaskEntityName,
                                                                                 context, &error));
    // An unknown key is not a failure, so the error stays null.
    EXPECT_FALSE(error);
    // The deletion is not saved, yet the lookup must no longer find the object.
    ASSERT_TRUE(context->deleteObject_error(action, nullptr));
    EXPECT_FALSE(lookupObjectWithPersistentIdentifier_entityName_inContext_error(NS("a1"), TQMTaskEntityName, context,
                                                                                 &error));
}

TEST_F(TQMObjectHelpersTest, ValidatedValuesAreSetOnlyWhenTheirValidationPasses) {
    TQMContext* top = contextObject("top");
    TQMContext* below = contextObject("below", {{TQMParentKey, top}});
    Ref<NSError> error;
    // Putting top under below, its own child, would close a cycle of parents, so validation
    // refuses it and top keeps no parent.
    EXPECT_FALSE(setValidatedValue_forKey_error(top, below, TQMParentKey, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), TQMModelErrorInvalidParent);
    EXPECT_FALSE(top->parent());
    TQMContext* other = contextObject("other");
    // Passing null for the error is allowed, and a valid parent replaces the old one.
    EXPECT_TRUE(setValidatedValue_forKey_error(below, other, TQMParentKey, nullptr));
    EXPECT_EQ(below->parent(), other);
    EXPECT_TRUE(setValidatedValue_forKey_error(below, NS("renamed"), TQMNameKey, nullptr));
    EXPECT_TRUE(below->name()->isEqual(NS("renamed")));
}

}  // namespace
