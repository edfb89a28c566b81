// One visit of the action editor with several edits (the name, the flag, a context found by its
// letters and a project created by typing its name), read from outside: Python's zipfile and
// xml.etree find exactly one new transaction zip holding exactly the visit's changes, sqlite3
// finds them in the cache, and one undo puts the cache's row back as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "app/Classes/Editors/Action/ActionEditorInfoTab.h"
#include "app/Classes/Editors/ToOneRelationshipController.h"
#include "app/TestSupport/EditorFixture.h"
#include "app/TestSupport/EditorsOracle.h"
#include "object-database/VYVDatabase.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UINavigationController.h"
#include "platform/UIKit/UISearchBar.h"
#include "sync/TestSupport/XMLTestDocuments.h"
#include "sync/XMLData/XMLDataStore.h"

namespace {

// A transaction's elements by identifier (which may hold spaces): "ENTITY OP" and then
// "TAG VALUE" for each child.
using Elements = std::map<std::string, std::vector<std::string>>;

// Lines indented by two spaces belong to the last unindented line before them. "task update a b"
// followed by "  name X" becomes the key "a b" with the values "task update" and "name X".
Elements elementsOf(const std::vector<std::string>& lines) {
    Elements elements;
    // Points into the map. This stays valid as further elements are added, because std::map does
    // not move its values.
    std::vector<std::string>* current = nullptr;
    for (const std::string& line : lines) {
        if (line.starts_with("  ")) {
            // An indented line before the first header has no element to belong to and is dropped.
            if (current)
                current->push_back(line.substr(2));
            continue;
        }
        // Finds the second space; what follows it is the identifier, spaces included. In "task
        // update a b" that is position 11, so the key starts at 12.
        const size_t afterOperation = line.find(' ', line.find(' ') + 1);
        current = &elements[line.substr(afterOperation + 1)];
        current->push_back(line.substr(0, afterOperation));
    }
    return elements;
}

// Matches whole lines, so "name Kitchen" is not found in "name Kitchen sink".
bool has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Gives the primary key as text, the form in which the transaction's lines name an object.
std::string identifierOf(NSObject* object) {
    return cast<VYVObject>(object)->objectID()->primaryKey()->description()->UTF8String();
}

// Looks at the package and the cache by their paths on disk, so the checks see what was really
// written and not what the objects in memory say.
class ActionEditorVisit_Integration : public vorn_test::EditorFixture {
protected:
    std::string packagePath() { return AppController::localDataStorePath()->UTF8String(); }
    std::string cachePath() { return controller->dataStore()->database()->connectedURL()->path()->UTF8String(); }
    // One row of the cache as the oracle prints it: fields separated by bars, "-" for an absent
    // one, and "missing" when no row has the name.
    std::string cacheRow(const char* name) { return vorn_test::editorsOracleLine({"task", cachePath(), name}); }

    // The to-one picker of the open popover, with the text typed and the refilter run.
    ToOneRelationshipController* typeInto(UIPopoverController* popover, const char* text) {
        // Goes from popover to navigation controller to the picker on top. A missing step gives
        // null, which the tests assert on before using the picker.
        auto* navigation = popover ? cast<UINavigationController>(popover->contentViewController()) : nullptr;
        auto* picker = navigation ? cast<ToOneRelationshipController>(navigation->topViewController()) : nullptr;
        if (!picker)
            return nullptr;
        picker->searchBar()->setText(NSString::stringWithUTF8String(text));
        // Calls the search bar's delegate method directly with the new text. Advancing by zero
        // then runs the refilter that is due, so matches() is up to date on return.
        picker->searchBar_textDidChange(picker->searchBar(), picker->searchBar()->text());
        host.advance(0);
        return picker;
    }
};

TEST_F(ActionEditorVisit_Integration, OneVisitIsOneTransactionOfItsChangesAndOneUndoRevertsTheCache) {
    window->setHidden(false);
    TQMTask* action = inboxTask("call the plumber");
    // A second context that "pho" must filter out; without it, a single match would prove nothing.
    contextObject("Office");
    TQMContext* phone = contextObject("Phone");
    settle();
    // Names taken before the visit. The transaction under test is found as the difference from
    // this list.
    const std::vector<std::string> zipsBefore = xml_test::zipNames(packagePath());
    const std::string rowBefore = cacheRow("call the plumber");
    // The starting row: name, not flagged, in the inbox, with no context and no project. The same
    // string is what the undo must bring back.
    ASSERT_EQ(rowBefore, "call the plumber|0|1|-|-|-");

    Ref<ActionEditor> editor = make<ActionEditor>();
    editor->setAction(action);
    editor->presentEditorAnimated(false);
    editor->selectEditorTabWithTag_animated(1, false);
    endEvent();
    editor->nameEditField()->setText(NS("Call the plumber about the tap"));
    editor->nameEditFieldDidEndEditing();
    endEvent();
    auto* info = cast<ActionEditorInfoTab>(editor->editorTabWithTag(1));
    info->toggleFlaggedStatus(nullptr);
    endEvent();
    info->showContextPopover(info->contextButton());
    host.advance(0.5);
    ToOneRelationshipController* contexts = typeInto(info->contextPopover(), "pho");
    ASSERT_NE(contexts, nullptr);
    // With one match left, row 0 of section 0 can only be Phone.
    ASSERT_EQ(contexts->matches()->count(), 1u);
    contexts->chooseRowAtIndexPath(indexPathForRow_inSection(0, 0).get());
    host.advance(0.5);
    info->showProjectPopover(info->projectButton());
    host.advance(0.5);
    ToOneRelationshipController* projects = typeInto(info->projectPopover(), "Kitchen");
    ASSERT_NE(projects, nullptr);
    // No project is called Kitchen, so nothing matches. The row chosen is in section 1, which
    // creates a project from the typed name; the "task insert" checked below is its result.
    projects->chooseRowAtIndexPath(indexPathForRow_inSection(0, 1).get());
    host.advance(0.5);
    EXPECT_EQ(xml_test::zipNames(packagePath()), zipsBefore) << "nothing is saved while the visit lasts";
    // Ends the visit. The clock then advances so that the save has taken place before the package
    // is listed again.
    editor->done(nullptr);
    host.advance(1);

    const std::vector<std::string> zipsAfter = xml_test::zipNames(packagePath());
    const std::vector<std::string> added = vorn_test::addedNames(zipsBefore, zipsAfter);
    ASSERT_EQ(added.size(), 1u) << "the visit is one transaction";
    const std::vector<std::string> lines = vorn_test::editorsOracle({"transaction", packagePath() + "/" + added.front()});
    SCOPED_TRACE(::testing::PrintToString(lines));
    Elements elements = elementsOf(lines);
    // The new project is reached through the action's parent, since a project takes part in the
    // outline as a task.
    auto* kitchen = cast<TQMTask>(action->parent());
    ASSERT_NE(kitchen, nullptr);
    const std::string actionID = identifierOf(action), kitchenID = identifierOf(kitchen);
    // Besides the two changed objects the transaction only names the context the action now
    // refers to, as a reference.
    EXPECT_EQ(elements.size(), 3u);
    // Looking up an absent identifier with operator[] adds an empty entry, so the element count is
    // checked before these lookups, and each result is checked for being empty before its first
    // line is read.
    ASSERT_FALSE(elements[identifierOf(phone)].empty());
    EXPECT_EQ(elements[identifierOf(phone)].front(), "context reference");
    const std::vector<std::string>& changed = elements[actionID];
    ASSERT_FALSE(changed.empty());
    EXPECT_EQ(changed.front(), "task update");
    EXPECT_TRUE(has(changed, "name Call the plumber about the tap"));
    EXPECT_TRUE(has(changed, "flagged true"));
    // A reference to another object is written as "@" and its identifier.
    EXPECT_TRUE(has(changed, "context @" + identifierOf(phone)));
    EXPECT_TRUE(has(changed, "task @" + kitchenID)) << "the action lies in the new project";
    const std::vector<std::string>& created = elements[kitchenID];
    ASSERT_FALSE(created.empty());
    EXPECT_EQ(created.front(), "task insert");
    EXPECT_TRUE(has(created, "name Kitchen"));
    EXPECT_EQ(cacheRow("Call the plumber about the tap"), "Call the plumber about the tap|1|0|Phone|Kitchen|active")
        << "renamed, flagged, in the context and in the new project, out of the inbox";

    // A single call has to take back the name, the flag, the context and the project together,
    // since the visit closed as one undo step.
    undoManager()->undo();
    endEvent();
    // Undoing does not remove the visit's zip; it adds another that reverses it, so the count
    // grows by one.
    EXPECT_EQ(xml_test::zipNames(packagePath()).size(), zipsAfter.size() + 1) << "the undo is saved as one more";
    EXPECT_EQ(cacheRow("call the plumber"), rowBefore) << "one undo reverts the whole visit";
    // The project created during the visit goes with the rest of the step.
    EXPECT_EQ(cacheRow("Kitchen"), "missing");
}

}  // namespace
