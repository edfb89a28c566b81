#pragma once
// Opening the editor of a folder, project or context from a list: a folder's header or a new
// folder opens the folder editor, a project's the project editor. The context editor belongs to
// the location contexts' screens, which the application delegate reaches
// ("presentEditorForObject:"); other objects open nothing.
class NSObject;

namespace ContainerEditorOpening {

// Opens the object's editor, animated; with the name field taking the keyboard when asked.
void presentEditorForObject(NSObject* object, bool nameFieldFirst);

}  // namespace ContainerEditorOpening
