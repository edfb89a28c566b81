// What a tabbed editor tells its tabs: the stored tab put back as the editor appears, the
// editor's save, cancel and dismissal told to every tab while the view events go to the selected
// one, and a tab switch that cuts a running cross-fade short.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/Classes/Editors/Action/ActionEditor.h"
#include "app/TestSupport/EditorFixture.h"
#include "platform/Foundation/NSUserDefaults.h"

using Trace = std::vector<std::string>;

// A tab with a plain view of its own that notes each event it hears as "A willAppear 0".
class TracingEditorTab : public ItemEditorTab {
    VORN_DECLARE_CLASS(TracingEditorTab)
public:
    // Static because the editor builds its tabs from the table, so a test has no chance to hand
    // each one a trace. While it is null, events are dropped.
    static inline Trace* trace = nullptr;

    void setup() override {
        // The view is in place before the base setup runs.
        setView(make<UIView>(CGRectMake(0, 0, 100, 100)).get());
        ItemEditorTab::setup();
    }
    void editorWillDismiss() override { note("willDismiss"); }
    void editorWillCancel() override { note("willCancel"); }
    void editorWillSave() override { note("willSave"); }
    void viewWillAppear(bool animated) override { note("willAppear", animated); }
    void viewDidAppear(bool animated) override { note("didAppear", animated); }
    void viewWillDisappear(bool animated) override { note("willDisappear", animated); }
    void viewDidDisappear(bool animated) override { note("didDisappear", animated); }

private:
    void note(const char* event) {
        if (trace)
            trace->push_back(identifier()->UTF8String() + " " + event);
    }
    // Appends the flag and passes the text on to the overload above, so "willAppear" with false
    // becomes "willAppear 0". The temporary string lives until that call returns.
    void note(const char* event, bool animated) { note((std::string(event) + (animated ? " 1" : " 0")).c_str()); }
};
VORN_DEFINE_CLASS(TracingEditorTab, ItemEditorTab)

// The action editor's panel with three tracing tabs in place of its own.
class TracingTabbedEditor : public ActionEditor {
    VORN_DECLARE_CLASS(TracingTabbedEditor)
public:
    std::span<const EditorTabSpec> tabSpecs() const override {
        // The returned span only points at this array, so the array has to be static to outlive
        // the call. The tags 1 to 3 and the identifiers A to C are what the tests select and store
        // by.
        static constexpr EditorTabSpec specs[] = {
            {"TracingEditorTab", "TracingEditorTab", "A", 1, "A", "InfoEditorUnselected.png", "InfoEditorSelected.png"},
            {"TracingEditorTab", "TracingEditorTab", "B", 2, "B", "DateEditorUnselected.png", "DateEditorSelected.png"},
            {"TracingEditorTab", "TracingEditorTab", "C", 3, "C", "NoteEditorUnselected.png", "NoteEditorSelected.png"},
        };
        return specs;
    }
};
VORN_DEFINE_CLASS(TracingTabbedEditor, ActionEditor)

namespace {

// Gives each test an editor on an inbox task and a trace that the tabs write to.
class TabbedItemEditorForwardingTest : public vorn_test::EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        // Set before the editor exists, so that no event of its tabs is missed.
        TracingEditorTab::trace = &trace;
        editor = make<TracingTabbedEditor>();
        editor->setAction(inboxTask("water the ferns"));
        endEvent();
    }
    void TearDown() override {
        if (editor->isEditorVisible())
            editor->dismissEditorAnimated(false);
        // Lets a running dismissal finish while the tabs can still write to the trace; only then
        // is the pointer cleared, since the trace dies with the fixture.
        host.advance(1);
        TracingEditorTab::trace = nullptr;
        // A tab stored by one test would otherwise be put back in the next one's editor.
        NSUserDefaults::standardUserDefaults()->removeObjectForKey(storedTabKey().get());
        EditorFixture::TearDown();
    }
    Ref<NSString> storedTabKey() {
        return NSString::stringWithFormat(TabbedItemEditorSelectedTabKeyFormat, ActionEditorAutosaveName);
    }
    // Empties the trace as it returns it, so each expectation covers only the events since the
    // previous call.
    Trace take() { return std::exchange(trace, {}); }
    UIView* viewOf(const char* identifier) {
        for (const id& tab : editor->editorTabs()->objects())
            if (cast<ItemEditorTab>(tab.get())->identifier()->isEqual(NSString::stringWithUTF8String(identifier)))
                return cast<ItemEditorTab>(tab.get())->view();
        return nullptr;
    }

    Trace trace;
    Ref<TracingTabbedEditor> editor;
};

// In both cases the editor starts on A, which hears the editor's willAppear before the stored tab
// is looked at. Stored B then causes an unanimated switch, and B hears didAppear twice: once from
// the switch and once from the editor's own appearance. Z matches no tab, so A stays selected.
TEST_F(TabbedItemEditorForwardingTest, TheStoredTabIsPutBackAsTheEditorAppears) {
    const struct {
        const char* stored;
        Trace expected;
    } cases[] = {
        {"B",
         {"A willAppear 0", "A didAppear 0", "A willAppear 0", "A willDisappear 0", "B willAppear 0", "A didDisappear 0",
          "B didAppear 0", "B didAppear 0"}},
        {"Z", {"A willAppear 0", "A didAppear 0", "A willAppear 0", "A didAppear 0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        editor = make<TracingTabbedEditor>();
        editor->setAction(inboxTask(c.stored));
        NSUserDefaults::standardUserDefaults()->setObject_forKey(NSString::stringWithUTF8String(c.stored),
                                                                 storedTabKey().get());
        // Drops whatever building the editor recorded, leaving only the events of the
        // presentation.
        take();
        editor->presentEditorAnimated(false);
        host.advance(1);
        EXPECT_EQ(take(), c.expected);
        editor->dismissEditorAnimated(false);
        host.advance(1);
    }
}

TEST_F(TabbedItemEditorForwardingTest, SaveCancelAndDismissalReachEveryTabAndViewEventsOnlyTheSelectedOne) {
    editor->presentEditorAnimated(false);
    host.advance(1);
    take();
    // Called directly, so the editor stays on screen and no view events mix with these.
    editor->editorWillSave();
    editor->editorWillCancel();
    EXPECT_EQ(take(), (Trace{"A willSave", "B willSave", "C willSave", "A willCancel", "B willCancel", "C willCancel"}))
        << "also the tabs never shown in this visit";
    // Dismissal reaches all three tabs first; then only A, the selected tab, hears the animated
    // disappearance.
    editor->done(nullptr);
    host.advance(1);
    EXPECT_EQ(take(), (Trace{"A willDismiss", "B willDismiss", "C willDismiss", "A willDisappear 1", "A didDisappear 1"}));
}

TEST_F(TabbedItemEditorForwardingTest, ASwitchDuringACrossFadeEndsItAtOnce) {
    editor->presentEditorAnimated(false);
    host.advance(1);
    take();
    editor->selectEditorTabWithTag_animated(1, true);
    EXPECT_EQ(take(), Trace{}) << "the selected tab's button does nothing";

    editor->selectEditorTabWithTag_animated(2, true);
    ASSERT_NE(viewOf("A")->superview(), nullptr) << "A fades out";
    // No time passes between the two selections, so the fade from A to B is still running here.
    editor->selectEditorTabWithTag_animated(3, true);
    EXPECT_EQ(viewOf("A")->superview(), nullptr) << "the running fade ended at once";
    // The fade changed A's alpha, which has to be back at 1 for A to be visible when it is next
    // selected.
    EXPECT_EQ(viewOf("A")->alpha(), 1);
    host.advance(1);
    EXPECT_EQ(viewOf("B")->superview(), nullptr);
    EXPECT_EQ(viewOf("C")->superview(), editor->tabContainerView());
    EXPECT_EQ(editor->selectedEditorTab()->identifier()->UTF8String(), "C");
    // The fade that was cut short sends no did events: neither A's didDisappear nor B's didAppear
    // is in the trace. Only the second switch, which ran to its end, reports both.
    EXPECT_EQ(take(), (Trace{"A willDisappear 1", "B willAppear 1", "B willDisappear 1", "C willAppear 1",
                             "B didDisappear 1", "C didAppear 1"}));
}

}  // namespace
