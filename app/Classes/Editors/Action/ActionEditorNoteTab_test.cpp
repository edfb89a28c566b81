// The Note tab in the shared action editor: read-only with live links until tapped, the note
// stored once when editing ends, attachments embedded in a rich note kept, and the move to full
// screen and back with and without the keyboard.
#include <gtest/gtest.h>

#include "app/Classes/Editors/Action/ActionEditorNoteTab.h"
#include "app/Classes/Editors/Action/NoteBackgroundView.h"
#include "app/Classes/Editors/EditorsTestSupport.h"
#include "app/TestSupport/EditorFixture.h"
#include "model/TQMAttachment.h"
#include "platform/Foundation/NSData.h"
#include "platform/UIKit/UIKeyboard.h"
#include "platform/UIKit/UINavigationItem.h"

namespace {

using vorn_test::EditorFixture;
using vorn_test::str;

// Keeps the editor in a member, so the bare tab and text view pointers used by a test stay valid
// until the fixture goes. The undo manager, the host's clock and the task helpers come from
// EditorFixture.
class ActionEditorNoteTabTest : public EditorFixture {
protected:
    // Tag 3 is the Note tab. The clock advances once after presenting and once after selecting, so
    // both have settled before a test touches the tab. The result is null if the selected tab is
    // of another class.
    ActionEditorNoteTab* openNoteTab(TQMTask* action) {
        _editor = make<ActionEditor>();
        ActionEditor* editor = _editor.get();
        editor->setAction(action);
        editor->presentEditorAnimated(false);
        host.advance(1);
        editor->selectEditorTabWithTag_animated(3, false);
        host.advance(1);
        return cast<ActionEditorNoteTab>(editor->selectedEditorTab());
    }
    void TearDown() override {
        // The keyboard outlives the test's window: let it go down before the next test.
        if (UIResponder* responder = UIResponder::currentFirstResponder())
            responder->resignFirstResponder();
        // Gives the keyboard time to finish going down while the editor still exists.
        host.advance(1);
        // A test that never opened the tab has no editor. The action is let go before the base
        // class tears down what it belongs to.
        if (_editor)
            _editor->setAction(nullptr);
        EditorFixture::TearDown();
    }
    ActionEditor* editor() { return _editor.get(); }
    // Reads the stored value from the task, not the text view, so it shows what has been
    // committed. A missing note and an empty one both come back as "".
    std::string note(TQMTask* action) {
        Ref<NSString> text = cast<NSString>(action->valueForKey(NS("plainTextNote")));
        return text ? text->UTF8String() : "";
    }

private:
    Ref<ActionEditor> _editor;
};

TEST_F(ActionEditorNoteTabTest, ATapStartsTypingAndEndingStoresTheNoteAsOneNamedUndoStep) {
    TQMTask* action = inboxTask("Call the bank");
    action->setPlainTextNote(NS("See www.example.com first"));
    settle();
    ActionEditorNoteTab* tab = openNoteTab(action);
    ASSERT_NE(tab, nullptr);
    NoteTextView* textView = tab->textView();
    EXPECT_FALSE(textView->isEditable()) << "links are live until the note is tapped";
    EXPECT_FALSE(textView->detectedLinks().empty());
    EXPECT_EQ(std::string(textView->text()->UTF8String()), "See www.example.com first");

    // A tap on the card's margin reaches the text view and starts typing.
    auto* card = cast<NoteBackgroundView>(tab->textContainerView());
    ASSERT_NE(card, nullptr);
    // The point is 3 from the top edge at mid-width, on the card itself, yet the hit test must
    // answer with the text view.
    EXPECT_EQ(card->hitTest_withEvent(CGPointMake(CGRectGetMidX(card->bounds()), 3), nullptr), textView);
    tap(textView);
    ASSERT_TRUE(textView->isFirstResponder());
    EXPECT_TRUE(textView->isEditable());
    // Puts the caret after the last of the 25 characters, so the typed " today" is appended and
    // nothing is replaced.
    textView->setSelectedRange(NSMakeRange(textView->text()->length(), 0));
    run("text \" today\"");
    EXPECT_EQ(note(action), "See www.example.com first") << "nothing stored while typing";

    // This is the moment the note is stored: the text differs from the task's, so it is written
    // and the undo step gets its name.
    textView->resignFirstResponder();
    EXPECT_FALSE(textView->isEditable()) << "giving up the keyboard makes links live again";
    EXPECT_EQ(note(action), "See www.example.com first today");
    EXPECT_EQ(std::string(undoManager()->undoActionName()->UTF8String()), "Edit Note");

    // Ending again with the same text stores nothing and names no step.
    endEvent();
    // The stack is emptied after the first edit's event has closed, so canUndo below can be true
    // only if the second, unchanged ending registered something.
    undoManager()->removeAllActions();
    tap(textView);
    textView->resignFirstResponder();
    EXPECT_FALSE(undoManager()->canUndo());
}

TEST_F(ActionEditorNoteTabTest, EditingTheTextOfARichNoteKeepsItsEmbeddedAttachment) {
    TQMTask* action = inboxTask("Renew passport");
    Ref<TQMAttachment> photo = TQMAttachment::insertAttachmentWithOwner_name_flatFileContents(
        action, NS("Photo.jpg"), NSData::dataWithBytes_length("jpeg", 4).get());
    // Makes the note rich: text plus one embedded photo. Storing an edit as plain text alone would
    // lose the photo.
    action->setPlainTextNote_attachments_otherAttachmentElements(NS("Old photo"),
                                                                 NSArray::arrayWithObject(photo.get()).get(), nullptr);
    settle();
    ActionEditorNoteTab* tab = openNoteTab(action);
    tap(tab->textView());
    // Replaces the whole text while the view is still being edited. The commit is then asked for
    // directly, without giving up the keyboard first, which is another way for an edit to end.
    tab->textView()->setText(NS("New photo needed"));
    tab->commitInProgressEdits();

    // Filled in by the call below. It may stay null when nothing is embedded, so the count treats
    // null as 0.
    Ref<NSArray> attachments;
    Ref<NSString> text = action->plainTextNoteAndEmbeddedAttachments_otherAttachmentElements(&attachments, nullptr);
    EXPECT_EQ(std::string(text->UTF8String()), "New photo needed");
    ASSERT_EQ(attachments ? attachments->count() : 0u, 1u);
    // Compares pointers: the very attachment made above must still be embedded, not a copy of it.
    EXPECT_EQ(attachments->objectAtIndex(0), photo.get());
}

TEST_F(ActionEditorNoteTabTest, FullScreenFillsTheSplitViewReachesTheKeyboardAndComesBack) {
    TQMTask* action = task("Water the plants");
    settle();
    ActionEditorNoteTab* tab = openNoteTab(action);
    NoteTextView* textView = tab->textView();
    // The view the editor itself lies in. The full screen view is expected to become its sibling
    // here, so it can cover more than the editor.
    UIView* container = editor()->view()->superview();
    tab->exitFullScreen(nullptr);
    EXPECT_FALSE(tab->isFullScreen()) << "Done outside full screen does nothing";

    tap(textView);
    host.advance(1);
    ASSERT_TRUE(editor()->isKeyboardVisible());
    // With the action's name empty, the full screen bar has no name to show and the title checked
    // below is "Note".
    action->setName(NS(""));
    tab->enterFullScreen(nullptr);
    EXPECT_TRUE(tab->isFullScreen());
    EXPECT_FALSE(textView->drawsBorder());
    EXPECT_FALSE(textView->showsPlaceholder()) << "no placeholder while moving";
    // A second request while the first move is still running. The checks after the clock advances
    // expect the outcome of a single entry.
    tab->enterFullScreen(nullptr);
    host.advance(1);
    EXPECT_EQ(std::string(tab->fullScreenNavigationBar()->topItem()->title()->UTF8String()), "Note");
    EXPECT_EQ(textView->superview(), tab->fullScreenTextContainerView());
    EXPECT_EQ(tab->fullScreenView()->superview(), container);
    // The keyboard's frame is in window coordinates, which is what a null view stands for in UIKit
    // conversions. Both rectangles are brought into the container's coordinates before their edges
    // are compared.
    const CGRect keyboard = container->convertRect_fromView(editor()->keyboardFrame(), nullptr);
    const CGRect inContainer = textView->convertRect_toView(textView->bounds(), container);
    EXPECT_EQ(CGRectGetMaxY(inContainer), CGRectGetMinY(keyboard)) << "ends at the keyboard's top";

    textView->resignFirstResponder();
    host.advance(1);
    // The text view's frame is in its superview's coordinates, so matching that superview's bounds
    // means it fills the area up to the edges.
    EXPECT_EQ(str(textView->frame()), str(tab->fullScreenTextContainerView()->bounds()))
        << "without the keyboard it fills the area";

    tab->exitFullScreen(nullptr);
    host.advance(1);
    EXPECT_FALSE(tab->isFullScreen());
    // Coming back must undo the whole move: the text view is in its card again, the full screen
    // view is out of the hierarchy, and border, placeholder and opacity are restored.
    EXPECT_EQ(textView->superview(), tab->textContainerView());
    EXPECT_EQ(tab->fullScreenView()->superview(), nullptr);
    EXPECT_TRUE(textView->drawsBorder());
    EXPECT_TRUE(textView->showsPlaceholder());
    EXPECT_EQ(textView->alpha(), 1);
}

TEST(NoteTabKeyboardCurve, TheFourCurvesPassAndAnythingElseEasesInAndOut) {
    // Curves 0 to 3 each have an option of their own. 7 and -1 lie on either side of that range
    // and must both give the ease-in-out option.
    const std::pair<NSInteger, NSUInteger> cases[] = {
        {0, UIViewAnimationOptionCurveEaseInOut}, {1, UIViewAnimationOptionCurveEaseIn},
        {2, UIViewAnimationOptionCurveEaseOut},   {3, UIViewAnimationOptionCurveLinear},
        {7, UIViewAnimationOptionCurveEaseInOut}, {-1, UIViewAnimationOptionCurveEaseInOut},
    };
    // The curve is added to the message, so a failure tells which row of the table it came from.
    for (auto [curve, options] : cases)
        EXPECT_EQ(NoteTabAnimationOptionsForKeyboardCurve(curve), options) << curve;
}

}  // namespace
