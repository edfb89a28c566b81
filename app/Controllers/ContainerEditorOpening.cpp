/*
 * Picks the editor for an object by its class and shows it animated. Folders and projects go
 * through present(), as does a context whose name is to be typed first; any other context is
 * handed to the application controller by message.
 */
#include "app/Controllers/ContainerEditorOpening.h"

#include "app/Classes/AppController.h"
#include "app/Classes/Editors/Context/ContextEditor.h"
#include "app/Classes/Editors/Project/FolderEditor.h"
#include "app/Classes/Editors/Project/ProjectEditor.h"
#include "model/TQMContext.h"
#include "model/TQMFolder.h"
#include "model/TQMProjectInfo.h"
#include "platform/Foundation/MessageSend.h"

namespace {

// The name field choice is made before presenting; when it is not asked for, the editor's own
// setting is left as it is.
void present(ItemEditor* editor, bool nameFieldFirst) {
    if (nameFieldFirst)
        editor->setUsesNameEditFieldAsInitialFirstResponder(true);
    editor->presentEditorAnimated(true);
}

}  // namespace

void ContainerEditorOpening::presentEditorForObject(NSObject* object, bool nameFieldFirst) {
    if (auto* folder = cast<TQMFolder>(object)) {
        present(FolderEditor::folderEditorWithFolder(folder).get(), nameFieldFirst);
    } else if (auto* project = cast<TQMProjectInfo>(object)) {
        present(ProjectEditor::projectEditorWithProject(project).get(), nameFieldFirst);
    } else if (auto* context = cast<TQMContext>(object)) {
        // A context just made opens with its name to type, as a new folder or project does.
        if (nameFieldFirst) {
            present(ContextEditor::contextEditorWithContext(context).get(), true);
            return;
        }
        NSObject* application = AppController_Common::appController();
        // If the application controller does not answer this message, nothing is sent and no
        // editor opens.
        if (respondsToSelector(application, "presentEditorForObject:"))
            sendMessage<void>(application, "presentEditorForObject:", object);
    }
}
