#pragma once
// The note's text view. While link detection is allowed it stays read-only, so the links in the
// note are live; a tap that is not on a link makes it editable and starts typing, and giving up
// the keyboard makes it read-only again. Without a note it shows a placeholder in the middle, and
// it draws a rounded border of the editors' colour unless told not to.
#include "platform/UIKit/UITextView.h"

class NoteTextView : public UITextView {
    VORN_DECLARE_CLASS(NoteTextView)
public:
    static constexpr CGFloat BorderCornerRadius = 10;

    NoteTextView() : NoteTextView(CGRectZero) {}
    explicit NoteTextView(CGRect frame);
    ~NoteTextView() override;

    NSString* placeholder() const { return _placeholder.get(); }
    void setPlaceholder(NSString* placeholder);
    bool drawsPlaceholder() const { return _drawsPlaceholder; }
    void setDrawsPlaceholder(bool draws);
    bool drawsBorder() const { return _drawsBorder; }
    void setDrawsBorder(bool draws);
    bool allowLinkDetection() const { return _allowLinkDetection; }
    bool useFallbackPath() const { return _useFallbackPath; }

    void setText(NSString* text);
    // Whether the placeholder shows now: not first responder, no text, drawn and not empty.
    bool showsPlaceholder() const;

    void drawRect(CGRect rect) override;
    void touchesEnded_withEvent(NSSet* touches, UIEvent* event) override;
    bool resignFirstResponder() override;

private:
    void applyBorder();
    void setupLinkBehaviors();
    bool touchIsOnLink(NSSet* touches);

    bool _allowLinkDetection = true;
    bool _useFallbackPath = false;
    Ref<NSString> _placeholder;
    bool _drawsPlaceholder = true;
    bool _drawsBorder = true;
    bool _observingEditingNotifications = false;
};
