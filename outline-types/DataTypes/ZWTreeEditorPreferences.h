#pragma once
// The outline-editing switches, each a boolean user preference whose default the bundle
// registers. Never instantiated: everything is a class operation.
#include "foundation/Base/TQObject.h"

class ZWTreeEditorPreferences : public TQObject {
    VORN_DECLARE_CLASS(ZWTreeEditorPreferences)
public:
    // Not to be used: reported through KZRaiseUnusedImplementation.
    ZWTreeEditorPreferences();

    // "ZWTabShouldNavigateCells": the tab key moves between cells.
    static bool tabShouldNavigateCells();
    static void setTabShouldNavigateCells(bool value);
    // "ZWReturnInRowInsertsNewline", inverted while the option key is down.
    static bool returnInRowInsertsNewlineWithOptionKeyDown(bool optionKeyDown);
    static void setReturnInRowInsertsNewline(bool value);
    // Return inside a note inserts a line break exactly when the option key is up.
    static bool returnInNoteInsertsNewlineWithOptionKeyDown(bool optionKeyDown) { return !optionKeyDown; }
    // "ZWSplitWhenCreatingItem", inverted only while the control key is down for a key that was
    // not the emacs forward-delete.
    static bool splitWhenCreatingItemWithControlKeyDown_wasEmacsForwardDelete(bool controlKeyDown,
                                                                             bool wasEmacsForwardDelete);
    static void setSplitWhenCreatingItem(bool value);
    // "ZWReturnShouldPossiblyIndent": a new row after an expanded row becomes its first child.
    static bool returnShouldPossiblyIndent();
    static void setReturnShouldPossiblyIndent(bool value);
    // "ZWReturnShouldCreateNewRow".
    static bool returnShouldCreateNewRow();
    static void setReturnShouldCreateNewRow(bool value);
    // "ZWShouldContinueDeletionAcrossCellBoundariesOnKeyRepeat".
    static bool shouldContinueDeletionAcrossCellBoundariesOnKeyRepeat();
    static void setShouldContinueDeletionAcrossCellBoundariesOnKeyRepeat(bool value);
    // "ZWShouldEditNotesOnEnterKey".
    static bool shouldEditNotesOnEnterKey();
    // "ZWShouldToggleEditingWithEscapeKey".
    static bool shouldToggleEditingWithEscapeKey();
};
