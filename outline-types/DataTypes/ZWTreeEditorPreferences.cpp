/*
 * Gives typed access to the settings that steer the keyboard in an outline. Each static function
 * goes through one shared set of preference objects, fetched on the first call, and reads or
 * writes the value there, so a change is seen by the next read. Two of the readers also take the
 * state of a modifier key and may answer the opposite of the stored value.
 */
#include "outline-types/DataTypes/ZWTreeEditorPreferences.h"

#include "foundation/Base/KZProgrammerErrors.h"
#include "foundation/Preferences/TQPreference.h"
#include "platform/Foundation/Class.h"

VORN_DEFINE_CLASS(ZWTreeEditorPreferences, TQObject)

namespace {

// The shared preference objects, fetched once.
struct EditorPreferences {
    // The string is the key under which the preference object is looked up. Changing it would bind
    // the member to a different setting.
    TQPreference* tabShouldNavigateCells = TQPreference::preferenceForKey(NS("ZWTabShouldNavigateCells"));
    TQPreference* returnInRowInsertsNewline = TQPreference::preferenceForKey(NS("ZWReturnInRowInsertsNewline"));
    TQPreference* splitWhenCreatingItem = TQPreference::preferenceForKey(NS("ZWSplitWhenCreatingItem"));
    TQPreference* returnShouldPossiblyIndent = TQPreference::preferenceForKey(NS("ZWReturnShouldPossiblyIndent"));
    TQPreference* returnShouldCreateNewRow = TQPreference::preferenceForKey(NS("ZWReturnShouldCreateNewRow"));
    TQPreference* shouldEditNotesOnEnterKey = TQPreference::preferenceForKey(NS("ZWShouldEditNotesOnEnterKey"));
    TQPreference* shouldToggleEditingWithEscapeKey =
        TQPreference::preferenceForKey(NS("ZWShouldToggleEditingWithEscapeKey"));
    TQPreference* shouldContinueDeletionAcrossCellBoundariesOnKeyRepeat =
        TQPreference::preferenceForKey(NS("ZWShouldContinueDeletionAcrossCellBoundariesOnKeyRepeat"));
};

const EditorPreferences& preferences() {
    // A local static is set up on the first call, safely even when several threads make it, so no
    // preference is fetched during program start. The object is never deleted and stays usable
    // while other statics are destroyed at exit.
    static const EditorPreferences* const shared = new EditorPreferences;
    return *shared;
}

}  // namespace

// Raises for every attempt to make an instance, since the functions are static and there is no
// state for an object to hold.
ZWTreeEditorPreferences::ZWTreeEditorPreferences() { KZRaiseUnused(this, "init"); }

bool ZWTreeEditorPreferences::tabShouldNavigateCells() { return preferences().tabShouldNavigateCells->boolValue(); }

void ZWTreeEditorPreferences::setTabShouldNavigateCells(bool value) {
    preferences().tabShouldNavigateCells->setBoolValue(value);
}

bool ZWTreeEditorPreferences::returnInRowInsertsNewlineWithOptionKeyDown(bool optionKeyDown) {
    // Unequal works as an exclusive or: without the key the stored value stands, with it the
    // answer is the opposite. Stored true and key down gives false; stored false and key down
    // gives true.
    return preferences().returnInRowInsertsNewline->boolValue() != optionKeyDown;
}

void ZWTreeEditorPreferences::setReturnInRowInsertsNewline(bool value) {
    // Sets the answer for the key being up; the one for the key being down changes with it.
    preferences().returnInRowInsertsNewline->setBoolValue(value);
}

bool ZWTreeEditorPreferences::splitWhenCreatingItemWithControlKeyDown_wasEmacsForwardDelete(bool controlKeyDown,
                                                                                           bool wasEmacsForwardDelete) {
    bool value = preferences().splitWhenCreatingItem->boolValue();
    // The condition groups as (no control, or Emacs forward delete). Only control without the
    // forward delete inverts, so stored true gives false for (true, false) and true for the other
    // three combinations.
    return !controlKeyDown || wasEmacsForwardDelete ? value : !value;
}

void ZWTreeEditorPreferences::setSplitWhenCreatingItem(bool value) {
    preferences().splitWhenCreatingItem->setBoolValue(value);
}

bool ZWTreeEditorPreferences::returnShouldPossiblyIndent() {
    return preferences().returnShouldPossiblyIndent->boolValue();
}

void ZWTreeEditorPreferences::setReturnShouldPossiblyIndent(bool value) {
    preferences().returnShouldPossiblyIndent->setBoolValue(value);
}

bool ZWTreeEditorPreferences::returnShouldCreateNewRow() { return preferences().returnShouldCreateNewRow->boolValue(); }

void ZWTreeEditorPreferences::setReturnShouldCreateNewRow(bool value) {
    preferences().returnShouldCreateNewRow->setBoolValue(value);
}

bool ZWTreeEditorPreferences::shouldContinueDeletionAcrossCellBoundariesOnKeyRepeat() {
    return preferences().shouldContinueDeletionAcrossCellBoundariesOnKeyRepeat->boolValue();
}

void ZWTreeEditorPreferences::setShouldContinueDeletionAcrossCellBoundariesOnKeyRepeat(bool value) {
    preferences().shouldContinueDeletionAcrossCellBoundariesOnKeyRepeat->setBoolValue(value);
}

bool ZWTreeEditorPreferences::shouldEditNotesOnEnterKey() { return preferences().shouldEditNotesOnEnterKey->boolValue(); }

bool ZWTreeEditorPreferences::shouldToggleEditingWithEscapeKey() {
    return preferences().shouldToggleEditingWithEscapeKey->boolValue();
}
