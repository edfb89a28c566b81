#pragma once
// Quick entry: an item editor usable while the database is closed, editing a dictionary. The
// name entered is parked in the user defaults ("QuickEntryParkedEntries") when the panel closes,
// until the database can take it. The visit opens no undo group: nothing in it can be undone.
#include "app/Classes/Editors/ItemEditor.h"

class NSArray;
class TQMTask;

inline constexpr NSString* QuickEntryParkedEntriesKey = NS("QuickEntryParkedEntries");
inline constexpr NSString* QuickEntryEditorNibName = NS("QuickEntryEditor");

class QuickEntryEditor : public ItemEditor {
    VORN_DECLARE_CLASS(QuickEntryEditor)
public:
    QuickEntryEditor() : ItemEditor(QuickEntryEditorNibName, nullptr) {}

    static Ref<QuickEntryEditor> quickEntryEditor();
    // The names parked so far, oldest first.
    static Ref<NSArray> parkedEntries();
    // The action being entered: none, since entries are parked as names until the database
    // can take them.
    TQMTask* action() const { return nullptr; }

    Class* editedObjectClass() const override;
    NSString* localizedConfirmDeletionButtonTitle() override;
    void editorWillDismiss() override;
    void beginUndoGrouping() override {}
    void endUndoGrouping() override {}
};
