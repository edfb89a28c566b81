#pragma once
// Quick entry: an item editor usable while the database is closed. What the user enters is
// parked in the user defaults ("QuickEntryParkedEntries") until the database can take it.
#include "app/Classes/ItemEditor.h"

class NSArray;
class TQMTask;

inline constexpr NSString* QuickEntryParkedEntriesKey = NS("QuickEntryParkedEntries");

class QuickEntryEditor : public ItemEditor {
    VORN_DECLARE_CLASS(QuickEntryEditor)
public:
    static Ref<QuickEntryEditor> quickEntryEditor();
    // The names parked so far, oldest first.
    static Ref<NSArray> parkedEntries();
    // The action being entered: none, since entries are parked as names until the database
    // can take them.
    TQMTask* action() const { return nullptr; }

protected:
    void finishWithName(NSString* name) override;
};
