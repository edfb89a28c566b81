/*
 * Shows a small panel with a name field and a Done button over the app's window, one editor at a
 * time. Done passes the name to finishWithName and then dismisses the panel; QuickEntryEditor's
 * version appends the name to a list in the user defaults. Dismissal undoes what presenting set
 * up, then tells the delegate and posts a notification.
 */
#include "app/Classes/ItemEditor.h"

#include "app/Classes/ActionEditor.h"
#include "app/Classes/AppController.h"
#include "app/Classes/QuickEntryEditor.h"
#include "app/Classes/VornSplitViewController.h"
#include "model/TQMTask.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSUserDefaults.h"
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UITextField.h"
#include "platform/UIKit/UIWindow.h"

VORN_DEFINE_CLASS(ItemEditor, UIViewController)
VORN_DEFINE_CLASS(ActionEditor, ItemEditor)
VORN_DEFINE_CLASS(QuickEntryEditor, ItemEditor)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool doneRegistered =
    registerMethod<&ItemEditor::done>(ItemEditor::classObject(), "done:");
VORN_LOAD_TIME_REGISTRATION_END

namespace {

// Does not own the editor; dismissEditor and the destructor clear it, so it is not left pointing
// at a destroyed one.
ItemEditor*& currentEditor() {
    static ItemEditor* current = nullptr;
    return current;
}

}  // namespace

ItemEditor::~ItemEditor() {
    if (currentEditor() == this)
        currentEditor() = nullptr;
}

ItemEditor* ItemEditor::currentItemEditor() { return currentEditor(); }

void ItemEditor::loadView() {
    Ref<UIView> panel = make<UIView>(CGRectMake(0, 0, PanelWidth, PanelHeight));
    panel->setBackgroundColor(UIColor::colorWithRed_green_blue_alpha(0.96, 0.95, 0.93, 1).get());
    _nameField = make<UITextField>(CGRectMake(20, 40, PanelWidth - 40, 31));
    _nameField->setBorderStyle(UITextBorderStyleRoundedRect);
    _nameField->setPlaceholder(NSBundle::mainBundle()->localizedStringForKey_value_table(NS("Name"), NS("Name"), nullptr).get());
    panel->addSubview(_nameField.get());
    _doneButton = UIButton::buttonWithType(UIButtonTypeRoundedRect);
    _doneButton->setFrame(CGRectMake(PanelWidth - 100, PanelHeight - 54, 80, 37));
    _doneButton->setTitle_forState(NSBundle::mainBundle()->localizedStringForKey_value_table(NS("Done"), NS("Done"), nullptr).get(),
                                   UIControlStateNormal);
    _doneButton->addTarget_action_forControlEvents(this, "done:", UIControlEventTouchUpInside);
    panel->addSubview(_doneButton.get());
    setView(panel.get());
}

// isViewLoaded comes first so that asking does not load the view.
bool ItemEditor::isEditorVisible() const { return isViewLoaded() && const_cast<ItemEditor*>(this)->view()->superview(); }

void ItemEditor::presentEditorAnimated(bool animated) {
    AppController* application = AppController_Common::appController();
    UIWindow* window = application ? application->window() : nullptr;
    if (!window)
        return;
    // The old editor goes before this one is recorded and the shield is shown, since its dismissal
    // hides the shield.
    if (currentEditor() && currentEditor() != this)
        currentEditor()->dismissEditor();
    currentEditor() = this;
    retain();  // On screen, the editor keeps itself until it is dismissed.
    UIView* panel = view();
    const CGRect bounds = window->bounds();
    panel->setFrame(CGRectMake((bounds.size.width - PanelWidth) / 2, 120, PanelWidth, PanelHeight));
    panel->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin);
    if (VornSplitViewController* split = application->splitViewController()) {
        split->addRotationClient(this);
        split->showShieldingViewAnimated_duration(animated, ShieldFadeDuration);
    }
    // Must come before the field asks for the keyboard, as a view can become first responder only
    // inside a window.
    window->addSubview(panel);
    if (_nameFieldFirst)
        _nameField->becomeFirstResponder();
}

void ItemEditor::presentItemEditorAfterHandlingMemoryWarning(bool animated) {
    // Presenting takes a retain and dismissal gives back one, so an editor already on screen must
    // not be presented again.
    if (!isEditorVisible())
        presentEditorAnimated(animated);
}

void ItemEditor::done(NSObject*) {
    Ref<NSString> name = _nameField->text();
    // Finishing comes first, so the delegate and the observers informed by dismissal find the name
    // already handled.
    finishWithName(name.get());
    dismissEditor();
}

void ItemEditor::dismissEditor() {
    if (!isEditorVisible())
        return;
    // The release gives up the retain from presenting, possibly the last one, so hold keeps the
    // editor alive through the delegate call and the notification.
    Ref<ItemEditor> hold = this;
    release();
    _nameField->resignFirstResponder();
    view()->removeFromSuperview();
    AppController* application = AppController_Common::appController();
    if (VornSplitViewController* split = application ? application->splitViewController() : nullptr) {
        split->removeRotationClient(this);
        split->hideShieldingViewAnimated(false);
    }
    // Cleared before the delegate is told, so that an editor the delegate presents in reply stays
    // the current one.
    if (currentEditor() == this)
        currentEditor() = nullptr;
    if (_delegate)
        _delegate->itemEditorDidDismiss(this);
    NSNotificationCenter::defaultCenter()->postNotificationName_object(ItemEditorDidDismissNotification, this);
}

Ref<ActionEditor> ActionEditor::actionEditorForNewInboxTask(TQMTask* action) {
    Ref<ActionEditor> editor = make<ActionEditor>();
    editor->_action = action;
    return editor;
}

Ref<QuickEntryEditor> QuickEntryEditor::quickEntryEditor() { return make<QuickEntryEditor>(); }

Ref<NSArray> QuickEntryEditor::parkedEntries() {
    // A missing value and one that is no array both read as an empty list.
    Ref<NSArray> parked = cast<NSArray>(NSUserDefaults::standardUserDefaults()->objectForKey(QuickEntryParkedEntriesKey));
    return parked ? parked : NSArray::array();
}

void QuickEntryEditor::finishWithName(NSString* name) {
    // An empty name stores nothing, but done still dismisses the panel.
    if (!name || name->length() == 0)
        return;
    // The stored list is copied into a mutable one and the name goes last: "a", "b" with "c"
    // becomes "a", "b", "c". Repeated names are kept.
    Ref<NSMutableArray> parked = NSMutableArray::array();
    for (NSUInteger index = 0, count = parkedEntries()->count(); index < count; ++index)
        parked->addObject(parkedEntries()->objectAtIndex(index));
    parked->addObject(name);
    NSUserDefaults::standardUserDefaults()->setObject_forKey(parked.get(), QuickEntryParkedEntriesKey);
}
