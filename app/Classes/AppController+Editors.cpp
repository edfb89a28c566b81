// The application delegate's side of the item editors that the list screens ask for by name, and
// the Escape key's cancel: that no responder nearer the focus took.
#include "app/Classes/AppController.h"
#include "app/Classes/Editors/Context/ContextEditor.h"
#include "model/TQMContext.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/MessageSend.h"

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool editorOperationsRegistered =
    registerMethod<&AppController::presentEditorForObject>(AppController::classObject(), "presentEditorForObject:") &&
    registerMethod<&AppController::cancelCurrentEditor>(AppController::classObject(), "cancel:");
VORN_LOAD_TIME_REGISTRATION_END

void AppController::presentEditorForObject(NSObject* object) {
    auto* context = cast<TQMContext>(object);
    if (!context || context->hasBeenDeletedOrInvalidated() || ItemEditor::currentItemEditor())
        return;
    ContextEditor::contextEditorWithContext(context)->presentEditorAnimated(true);
}

void AppController::cancelCurrentEditor(NSObject*) {
    ItemEditor* editor = ItemEditor::currentItemEditor();
    if (editor && editor->isEditorVisible())
        editor->escapeKeyPressed();
}
