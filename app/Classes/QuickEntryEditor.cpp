/*
 * Collects a new action in a dictionary, parks it in the user defaults and later turns the parked
 * dictionaries into inbox actions. Editing and replay share no objects, only the numbered keys,
 * the count and the attachment file names, so a change to any of these must be made on both sides.
 * The constructor picks a free number, _save writes under it, and a final save moves the count
 * past it. Replay walks the numbers from 0, saves the database, and only then clears the defaults
 * and the files.
 */
#include "app/Classes/QuickEntryEditor.h"

#include "app/Classes/AppController.h"
#include "app/Classes/Editors/Action/ActionEditorAttachmentsTab.h"
#include "app/Classes/Editors/EditorStrings.h"
#include "app/Classes/Editors/ItemEditorNameEditField.h"
#include "model/TQMAttachment.h"
#include "model/TQMEditingContext.h"
#include "model/TQMTask.h"
#include "platform/Foundation/ApplicationContainer.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSFileManager.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/Foundation/NSUndoManager.h"
#include "platform/Foundation/NSUserDefaults.h"
#include "platform/Foundation/UserDefaultsWriteBatch.h"
#include "platform/UIKit/UIBarButtonItem.h"
#include "platform/UIKit/UINavigationItem.h"

VORN_DEFINE_CLASS(QuickEntryEditor, ActionEditor)

namespace {

constexpr NSString* NameKey = NS("name");
constexpr NSString* PlainTextNoteKey = NS("plainTextNote");
constexpr NSString* AttachmentsKey = NS("attachments");
constexpr NSString* AttachmentNumberKey = NS("attachmentNumber");
constexpr NSString* DateAddedKey = NS("dateAdded");

// Null when the application's controller is of another class; the callers check for that.
AppController* quickEntryApplication() { return cast<AppController>(AppController_Common::appController()); }

// A missing value or one that is not a number reads as 0, so a first run starts at entry 0.
NSInteger integerForKey(NSUserDefaults* defaults, NSString* key) {
    auto* number = cast<NSNumber>(defaults->objectForKey(key).get());
    return number ? number->integerValue() : 0;
}

// Only a dictionary counts as an entry. The constructor and the replay both step forward with this
// test, stopping at the first number without one.
bool entryIsParked(NSUserDefaults* defaults, NSInteger number) {
    return cast<NSDictionary>(defaults->objectForKey(QuickEntryEditor::entryKey(number).get()).get()) != nullptr;
}

// One parked entry made into an inbox action; the files its attachments were read from go into
// the list, to be removed once the action is saved.
void replayEntry(NSDictionary* entry, NSInteger number, TQMEditingContext* context, NSMutableArray* readFiles) {
    Ref<TQMTask> action = TQMTask::createInboxInEditingContext(context);
    Ref<NSString> note = NS("");
    Ref<NSArray> attachmentElements;
    Ref<NSArray> keys = entry ? entry->allKeys() : NSArray::array();
    {
        // The note and the attachments are held back, because they are set together in one call
        // below; any other key goes straight to the action as a property of the same name. The
        // order of the keys therefore does not matter.
        for (const id& keyObject : *keys) {
            auto* key = cast<NSString>(keyObject.get());
            if (!key)
                continue;
            NSObject* value = entry->objectForKey(key);
            if (key->isEqualToString(PlainTextNoteKey)) {
                if (auto* text = cast<NSString>(value))
                    note = text;
            } else if (key->isEqualToString(AttachmentsKey)) {
                attachmentElements = cast<NSArray>(value);
            } else {
                action->setValue_forKey(value, key);
            }
        }
    }
    Ref<NSMutableArray> attachments = NSMutableArray::array();
    // An element lacking a name or a number cannot be matched to a file and is skipped, as the
    // path is made from both.
    for (NSUInteger index = 0, count = attachmentElements ? attachmentElements->count() : 0; index < count; ++index) {
        auto* element = cast<NSDictionary>(attachmentElements->objectAtIndex(index));
        auto* name = element ? cast<NSString>(element->objectForKey(NameKey)) : nullptr;
        auto* attachmentNumber = element ? cast<NSNumber>(element->objectForKey(AttachmentNumberKey)) : nullptr;
        if (!name || !attachmentNumber)
            continue;
        Ref<NSString> path = QuickEntryEditor::attachmentFilePath(number, attachmentNumber->integerValue(), name);
        Ref<NSData> contents = NSData::dataWithContentsOfFile(path.get());
        if (!contents) {
            // Gone with a cancelled entry or a cleaned folder: the rest of the entry still counts.
            NSLog(NS("Missing quick entry attachment file: %@"), path.get());
            continue;
        }
        Ref<TQMAttachment> attachment =
            TQMAttachment::insertAttachmentWithOwner_name_flatFileContents(action.get(), name, contents.get());
        if (!attachment)
            continue;
        // Carries over the date from the parked element, so the attachment does not take the time
        // of the replay.
        attachment->setValue_forKey(element->objectForKey(DateAddedKey), DateAddedKey);
        attachments->addObject(attachment.get());
        // Listed only once the attachment exists, so a file whose attachment could not be created
        // is not deleted.
        readFiles->addObject(path.get());
    }
    // An entry with neither leaves the action's note untouched.
    if (note->length() > 0 || attachments->count() > 0)
        action->setPlainTextNote_attachments_otherAttachmentElements(note.get(), attachments.get(), nullptr);
}

}  // namespace

// With a count of 2 and an uncounted entry under "QuickEntry-2", the new editor takes number 3
// instead of overwriting it.
QuickEntryEditor::QuickEntryEditor() {
    setContent(NSMutableDictionary::dictionary().get());
    NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
    _quickEntryNumber = integerForKey(defaults, QuickEntryCountKey);
    // An entry parked at the background by a process that then ended keeps its place.
    while (entryIsParked(defaults, _quickEntryNumber))
        ++_quickEntryNumber;
}

Ref<NSString> QuickEntryEditor::entryKey(NSInteger entryNumber) {
    return NSString::stringWithFormat(QuickEntryKeyFormat, entryNumber);
}

// Entry 3, attachment 1 named "photo.jpg" gives "Quick-3-1.jpg". The full name is kept only in the
// parked element, and replay must pass the same three values to find the file again.
Ref<NSString> QuickEntryEditor::attachmentFilePath(NSInteger entryNumber, NSInteger attachmentNumber, NSString* name) {
    Ref<NSString> file = NSString::stringWithFormat(NS("Quick-%d-%d.%@"), entryNumber, attachmentNumber,
                                                    pathExtension(name).get());
    return stringByAppendingPathComponent(ApplicationContainerPath(ApplicationContainerFolder::Documents).get(), file.get());
}

// Null if the content is not a mutable dictionary, in which case _save parks nothing.
NSMutableDictionary* QuickEntryEditor::entry() const { return cast<NSMutableDictionary>(content()); }

Class* QuickEntryEditor::editedObjectClass() const { return NSMutableDictionary::classObject(); }

// The base class sets up first, so the title and the two buttons set here are the ones that stay.
void QuickEntryEditor::viewDidLoad() {
    ActionEditor::viewDidLoad();
    UINavigationItem* item = navigationItem();
    item->setTitle(EditorLocalizedString(NS("New Item")).get());
    setInitialFirstResponder(nameEditField());
    setAppearsOverDetailView(false);
    item->setLeftBarButtonItem(
        UIBarButtonItem::itemWithBarButtonSystemItem_target_action(UIBarButtonSystemItemCancel, this, "cancel:").get());
    item->setRightBarButtonItem(
        UIBarButtonItem::itemWithBarButtonSystemItem_target_action(UIBarButtonSystemItemSave, this, "save:").get());
}

void QuickEntryEditor::restoreSelectedTab() { selectEditorTabWithTag_animated(actionTabSpecs().front().tag, false); }

// Overridden to do nothing, so the inherited action does not run: an entry is finished through
// save or cancel.
void QuickEntryEditor::done(NSObject*) {}

void QuickEntryEditor::save(NSObject*) {
    // Keeps the editor alive to the last line, since dismissing it may drop the other references.
    Ref<QuickEntryEditor> hold = this;
    AppController* delegate = quickEntryApplication();
    if (delegate)
        delegate->quickEntryWillClose(this);
    setDismissing(true);
    // Ending the edits comes before the save, so that text still being typed reaches the entry
    // before it is parked.
    endEditing_avoidKeyboardAnimation(true, true);
    editorWillSave();
    _save(true);
    dismissEditorAnimated(true);
    if (delegate)
        delegate->quickEntryDidClose(this);
}

// Puts the same pair of delegate calls around the inherited cancel, but makes no call to _save, so
// the count does not move.
void QuickEntryEditor::cancel(NSObject* sender) {
    Ref<QuickEntryEditor> hold = this;
    AppController* delegate = quickEntryApplication();
    if (delegate)
        delegate->quickEntryWillClose(this);
    editorWillCancel();
    ActionEditor::cancel(sender);
    if (delegate)
        delegate->quickEntryDidClose(this);
}

// The editor stays open and keeps its number: a later save writes over the same key, and only then
// does the count rise.
void QuickEntryEditor::applicationDidEnterBackground(NSNotification*) {
    commitInProgressEdits();
    _save(false);
}

// Follows the steps of save without the dismissal. The park is final, because this editor will not
// come back to finish the entry.
void QuickEntryEditor::applicationWillTerminate(NSNotification*) {
    endEditing_avoidKeyboardAnimation(true, true);
    editorWillSave();
    _save(true);
    if (AppController* delegate = quickEntryApplication())
        delegate->quickEntryDidClose(this);
}

// Brings the dictionary up to date from the views, then writes it under the editor's number. An
// empty name field or an empty attachment list leaves what the entry already holds.
void QuickEntryEditor::_save(bool final) {
    NSMutableDictionary* entry = this->entry();
    if (!entry)
        return;
    // What the name field shows is the entry's name, whether or not its editing has ended.
    if (ItemEditorNameEditField* field = nameEditField())
        if (Ref<NSString> name = field->text(); name && name->length() > 0)
            entry->setObject_forKey(name.get(), NS("name"));
    if (auto* tab = cast<ActionEditorAttachmentsTab>(editorTabWithTag(ActionEditorAttachmentsTab::Tag)))
        if (NSArray* attachments = tab->attachments(); attachments && attachments->count() > 0)
            entry->setObject_forKey(attachments, AttachmentsKey);
    NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
    // Written before the count, so the count does not cover an entry that has not been stored yet.
    defaults->setObject_forKey(entry, entryKey(_quickEntryNumber).get());
    if (final) {
        // The count becomes this number plus one, which also takes in parked entries the
        // constructor stepped over: with a count of 2 and number 3, it goes to 4 and covers entry
        // 2 as well.
        ++_quickEntryNumber;
        defaults->setObject_forKey(NSNumber::numberWithInteger(_quickEntryNumber).get(), QuickEntryCountKey);
    }
    // Pushes the values out now, as the process may be suspended or ended soon after.
    defaults->synchronize();
}

void QuickEntryEditor::addQuickEntriesToInbox() {
    AppController* delegate = quickEntryApplication();
    TQMEditingContext* context = delegate ? delegate->editingContext() : nullptr;
    if (!context)
        return;
    NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
    const NSInteger count = integerForKey(defaults, QuickEntryCountKey);
    // The entries counted, and an uncounted one parked at the background right after them.
    NSInteger end = count;
    // With a count of 2 and "QuickEntry-2" parked, end becomes 3 and the loops below cover 0, 1
    // and 2.
    while (entryIsParked(defaults, end))
        ++end;
    if (end == 0)
        return;

    // Collected during the replay but acted on only at the very end, when nothing needs the files
    // any more.
    Ref<NSMutableArray> readFiles = NSMutableArray::array();
    NSUndoManager* undoManager = context->undoManager();
    // One group around the whole loop lets a single undo take back all the replayed actions.
    if (undoManager)
        undoManager->beginUndoGrouping();
    for (NSInteger number = 0; number < end; ++number)
        replayEntry(cast<NSDictionary>(defaults->objectForKey(entryKey(number).get()).get()), number, context,
                    readFiles.get());
    // Saved before the group closes: closing the outermost group saves too, and a failure there
    // would go unseen here, clearing entries the database never took.
    context->processPendingChanges();
    const bool saved = delegate->saveTransactionIfNeeded();
    // Closed before the result is looked at, so the group is balanced on the failure path too.
    if (undoManager)
        undoManager->endUndoGrouping();
    if (!saved)
        return;

    // One write for the count and every entry: a write each made the replay's cost grow with the
    // square of the entries, and a crash between them left some entries to be replayed again.
    UserDefaultsWriteBatch batch(defaults);
    // Numbering starts again at 0, which fits the removal of every key below end.
    defaults->setObject_forKey(NSNumber::numberWithInteger(0).get(), QuickEntryCountKey);
    for (NSInteger number = 0; number < end; ++number)
        defaults->removeObjectForKey(entryKey(number).get());
    (void)batch.commit();
    // The files go last: a stop before this point leaves stray files, not parked entries whose
    // attachments are gone.
    for (const id& path : *readFiles)
        (void)NSFileManager::defaultManager()->removeItemAtPath_error(cast<NSString>(path.get()), nullptr);
}
