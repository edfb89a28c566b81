#pragma once
// How a picker's content keeps clear of the on-screen keyboard: the content view (a subview of
// the root view) ends where the keyboard begins within the root's bounds while the keyboard
// shows, and reaches the root's bottom again when it hides, in the keyboard's own animation.
class NSNotification;
class UIView;

// Nothing when the notification carries no frame or the keyboard does not overlap the root.
void EditorAvoidKeyboard(NSNotification* keyboardWillShow, UIView* root, UIView* content);
void EditorStopAvoidingKeyboard(NSNotification* keyboardWillHide, UIView* root, UIView* content);
