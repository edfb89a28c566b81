// Outline nodes over an open store: the flattened rows of the worked example with their
// identifiers, indents and heights, the sections built from them, the filter hiding a failing
// action's subtree, row counts and expansion bookkeeping.
#include "app/Controllers/OutlineNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Controllers/FlattenedSection.h"
#include "app/Controllers/FlattenedSectionFooterRow.h"
#include "app/TestSupport/TaskQueryFixture.h"
#include "object-database/VYVPredicateBuilding.h"
#include "platform/Foundation/NSDate.h"

namespace {

using Strings = std::vector<std::string>;

// A null object becomes the text "(null)", so a missing identifier shows up as a failed comparison
// instead of a crash.
std::string nodeText(NSObject* object) { return object ? object->description()->UTF8String() : "(null)"; }

// Each row as "identifier height", with " indent N folder|plain" for cap and footer rows.
Strings describeRows(NSArray* rows) {
    Strings lines;
    for (const id& row : rows->objects()) {
        // Rows are of several classes, so the identifier is read by key. An action matches neither
        // cast below and its line is the bare identifier, such as "a"; a nested node gives "P 58".
        std::string line = nodeText(row->valueForKey(NS("persistentIdentifier")));
        if (auto* footer = cast<FlattenedSectionFooterRow>(row.get()))
            line += " indent " + std::to_string(footer->indent()) + (footer->isFolder() ? " folder" : " plain");
        if (auto* node = cast<OutlineNode>(row.get()))
            line += " " + std::to_string(int(node->rowHeight()));
        else if (auto* footer = cast<FlattenedSectionFooterRow>(row.get()))
            line += " " + std::to_string(int(footer->rowHeight()));
        lines.push_back(line);
    }
    return lines;
}

// The store is opened in the constructor, before a test body creates any model object. Each test
// gets a fixture of its own, so what one test collapses does not reach the next.
class OutlineNodes : public vorn_test::TaskQueryFixture {
protected:
    OutlineNodes() { openStore(); }

    TQMTask* action(const char* key, TQMTreeObject* parent, std::initializer_list<std::pair<NSString*, id>> values = {}) {
        TQMTask* made = task(key, values);
        // This is an EXPECT because an ASSERT returns without a value, which a function returning
        // a pointer does not allow.
        EXPECT_TRUE(made->setParent_error(parent, nullptr)) << key;
        return made;
    }

    // The base class is made directly, so these tests record expansion in memory and leave the
    // preference of the main lists alone.
    Ref<OutlineNodeExpansionContext> expansion = make<OutlineNodeExpansionContext>(NSArray::array());
};

TEST_F(OutlineNodes, WorkedExampleFlattensToCapNodesActionsAndFooters) {
    TQMFolder* f = folderObject("F", {{TQMRankKey, NSNumber::numberWithInt(0)}});
    // G is created before P but has the higher rank, so the expected rows put P (1) ahead of G
    // (2).
    TQMFolder* g = folderObject("G", {{TQMRankKey, NSNumber::numberWithInt(2)}, {TQMParentKey, f}});
    TQMProjectInfo* p = project("P", f, {{TQMRankKey, NSNumber::numberWithInt(1)}});
    project("Q", g);
    TQMTask* a = action("a", p->task());
    action("b", a);
    save();
    // This has to come before the nodes are made, because a node takes its expanded state from the
    // context at creation. G then shows its own row and footer, and its project Q gives no row.
    expansion->setCollapsed_forIdentifier(true, NS("G"));

    Ref<OutlineNode> node = make<OutlineNode>(nullptr, f, nullptr, false, expansion.get());
    EXPECT_EQ(describeRows(node->childArray()),
              (Strings{"F [cap row] indent 0 folder 8", "P 58", "a", "b", "P [footer row] indent 1 plain 26", "G 58",
                       "G [footer row] indent 1 folder 26"}));
    // The nested project counts its actions and one more; the collapsed folder nothing.
    EXPECT_EQ(node->expandedChildCount(), 2u + 3u);

    Ref<NSArray> sections = FlattenedSection::sectionsForOutlineNodes(NSArray::arrayWithObject(node));
    // The reads by index below need both sections, so the test stops here when the count differs.
    // One top-level node gives two: its content, then its cap.
    ASSERT_EQ(sections->count(), 2u);
    auto* content = cast<FlattenedSection>(sections->objectAtIndex(0));
    auto* cap = cast<FlattenedSection>(sections->objectAtIndex(1));
    EXPECT_EQ(nodeText(content->persistentIdentifier()), "F");
    EXPECT_EQ(describeRows(content->children()).back(), "F [empty row]");
    EXPECT_EQ(nodeText(cap->persistentIdentifier()), "F cap");
    EXPECT_TRUE(cap->folderCap());
    EXPECT_EQ(describeRows(cap->children()), Strings{"F cap [empty row]"});
    EXPECT_EQ(FlattenedSection::sectionsForOutlineNodes(NSArray::array())->count(), 0u);
}

TEST_F(OutlineNodes, CollapsedNodesYieldTheirOwnRowsOnlyWhenNested) {
    TQMProjectInfo* p = project("P");
    action("a", p->task());
    action("b", p->task());
    action("c", p->task());
    save();

    Ref<OutlineNode> node = make<OutlineNode>(nullptr, p, nullptr, false, expansion.get());
    // A top-level project has neither cap row nor footer row here, unlike the folder in the worked
    // example, so its actions are all there is.
    EXPECT_EQ(describeRows(node->childArray()), (Strings{"a", "b", "c"}));
    // Three actions and one more make 4.
    EXPECT_EQ(node->expandedChildCount(), 4u);
    node->setExpanded(false);
    EXPECT_EQ(node->expandedChildCount(), 0u);
    EXPECT_EQ(node->childArray()->count(), 0u) << "a collapsed top-level node has no rows";
    // Even without rows of its own the collapsed node keeps both sections, and the empty row is
    // all that the first one holds.
    Ref<NSArray> sections = FlattenedSection::sectionsForOutlineNodes(NSArray::arrayWithObject(node));
    EXPECT_EQ(describeRows(cast<FlattenedSection>(sections->objectAtIndex(0))->children()), Strings{"P [empty row]"});
    EXPECT_TRUE(cast<FlattenedSection>(sections->objectAtIndex(1))->sectionCap());
}

TEST_F(OutlineNodes, AnActionThatFailsTheFilterHidesItsSubtree) {
    TQMProjectInfo* p = project("P");
    TQMTask* hidden = action("hidden", p->task());
    action("passesUnderHidden", hidden);
    TQMTask* shown = action("shown", p->task());
    action("passesUnderShown", shown);
    save();
    Ref<OutlineNode> node = make<OutlineNode>(nullptr, p, nullptr, false, expansion.get());
    Ref<NSPredicate> notHidden = VYVKeyPathCompareToValue(TQMNameKey, NSNotEqualToPredicateOperatorType, NS("hidden"));
    // Only the two top-level actions are passed in; the method finds the children itself.
    // "passesUnderHidden" satisfies the predicate by its own name, yet is dropped because its
    // parent fails.
    EXPECT_EQ(describeRows(node->flattenedTasksForTasks_predicate(
                  NSArray::arrayWithObjects({hidden, shown}), notHidden)),
              (Strings{"shown", "passesUnderShown"}));
    controller->setProjectViewStyle(AppViewStyleAll);
    // A node loads its actions when it is made and on reload, so the new view style needs a reload
    // to reach the rows.
    node->reload();
    EXPECT_EQ(describeRows(node->childArray()), (Strings{"hidden", "passesUnderHidden", "shown", "passesUnderShown"}));
}

TEST_F(OutlineNodes, ExpansionChangesAreRecordedOnceUnderTheStoredIdentifier) {
    // The null is passed explicitly, since the shorter constructors would use the default context.
    // With no context the change below still flips the node's own state.
    Ref<OutlineNode> plain = make<OutlineNode>(nullptr, NS("Inbox"), nullptr, false, nullptr);
    EXPECT_TRUE(plain->expanded()) << "no expansion context: expanded";
    plain->setExpanded(false);
    EXPECT_FALSE(plain->expanded());

    Ref<OutlineNode> inbox = make<OutlineNode>(nullptr, NS("Inbox"), nullptr, false, expansion.get());
    inbox->setExpanded(true);
    EXPECT_EQ(expansion->collapsedIdentifiers()->count(), 0u) << "an unchanged value records nothing";
    inbox->setExpanded(false);
    EXPECT_TRUE(expansion->shouldCollapseForIdentifier(NS("Inbox")));
    // A second node made for the same title starts collapsed, which shows that the state travels
    // through the context and not through the first node.
    EXPECT_FALSE(make<OutlineNode>(nullptr, NS("Inbox"), nullptr, false, expansion.get())->expanded());

    Ref<NoContextOutlineNode> noContext = make<NoContextOutlineNode>(nullptr);
    // The two identifiers differ on purpose: the bracketed one names the section, while the stored
    // one is the plain title under which the collapsed state is recorded.
    EXPECT_EQ(nodeText(noContext->persistentIdentifier()), "[No Context]");
    EXPECT_EQ(nodeText(noContext->storedPersistentIdentifier()), "No Context");
    EXPECT_EQ(nodeText(noContext->valueForKey(NS("someUnknownKey"))), "(null)");
}

}  // namespace
