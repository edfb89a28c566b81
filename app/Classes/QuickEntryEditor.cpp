#include "app/Classes/QuickEntryEditor.h"

#include "app/Classes/Editors/EditorStrings.h"
#include "app/Classes/Editors/ItemEditorNameEditField.h"
#include "app/Classes/Editors/ItemEditorPanel.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSUserDefaults.h"
#include "platform/UIKit/UINibRegistry.h"

VORN_DEFINE_CLASS(QuickEntryEditor, ItemEditor)

namespace {

constexpr CGSize PanelSize = {540, 94};

Ref<NSArray> buildQuickEntryEditor(NSObject* owner, NSDictionary*, NSMutableArray*) {
    ItemEditorPanel panel = makeItemEditorPanel(PanelSize, cast<ItemEditor>(owner));
    panel.nameEditField->setPlaceholder(EditorLocalizedString(NS("action title")).get());
    return NSArray::arrayWithObject(panel.view.get());
}

}  // namespace

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool quickEntryNibRegistered =
    (UINibRegistry::registerBuilder(QuickEntryEditorNibName, &buildQuickEntryEditor), true);
VORN_LOAD_TIME_REGISTRATION_END

Ref<QuickEntryEditor> QuickEntryEditor::quickEntryEditor() {
    Ref<QuickEntryEditor> editor = make<QuickEntryEditor>();
    editor->setContent(NSMutableDictionary::dictionary().get());
    editor->setTitle(EditorLocalizedString(NS("Quick Entry")).get());
    return editor;
}

Ref<NSArray> QuickEntryEditor::parkedEntries() {
    Ref<NSArray> parked = cast<NSArray>(NSUserDefaults::standardUserDefaults()->objectForKey(QuickEntryParkedEntriesKey));
    return parked ? parked : NSArray::array();
}

Class* QuickEntryEditor::editedObjectClass() const { return NSMutableDictionary::classObject(); }

NSString* QuickEntryEditor::localizedConfirmDeletionButtonTitle() { return NS("Delete Action"); }

void QuickEntryEditor::editorWillDismiss() {
    ItemEditor::editorWillDismiss();
    // What the field shows is the entry, committed or not.
    Ref<NSString> name = nameEditField() ? nameEditField()->text() : nullptr;
    if (!name || name->length() == 0)
        return;
    Ref<NSMutableArray> parked = NSMutableArray::array();
    parked->addObjectsFromArray(parkedEntries().get());
    parked->addObject(name.get());
    NSUserDefaults::standardUserDefaults()->setObject_forKey(parked.get(), QuickEntryParkedEntriesKey);
    // The next visit starts empty.
    setContent(NSMutableDictionary::dictionary().get());
}
