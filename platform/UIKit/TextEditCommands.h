#pragma once
// What typing and the edit menu do to any text input, kept in one place for the text field and
// the text view: inserting over the selection or the marked text, deleting backward one whole
// character, moving and extending the selection with the arrow keys, and the standard edit
// actions (cut:, copy:, paste:, select:, selectAll:, delete:) with whether each applies now.
// A secure input never gives its text to the pasteboard.
#include "platform/Foundation/MessageSend.h"
#include "platform/UIKit/UITextInput.h"

namespace vorn_uikit {

void insertText(UITextInput* input, NSString* text);
void deleteBackward(UITextInput* input);
// Left, Right, Up, Down, Home, End; with extend the selection's moving end goes, the other stays.
// Answers whether the key is one of them.
bool moveSelection(UITextInput* input, std::string_view key, bool extend);

// The edit actions' names, as the edit menu shows them in order.
bool isEditAction(SEL action);
bool canPerformEditAction(UITextInput* input, SEL action, bool editable);
void performEditAction(UITextInput* input, SEL action);
// Shows the edit menu over the selection, or over the caret.
void showEditMenu(UITextInput* input);

// Registers a text class's edit actions by their names, for the menu and the responder chain.
template <class Text>
bool registerEditActions() {
    Class* cls = Text::classObject();
    return registerMethod<&Text::cut_>(cls, "cut:") && registerMethod<&Text::copy_>(cls, "copy:") &&
           registerMethod<&Text::paste_>(cls, "paste:") && registerMethod<&Text::select_>(cls, "select:") &&
           registerMethod<&Text::selectAll_>(cls, "selectAll:") && registerMethod<&Text::delete__>(cls, "delete:");
}

}  // namespace vorn_uikit
