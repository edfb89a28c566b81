#pragma once
// The Note tab: the action's note as plain text in a NoteTextView, read-only with live links until
// tapped. A corner button enlarges the note to a full-screen view with its own bar ("Note" and
// Done): the text view slides out of the panel to fill the split view and back again. The note is
// stored when editing ends, when the tab goes away and when the editor commits its edits; the
// attachments embedded in a rich note are kept. While the database is still loading (quick
// entry) the text goes into the action's "plainTextNote" by key.
#include "app/Classes/Editors/Action/ActionEditorTab.h"
#include "app/Classes/Editors/Action/NoteTextView.h"
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UINavigationBar.h"

inline constexpr NSString* ActionEditorNoteTabNibName = NS("ActionEditorNoteTab");

class ActionEditorNoteTab : public ActionEditorTab, public UITextViewDelegate {
    VORN_DECLARE_CLASS(ActionEditorNoteTab)
public:
    static constexpr CGFloat EnterFullScreenButtonRestingAlpha = 0.25;
    static constexpr CGFloat EnterFullScreenButtonDraggingAlpha = 0.4;
    static constexpr NSTimeInterval FullScreenFadeDuration = 0.2;
    static constexpr NSTimeInterval FullScreenSlideDuration = 0.4;

    ~ActionEditorNoteTab() override;

    // Outlets of the interface file.
    UIView* textContainerView() const { return _textContainerView.get(); }
    void setTextContainerView(UIView* view) { _textContainerView = view; }
    NoteTextView* textView() const { return _textView.get(); }
    void setTextView(NoteTextView* view) { _textView = view; }
    UIButton* enterFullScreenButton() const { return _enterFullScreenButton.get(); }
    void setEnterFullScreenButton(UIButton* button) { _enterFullScreenButton = button; }
    UIView* fullScreenView() const { return _fullScreenView.get(); }
    void setFullScreenView(UIView* view) { _fullScreenView = view; }
    UIView* fullScreenTextContainerView() const { return _fullScreenTextContainerView.get(); }
    void setFullScreenTextContainerView(UIView* view) { _fullScreenTextContainerView = view; }
    UINavigationBar* fullScreenNavigationBar() const { return _fullScreenNavigationBar.get(); }
    void setFullScreenNavigationBar(UINavigationBar* bar) { _fullScreenNavigationBar = bar; }
    bool isFullScreen() const { return _isFullScreen; }
    NSObject* snippetExpansionDelegate() const { return _snippetExpansionDelegate; }

    void setup() override;
    void actionChanged() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void commitInProgressEdits() override;

    // Stores the text view's text as the note when it differs, as one undo step "Edit Note".
    void applyChangesFromNoteTextView();

    void enterFullScreen(NSObject* sender);
    void exitFullScreen(NSObject* sender);
    void setEnterFullScreenButtonAlpha_animated(CGFloat alpha, bool animated);
    void noteTabKeyboardWillShow(NSNotification* notification);
    void noteTabKeyboardWillHide(NSNotification* notification);
    // Cuts the full-screen text view to end at the keyboard's top (a frame in window coordinates).
    void adjustFullScreenTextViewForOnScreenKeyboard(CGRect keyboardFrame);

    void textViewDidEndEditing(UITextView* textView) override;
    void scrollViewWillBeginDragging(UIScrollView* scrollView) override;
    void scrollViewDidEndDragging_willDecelerate(UIScrollView* scrollView, bool decelerate) override;
    void scrollViewDidEndDecelerating(UIScrollView* scrollView) override;

private:
    // The view the full-screen note covers: the editor panel's superview.
    UIView* fullScreenContainer() const;
    // The selection, kept while the text view moves and scrolled to its top.
    NSRange resetTextViewForMove();
    void restoreSelectionAfterMove(NSRange selection);

    Ref<UIView> _textContainerView;
    Ref<NoteTextView> _textView;
    Ref<UIButton> _enterFullScreenButton;
    Ref<UIView> _fullScreenView;
    Ref<UIView> _fullScreenTextContainerView;
    Ref<UINavigationBar> _fullScreenNavigationBar;
    bool _isFullScreen = false;
    NSObject* _snippetExpansionDelegate = nullptr;
    bool _observingKeyboard = false;
};

// The animation options of a keyboard notification's curve: its four curves as they are, any
// other value as ease-in-out.
NSUInteger NoteTabAnimationOptionsForKeyboardCurve(NSInteger curve);
