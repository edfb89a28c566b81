#pragma once
// Quick entry: the action editor with all its tabs, working on a plain dictionary while the
// database cannot be used (at launch, or while a worker owns it). Nothing touches the model: the
// entry is parked in the user defaults under "QuickEntry-<number>" and its attachments lie in the
// Documents folder as "Quick-<entry>-<attachment>.<extension>". "QuickEntryCount" counts the
// finished entries (Save, or termination while open); an entry parked only because the
// application went to the background is not counted.
//
// As soon as the database is usable, addQuickEntriesToInbox turns every parked entry into an
// inbox action in one undo group and one save; the parking place and the files are cleared only
// once that save succeeded, so a failed save loses nothing.
#include "app/Classes/Editors/Action/ActionEditor.h"

inline constexpr NSString* QuickEntryCountKey = NS("QuickEntryCount");
inline constexpr NSString* QuickEntryKeyFormat = NS("QuickEntry-%d");

class QuickEntryEditor : public ActionEditor {
    VORN_DECLARE_CLASS(QuickEntryEditor)
public:
    // A new editor with an empty entry, taking the first number whose key holds no entry from
    // "QuickEntryCount" on.
    QuickEntryEditor();

    static Ref<QuickEntryEditor> quickEntryEditor() { return make<QuickEntryEditor>(); }
    // The parking key of an entry number.
    static Ref<NSString> entryKey(NSInteger entryNumber);
    // The Documents file of an entry's attachment, named by its number and its name's extension.
    static Ref<NSString> attachmentFilePath(NSInteger entryNumber, NSInteger attachmentNumber, NSString* name);
    // Replays the parked entries into the inbox of the application's open database; nothing
    // without one, or with nothing parked.
    static void addQuickEntriesToInbox();

    NSInteger quickEntryNumber() const { return _quickEntryNumber; }
    NSInteger nextAttachmentNumber() const { return _nextAttachmentNumber; }
    void setNextAttachmentNumber(NSInteger number) { _nextAttachmentNumber = number; }
    NSMutableDictionary* entry() const;

    bool isDatabaseStillLoading() const override { return true; }
    Class* editedObjectClass() const override;
    void viewDidLoad() override;
    // Every entry is a new action: it opens on Info.
    void restoreSelectedTab() override;
    void done(NSObject* sender) override;
    void save(NSObject* sender) override;
    void cancel(NSObject* sender) override;
    void applicationDidEnterBackground(NSNotification* notification) override;
    void applicationWillTerminate(NSNotification* notification) override;
    // Parks the entry; a final park also counts it.
    void _save(bool final);

private:
    NSInteger _quickEntryNumber = 0;
    NSInteger _nextAttachmentNumber = 0;
};
