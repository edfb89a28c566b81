/*
 * Runs the life of an editor panel shown over the split view: loading, presenting, reacting to
 * keyboard and rotation, and dismissing. Presenting puts the editor in a static slot that keeps it
 * alive, runs the appear hooks and opens an undo group. Dismissal ends editing, hides the panel
 * and, animated or not, meets in finishDismissingEditor(), which empties the slot, closes the
 * group and lets the content go. In between, flags such as _isDismissing change what the name
 * field and keyboard handlers do, so the order in which they are set matters.
 */
#include "app/Classes/Editors/CopiedString.h"
#include "app/Classes/Editors/ItemEditor.h"

#include <cmath>
#include <limits>

#include "app/Classes/AppController.h"
#include "app/Classes/Editors/EditorStrings.h"
#include "app/Classes/Editors/ItemEditorNameEditField.h"
#include "app/Classes/SnippetExpansionController.h"
#include "foundation/Base/KZProgrammerErrors.h"
#include "foundation/OpenStepExtensions/NSString+TQSimpleMatching.h"
#include "object-database/VYVEditingContext.h"
#include "object-database/VYVObject.h"
#include "model/TQMEditingContext.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSValue.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSObject+NSDelayedPerforming.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/Foundation/NSUndoManager.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UIApplicationNotificationNames.h"
#include "platform/UIKit/UIWindow.h"
#include "platform/UIKit/UIBarButtonItem.h"
#include "platform/UIKit/UIKeyboard.h"
#include "platform/UIKit/UINavigationBar.h"
#include "platform/UIKit/UINavigationController.h"
#include "platform/UIKit/UINavigationItem.h"
#include "platform/UIKit/UINibRegistry.h"
#include "platform/UIKit/UIToolbar.h"
#include "platform/UIKit/UIViewController.h"

VORN_DEFINE_CLASS(ItemEditor, NSObject)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool itemEditorOperationsRegistered = [] {
    // These strings must match the ones given to the bar buttons and the animation selectors
    // below, which name their methods by string.
    Class* cls = ItemEditor::classObject();
    registerMethod<&ItemEditor::done>(cls, "done:");
    registerMethod<&ItemEditor::save>(cls, "save:");
    registerMethod<&ItemEditor::cancel>(cls, "cancel:");
    registerMethod<&ItemEditor::deleteInspectedItem>(cls, "deleteInspectedItem:");
    registerMethod<&ItemEditor::presentEditorAnimationDidStop_finished_context>(
        cls, "presentEditorAnimationDidStop:finished:context:");
    registerMethod<&ItemEditor::presentEditorZoomUpAnimationDidStop_finished_context>(
        cls, "presentEditorZoomUpAnimationDidStop:finished:context:");
    registerMethod<&ItemEditor::presentEditorZoomDownAnimationDidStop_finished_context>(
        cls, "presentEditorZoomDownAnimationDidStop:finished:context:");
    registerMethod<&ItemEditor::presentEditorZoomUnitScaleAnimationDidStop_finished_context>(
        cls, "presentEditorZoomUnitScaleAnimationDidStop:finished:context:");
    registerMethod<&ItemEditor::dismissEditorAnimationWillStart_context>(cls, "dismissEditorAnimationWillStart:context:");
    return registerMethod<&ItemEditor::dismissEditorAnimationDidStop_finished_context>(
        cls, "dismissEditorAnimationDidStop:finished:context:");
}();
VORN_LOAD_TIME_REGISTRATION_END

namespace {

Ref<ItemEditor>& currentEditorSlot() {
    // The slot itself is not destroyed at exit, so an editor still held there does not run its
    // destructor while other statics are torn down.
    static Ref<ItemEditor>* slot = new Ref<ItemEditor>;
    return *slot;
}

// Keeps the object alive until the current event has been handled.
void keepUntilEndOfEvent(NSObject* object) {
    Ref<NSObject> held = object;
    // The empty block only carries the reference. The run loop lets it go after running the block,
    // so callers further up the stack can still use the object.
    NSRunLoop::currentRunLoop()->performBlock([held] {});
}

// Begins ignoring touches for as long as it lives, also when what runs in between raises.
class IgnoringTouchesScope {
public:
    // The application counts begin and end calls, so this pair nests with those made around the
    // animations.
    IgnoringTouchesScope() { UIApplication::sharedApplication()->beginIgnoringInteractionEvents(); }
    ~IgnoringTouchesScope() { UIApplication::sharedApplication()->endIgnoringInteractionEvents(); }
    // A copy would end the ignoring a second time.
    IgnoringTouchesScope(const IgnoringTouchesScope&) = delete;
    IgnoringTouchesScope& operator=(const IgnoringTouchesScope&) = delete;
};

NSUndoManager* applicationUndoManager() { return AppController::sharedUndoManager(); }

}  // namespace

ItemEditor::ItemEditor(NSString* nibName, NSBundle* nibBundle)
    : _nibName(copiedString(nibName)), _nibBundle(nibBundle) {}

ItemEditor::~ItemEditor() {
    // The observer blocks capture a bare this, and the field, popover and sheet may outlive the
    // editor, so the links back to it are cut here.
    NSNotificationCenter::defaultCenter()->removeObserver(this);
    if (_nameEditField)
        _nameEditField->setDelegate(nullptr);
    if (_currentPopoverController)
        _currentPopoverController->setDelegate(nullptr);
    if (_confirmDeleteActionSheet)
        _confirmDeleteActionSheet->setDelegate(nullptr);
}

ItemEditor* ItemEditor::currentItemEditor() { return currentEditorSlot().get(); }

void ItemEditor::setCurrentItemEditor(ItemEditor* editor) {
    Ref<ItemEditor>& slot = currentEditorSlot();
    if (slot.get() == editor)
        return;
    // The slot may hold the last reference to an editor whose own method is still running.
    if (slot)
        keepUntilEndOfEvent(slot.get());
    slot = editor;
}

// Content.

void ItemEditor::setContent(NSObject* content) {
    // Compares identity, so setting the same object again refreshes nothing; contentDidChange()
    // does that.
    if (_content.get() == content)
        return;
    _content = content;
    contentDidChange();
}

void ItemEditor::contentDidChange() {
    // A field being edited keeps the user's text. Without content the text becomes null.
    if (_nameEditField && !_nameEditField->isEditing()) {
        Ref<NSObject> name = _content ? _content->valueForKey(NS("name")) : nullptr;
        _nameEditField->setText(cast<NSString>(name.get()));
    }
    validateToolbarButtons();
}

// The panel.

UIView* ItemEditor::view() {
    // A load that leaves _view null is tried again at the next call.
    if (!_view) {
        loadView();
        viewDidLoad();
    }
    return _view.get();
}

void ItemEditor::loadView() { loadNibNamed_owner_options(_nibBundle.get(), _nibName.get(), this, nullptr); }

void ItemEditor::viewDidLoad() {
    // Done is the default. An editor that puts a save: button here instead has it enabled and
    // disabled by validateToolbarButtons().
    navigationItem()->setRightBarButtonItem(
        UIBarButtonItem::itemWithBarButtonSystemItem_target_action(UIBarButtonSystemItemDone, this, "done:").get());
    // editorWillAppear() looks for a toolbar in this button's custom view and validates its items.
    if (_leftToolbar)
        navigationItem()->setLeftBarButtonItem(UIBarButtonItem::itemWithCustomView(_leftToolbar.get()).get());
    if (_navigationBar) {
        _navigationBar->setOpaque(false);
        _navigationBar->setItems(NSArray::arrayWithObject(navigationItem()).get());
    }
}

void ItemEditor::setNameEditField(ItemEditorNameEditField* field) { _nameEditField = field; }

UINavigationItem* ItemEditor::navigationItem() {
    // Made on first use, so a title can be set before the panel is loaded.
    if (!_navigationItem)
        _navigationItem = make<UINavigationItem>(static_cast<NSString*>(nullptr));
    return _navigationItem.get();
}

NSString* ItemEditor::title() { return navigationItem()->title(); }

void ItemEditor::setTitle(NSString* title) { navigationItem()->setTitle(title); }

// An explicit responder and the name field exclude each other: choosing either clears the other.
// Passing null leaves the name field's flag as it was.
void ItemEditor::setInitialFirstResponder(UIResponder* responder) {
    _initialFirstResponder = responder;
    if (responder)
        _usesNameEditFieldAsInitialFirstResponder = false;
}

void ItemEditor::setUsesNameEditFieldAsInitialFirstResponder(bool uses) {
    if (uses == _usesNameEditFieldAsInitialFirstResponder)
        return;
    _usesNameEditFieldAsInitialFirstResponder = uses;
    if (uses)
        _initialFirstResponder = nullptr;
}

void ItemEditor::setAutosaveName(NSString* name) { _autosaveName = copiedString(name); }

VornSplitViewController* ItemEditor::splitViewController() const {
    AppController* application = cast<AppController>(AppController_Common::appController());
    return application ? application->splitViewController() : nullptr;
}

void ItemEditor::validateToolbarButtons() {
    UIBarButtonItem* right = navigationItem()->rightBarButtonItem();
    // Only a save: button depends on the name. Done is left alone, and an empty name is dealt with
    // when editing ends.
    if (!right || right->action() != "save:")
        return;
    Ref<NSString> text = _nameEditField ? _nameEditField->text() : nullptr;
    // Having no name field counts as having no text, so Save is then disabled.
    right->setEnabled(text && !NSString_TQSimpleMatching::isEmptyString(text.get()));
}

void ItemEditor::nameFieldTextDidChange(NSNotification*) { validateToolbarButtons(); }

// Presentation.

bool ItemEditor::isEditorVisible() const { return _view && _view->superview(); }

void ItemEditor::placeViewOverSplitView(CGRect frame) {
    UIView* panel = view();
    panel->setFrame(frame);
    // Without the split view (a screen shown on its own) the panel floats over the window, so an
    // editor made current is always on screen and can be dismissed.
    UIView* over = nullptr;
    if (VornSplitViewController* split = splitViewController())
        over = split->view();
    else
        over = UIApplication::sharedApplication()->keyWindow();
    // With neither a split view nor a key window, the frame is set but the panel is not added
    // anywhere.
    if (over) {
        over->addSubview(panel);
        over->bringSubviewToFront(panel);
    }
    // Draws the panel above its siblings, whatever their order in the superview.
    panel->layer()->setZPosition(std::numeric_limits<float>::max());
}

void ItemEditor::presentEditorAnimated_completion(bool animated, std::function<void()> completion) {
    // Covers this call. The animated path adds a begin of its own, which lasts until the animation
    // has stopped.
    IgnoringTouchesScope ignoring;
    Ref<ItemEditor> hold = this;
    view();
    _isDismissing = false;
    // Kept until editorDidAppear() runs it, which happens within this call when nothing is
    // animated.
    _didAppearCompletionBlock = std::move(completion);

    // From here the slot owns the editor, so the caller may drop its own reference while the panel
    // is up.
    setCurrentItemEditor(this);
    validateToolbarButtons();
    // Runs before editorFrame() is read, so a panel resized by the hook is placed by its new size.
    editorWillAppear(animated);

    const CGRect frame = editorFrame();
    VornSplitViewController* split = splitViewController();
    if (animated) {
        // Set outside the animation block, so the panel fades in at its place and does not slide
        // there.
        _view->setAlpha(0);
        _view->setFrame(frame);
        if (split)
            split->showShieldingViewAnimated_duration(true, ShieldShowDuration);
        UIView::beginAnimations_context(NS("_ItemEditorShowEditorAnimationID"), nullptr);
        UIView::setAnimationDuration(ShowAnimationDuration);
        UIView::setAnimationDelegate(this);
        UIView::setAnimationDidStopSelector("presentEditorAnimationDidStop:finished:context:");
        _view->setAlpha(1);
        placeViewOverSplitView(frame);
        UIView::commitAnimations();
        // The zoom runs beside the fade on delayed calls of its own, and its last step picks the
        // first responder.
        startZoom();
        // Ended in presentEditorAnimationDidStop_finished_context().
        UIApplication::sharedApplication()->beginIgnoringInteractionEvents();
    } else {
        if (split)
            split->showShieldingViewAnimated(false);
        placeViewOverSplitView(frame);
        editorDidAppear(false);
    }
    // Edits made while the panel is up are undone as one step; finishDismissingEditor() closes the
    // group.
    beginUndoGrouping();
}

void ItemEditor::presentEditorAnimationDidStop_finished_context(NSString*, NSNumber*, const void*) {
    // Passing true leaves the first responder to the last zoom step.
    editorDidAppear(true);
    UIApplication::sharedApplication()->endIgnoringInteractionEvents();
}

// Shows one scale and calls didStop after the step's time. The did-stop methods chain through
// here, taking the panel from 1.03 to 0.97 and back to 1.0.
void ItemEditor::zoomTo(CGFloat scale, SEL name, ZoomStepDidStop didStop) {
    // The layer's transform does not blend, so each step shows its scale for the step's time.
    _view->setTransform(CGAffineTransformMakeScale(scale, scale));
    performSelector_withObject_afterDelay(
        this,
        Selector(name, [didStop](NSObject* target, NSObject*) {
            (static_cast<ItemEditor*>(target)->*didStop)(nullptr, nullptr, nullptr);
        }),
        nullptr, ZoomStepDuration);
}

void ItemEditor::startZoom() {
    zoomTo(1.03, "presentEditorZoomUpAnimationDidStop:finished:context:",
           &ItemEditor::presentEditorZoomUpAnimationDidStop_finished_context);
}

void ItemEditor::presentEditorZoomUpAnimationDidStop_finished_context(NSString*, NSNumber*, const void*) {
    zoomTo(0.97, "presentEditorZoomDownAnimationDidStop:finished:context:",
           &ItemEditor::presentEditorZoomDownAnimationDidStop_finished_context);
}

void ItemEditor::presentEditorZoomDownAnimationDidStop_finished_context(NSString*, NSNumber*, const void*) {
    zoomTo(1.0, "presentEditorZoomUnitScaleAnimationDidStop:finished:context:",
           &ItemEditor::presentEditorZoomUnitScaleAnimationDidStop_finished_context);
}

void ItemEditor::presentEditorZoomUnitScaleAnimationDidStop_finished_context(NSString*, NSNumber*, const void*) {
    // Waits until the panel is back at full scale. Without animation editorDidAppear() does this
    // instead.
    makeInitialFirstResponder();
}

void ItemEditor::makeInitialFirstResponder() {
    // An explicit responder wins. With neither choice set, nothing takes the focus.
    if (_initialFirstResponder)
        _initialFirstResponder->becomeFirstResponder();
    else if (_usesNameEditFieldAsInitialFirstResponder && _nameEditField)
        _nameEditField->becomeFirstResponder();
}

void ItemEditor::dismissEditorAnimated_completion(bool animated, std::function<void()> completion) {
    // A panel that is off screen returns here, and the completion is not called.
    if (!isEditorVisible())
        return;
    Ref<ItemEditor> hold = this;
    hideNonmodalPopovers(ItemEditorHidePopoversDismissing);
    // Set before editing ends, so that nameEditFieldDidEndEditing() does not put the old name back
    // into an emptied field.
    _isDismissing = true;
    _didDismissCompletionBlock = std::move(completion);
    endEditing(true);
    // Removes the keyboard observers, so later keyboard notifications no longer move the panel.
    editorWillDisappear(animated);
    VornSplitViewController* split = splitViewController();
    if (!animated) {
        if (split)
            split->hideShieldingViewAnimated(false);
        // This path finishes within the call, so the completion has already run when it returns.
        finishDismissingEditor(false);
        return;
    }
    UIView::beginAnimations_context(NS("_ItemEditorHideEditorAnimationID"), nullptr);
    UIView::setAnimationDuration(HideAnimationDuration);
    UIView::setAnimationDelegate(this);
    UIView::setAnimationWillStartSelector("dismissEditorAnimationWillStart:context:");
    UIView::setAnimationDidStopSelector("dismissEditorAnimationDidStop:finished:context:");
    _view->setAlpha(0);
    UIView::commitAnimations();
    if (split)
        split->hideShieldingViewAnimated_duration(true, HideAnimationDuration);
}

void ItemEditor::dismissEditorAnimationWillStart_context(NSString*, const void*) {
    // Matched by the end in the did-stop method of the same animation, which keeps the count
    // level.
    UIApplication::sharedApplication()->beginIgnoringInteractionEvents();
}

void ItemEditor::dismissEditorAnimationDidStop_finished_context(NSString*, NSNumber*, const void*) {
    finishDismissingEditor(true);
    UIApplication::sharedApplication()->endIgnoringInteractionEvents();
}

void ItemEditor::finishDismissingEditor(bool animated) {
    // Emptying the slot below may drop the last lasting reference, and members are still used
    // after that.
    Ref<ItemEditor> hold = this;
    _view->removeFromSuperview();
    // The fade left the alpha at 0. An unanimated presentation does not set it, so the panel would
    // come back invisible.
    _view->setAlpha(1);
    setCurrentItemEditor(nullptr);
    // Closed before the delegate and the completion run, so that what they change does not join
    // the editor's group.
    endUndoGrouping();
    editorDidDisappear(animated);
    _isDismissing = false;
    // The same editor may be presented again. Its keyboard observers are already gone, so no
    // notification would reset these.
    _keyboardVisible = false;
    _keyboardFrame = CGRectZero;
    _avoidKeyboardAnimationDuringEndEditing = false;
    _keyboardAnimationEnabled = true;
}

void ItemEditor::presentItemEditorAfterHandlingMemoryWarning(bool animated) {
    VornSplitViewController* split = splitViewController();
    // There is work only when the split view's present view does not hold the panel, as after that
    // view has been replaced.
    if (!split || (_view && _view->superview() == split->view()))
        return;
    // Restores the rotation client, the shield and the panel only. The appear hooks do not run
    // again and no second undo group is opened.
    split->addRotationClient(this);
    split->showShieldingViewAnimated(animated);
    placeViewOverSplitView(editorFrame());
    if (animated) {
        _view->setAlpha(0);
        UIView::beginAnimations_context(nullptr, nullptr);
        _view->setAlpha(1);
        UIView::commitAnimations();
    } else {
        _view->setAlpha(1);
    }
}

CGRect ItemEditor::editorFrame() {
    VornSplitViewController* split = splitViewController();
    // Without a split view the portrait area is used.
    return editorFrameForInterfaceOrientation(split ? split->interfaceOrientation() : UIInterfaceOrientationPortrait);
}

CGRect ItemEditor::editorFrameForInterfaceOrientation(UIInterfaceOrientation orientation) {
    CGRect area;
    if (!UIInterfaceOrientationIsLandscape(orientation))
        area = CGRectMake(0, 0, 768, 1004);
    else if (_appearsOverDetailView)
        area = CGRectMake(321, 0, 703, 748);
    else
        area = CGRectMake(0, 0, 1024, 748);
    // Centres the panel across the area, with its middle a third of the way down, on whole points.
    // A 540 by 400 panel lands at (114, 134) in portrait, (242, 49) in landscape and (402, 49)
    // over the detail view, where x is 321 + 81.5 rounded down.
    const CGSize size = view()->frame().size;
    const CGFloat x = std::floor(area.origin.x + (area.size.width - size.width) / 2);
    const CGFloat y = std::floor(area.origin.y + area.size.height / 3 - size.height / 2);
    return CGRectMake(x, y, size.width, size.height);
}

// Hooks.

void ItemEditor::editorWillAppear(bool) {
    if (VornSplitViewController* split = splitViewController())
        split->addRotationClient(this);
    registerForNotifications();
    // Content may have been set before the panel was loaded, when there was no field to fill.
    contentDidChange();
    if (UIBarButtonItem* left = navigationItem()->leftBarButtonItem())
        if (auto* toolbar = cast<UIToolbar>(left->customView()))
            validateToolbarItems(toolbar->items().get());
    _snippetExpansionDelegate = SnippetExpansionController::wrapperDelegateWithDelegate(this);
    if (_nameEditField) {
        // Without an expansion kit the wrapper is the editor itself.
        _nameEditField->setDelegate(this);
        // Prevents a second observer when the editor appears again without having disappeared;
        // editorDidDisappear() removes this one.
        if (!_observingNameField)
            NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
                this, [this](NSNotification* notification) { nameFieldTextDidChange(notification); },
                UITextFieldTextDidChangeNotification, _nameEditField.get());
        _observingNameField = true;
    }
    NSNotificationCenter::defaultCenter()->postNotificationName_object(ItemEditorWillAppearNotification, this);
}

void ItemEditor::editorDidAppear(bool animated) {
    if (!animated)
        makeInitialFirstResponder();
    // The member is emptied before the block runs, so a block that presents again can leave a new
    // completion there. A moved-from function has no specified content, hence the explicit null.
    if (std::function<void()> block = std::move(_didAppearCompletionBlock)) {
        _didAppearCompletionBlock = nullptr;
        block();
    }
}

void ItemEditor::editorWillDisappear(bool) {
    if (VornSplitViewController* split = splitViewController())
        split->removeRotationClient(this);
    unregisterForNotifications();
}

void ItemEditor::editorDidDisappear(bool) {
    Ref<ItemEditor> hold = this;
    // The delegate, the completion and the observers of the notification are told in this order,
    // before the content is cleared at the end.
    if (_delegate)
        _delegate->itemEditorDidDismiss(this);
    if (std::function<void()> block = std::move(_didDismissCompletionBlock)) {
        _didDismissCompletionBlock = nullptr;
        block();
    }
    NSNotificationCenter::defaultCenter()->postNotificationName_object(ItemEditorDidDismissNotification, this);
    if (_observingNameField)
        NSNotificationCenter::defaultCenter()->removeObserver_name_object(this, UITextFieldTextDidChangeNotification,
                                                                          _nameEditField.get());
    _observingNameField = false;
    setContent(nullptr);
}

bool ItemEditor::endEditing_avoidKeyboardAnimation(bool force, bool avoid) {
    // While this is set, keyboardWillHide() returns before it moves the panel or closes popovers.
    // It is reset right after, so that a later hide moves the panel again.
    _avoidKeyboardAnimationDuringEndEditing = avoid;
    // Without a loaded panel nothing can be in editing, which counts as ended.
    const bool ended = _view ? _view->endEditing(force) : true;
    _avoidKeyboardAnimationDuringEndEditing = false;
    return ended;
}

void ItemEditor::commitInProgressEdits() {
    // Stores the name without giving up the focus, so the field stays in editing.
    if (_nameEditField && _nameEditField->isFirstResponder())
        nameEditFieldDidEndEditing();
}

void ItemEditor::nameEditFieldDidEndEditing() {
    Ref<NSString> text = _nameEditField->text();
    // An empty name does not reach the content. The field gets the stored name back, except during
    // dismissal, when the content simply keeps its name.
    if (!text || text->length() == 0) {
        if (!_isDismissing) {
            Ref<NSObject> name = _content ? _content->valueForKey(NS("name")) : nullptr;
            _nameEditField->setText(cast<NSString>(name.get()));
        }
    } else if (_content) {
        _content->setValue_forKey(text.get(), NS("name"));
    }
    applicationUndoManager()->setActionName(EditorLocalizedString(NS("Edit Name")).get());
}

void ItemEditor::hideNonmodalPopovers(NSInteger) {
    if (_currentPopoverController) {
        // showControllerInPopover_fromRect_inView_withSize() may have wrapped the controller, so
        // the visible one inside decides whether the popover is modal and stays open.
        UIViewController* content = _currentPopoverController->contentViewController();
        if (auto* navigation = cast<UINavigationController>(content))
            content = navigation->visibleViewController();
        if (!content || !content->isModalInPopover()) {
            // Unhooked first, so that this closing is not reported back to the editor.
            _currentPopoverController->setDelegate(nullptr);
            _currentPopoverController->dismissPopoverAnimated(false);
            _currentPopoverController = nullptr;
        }
    }
    if (Ref<UIActionSheet> sheet = _confirmDeleteActionSheet) {
        _confirmDeleteActionSheet = nullptr;
        sheet->setDelegate(nullptr);
        // Closes with the cancel index, so the sheet does not count as confirmed.
        sheet->dismissWithClickedButtonIndex_animated(sheet->cancelButtonIndex(), false);
    }
}

void ItemEditor::beginUndoGrouping() { applicationUndoManager()->beginUndoGrouping(); }

void ItemEditor::endUndoGrouping() {
    NSUndoManager* undoManager = applicationUndoManager();
    // NSUndoManager raises when a group is ended and none is open.
    if (undoManager->groupingLevel() > 0)
        undoManager->endUndoGrouping();
}

// Notifications.

void ItemEditor::registerForNotifications() {
    // These observers are removed by name, so one added here must also be added to the list in
    // unregisterForNotifications().
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    center->addObserver_selector_name_object(this, [this](NSNotification* notification) { keyboardWillHide(notification); },
                                             UIKeyboardWillHideNotification, nullptr);
    center->addObserver_selector_name_object(this, [this](NSNotification* notification) { keyboardDidHide(notification); },
                                             UIKeyboardDidHideNotification, nullptr);
    center->addObserver_selector_name_object(this, [this](NSNotification* notification) { keyboardWillShow(notification); },
                                             UIKeyboardWillShowNotification, nullptr);
    center->addObserver_selector_name_object(this, [this](NSNotification* notification) { keyboardDidShow(notification); },
                                             UIKeyboardDidShowNotification, nullptr);
    center->addObserver_selector_name_object(
        this, [this](NSNotification* notification) { applicationWillTerminate(notification); },
        UIApplicationWillTerminateNotification, nullptr);
    center->addObserver_selector_name_object(
        this, [this](NSNotification* notification) { applicationDidEnterBackground(notification); },
        UIApplicationDidEnterBackgroundNotification, nullptr);
    center->addObserver_selector_name_object(
        this, [this](NSNotification* notification) { applicationWillEnterForeground(notification); },
        UIApplicationWillEnterForegroundNotification, nullptr);
}

void ItemEditor::unregisterForNotifications() {
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    // Removing the observer outright would also drop the name field's observer, which stays until
    // editorDidDisappear().
    for (NSString* name : {UIKeyboardWillHideNotification, UIKeyboardDidHideNotification, UIKeyboardWillShowNotification,
                           UIKeyboardDidShowNotification, UIApplicationWillTerminateNotification,
                           UIApplicationDidEnterBackgroundNotification, UIApplicationWillEnterForegroundNotification})
        center->removeObserver_name_object(this, name, nullptr);
}

void ItemEditor::ignoreInteractionDuringKeyboardAnimation(NSNotification* notification) {
    NSDictionary* info = notification ? notification->userInfo() : nullptr;
    auto* duration = info ? cast<NSNumber>(info->objectForKey(UIKeyboardAnimationDurationUserInfoKey)) : nullptr;
    UIApplication* application = UIApplication::sharedApplication();
    application->beginIgnoringInteractionEvents();
    // The delayed call targets the application and not the editor, so touches come back even if
    // the editor is released meanwhile. Without a duration the delay is 0.
    performSelector_withObject_afterDelay(
        application,
        Selector("endIgnoringInteractionEvents",
                 [](NSObject* target, NSObject*) { static_cast<UIApplication*>(target)->endIgnoringInteractionEvents(); }),
        nullptr, duration ? duration->doubleValue() : 0);
}

namespace {

struct KeyboardAnimation {
    CGRect endFrame = CGRectZero;
    NSTimeInterval duration = 0;
    UIViewAnimationCurve curve = UIViewAnimationCurveEaseInOut;
};

// A missing key keeps its default: an empty frame, no duration, ease-in-out.
KeyboardAnimation keyboardAnimation(NSNotification* notification) {
    KeyboardAnimation animation;
    NSDictionary* info = notification ? notification->userInfo() : nullptr;
    if (!info)
        return animation;
    if (auto* frame = cast<NSValue>(info->objectForKey(UIKeyboardFrameEndUserInfoKey)))
        animation.endFrame = frame->CGRectValue();
    if (auto* duration = cast<NSNumber>(info->objectForKey(UIKeyboardAnimationDurationUserInfoKey)))
        animation.duration = duration->doubleValue();
    if (auto* curve = cast<NSNumber>(info->objectForKey(UIKeyboardAnimationCurveUserInfoKey)))
        animation.curve = static_cast<UIViewAnimationCurve>(curve->integerValue());
    return animation;
}

}  // namespace

void ItemEditor::keyboardWillShow(NSNotification* notification) {
    const KeyboardAnimation keyboard = keyboardAnimation(notification);
    // Recorded before the checks below, so the state is right even when the panel does not move.
    _keyboardVisible = true;
    _keyboardFrame = keyboard.endFrame;
    ignoreInteractionDuringKeyboardAnimation(notification);
    if (!_keyboardAnimationEnabled || !_view || !_view->superview())
        return;
    UIView::beginAnimations_context(NS("AvoidKeyboard"), nullptr);
    // Carries on from where the panel stands if an earlier move is still running.
    UIView::setAnimationBeginsFromCurrentState(true);
    UIView::setAnimationDuration(keyboard.duration);
    UIView::setAnimationCurve(keyboard.curve);
    UIView* superview = _view->superview();
    // A null view means window coordinates, which the superview need not share.
    const CGRect keyboardInSuperview = superview->convertRect_fromView(keyboard.endFrame, nullptr);
    CGRect frame = _view->frame();
    // A panel that the keyboard does not reach keeps its place.
    if (CGRectIntersectsRect(frame, keyboardInSuperview)) {
        const CGRect bounds = superview->bounds();
        frame.origin.y = std::max<CGFloat>(
            0, CGRectGetMinY(bounds) + (CGRectGetMinY(keyboardInSuperview) - bounds.size.height) / 2);
        _view->setFrame(frame);
        _verticalPosition = 1;
    }
    UIView::commitAnimations();
}

void ItemEditor::keyboardWillHide(NSNotification* notification) {
    ignoreInteractionDuringKeyboardAnimation(notification);
    if (_avoidKeyboardAnimationDuringEndEditing || !_keyboardAnimationEnabled)
        return;
    hideNonmodalPopovers(ItemEditorHidePopoversKeyboardHiding);
    const KeyboardAnimation keyboard = keyboardAnimation(notification);
    UIView::beginAnimations_context(NS("DoneAvoidingKeyboard"), nullptr);
    UIView::setAnimationDuration(keyboard.duration);
    UIView::setAnimationCurve(keyboard.curve);
    // Computed afresh and not restored from a saved frame, so a rotation made while the keyboard
    // was up is taken into account.
    view()->setFrame(editorFrame());
    _verticalPosition = 0;
    UIView::commitAnimations();
}

void ItemEditor::keyboardDidHide(NSNotification*) {
    // Cleared only once the keyboard is gone, so both values still hold while it slides away.
    _keyboardVisible = false;
    _keyboardFrame = CGRectZero;
}

void ItemEditor::applicationWillTerminate(NSNotification*) {
    // Ending by force lets the name field store its text before the transaction is saved.
    endEditing_avoidKeyboardAnimation(true, true);
    editorWillDismiss();
    if (auto* application = cast<AppController>(AppController_Common::appController()))
        application->saveTransactionIfNeeded();
}

void ItemEditor::applicationDidEnterBackground(NSNotification*) {
    // The application may come back to this panel, so the name is stored but editing goes on.
    commitInProgressEdits();
    if (auto* application = cast<AppController>(AppController_Common::appController()))
        application->saveTransactionIfNeeded();
}

// Rotation.

void ItemEditor::willRotateToInterfaceOrientation_duration(UIInterfaceOrientation, NSTimeInterval) {
    // Popovers point at places in the panel, which is about to move.
    hideNonmodalPopovers(ItemEditorHidePopoversRotating);
}

void ItemEditor::willAnimateRotationToInterfaceOrientation_duration(UIInterfaceOrientation orientation,
                                                                    NSTimeInterval duration) {
    UIView::beginAnimations_context(NS("_ItemEditorRotateAnimationID"), nullptr);
    UIView::setAnimationDuration(duration);
    // Uses the orientation being turned to; editorFrame() would ask the split view for its present
    // one.
    view()->setFrame(editorFrameForInterfaceOrientation(orientation));
    _verticalPosition = 0;
    UIView::commitAnimations();
}

// Buttons.

void ItemEditor::reloadOutlineView() {
    // The lists update themselves when the editor's dismissal is posted.
}

void ItemEditor::done(NSObject*) {
    Ref<ItemEditor> hold = this;
    // Set before editing ends, so an emptied name is not restored. The avoid argument below keeps
    // the panel from sliding back just before it fades.
    _isDismissing = true;
    endEditing_avoidKeyboardAnimation(true, true);
    // Called after editing has ended, so the hook sees the committed name.
    editorWillDismiss();
    dismissEditorAnimated(true);
}

// Raises unless overridden, so an editor with a save: button needs its own version. Return in the
// name field calls it as well.
void ItemEditor::save(NSObject*) { KZRaiseAbstract(this, "save:"); }

// The same holds for a cancel: button, which the Escape key also presses.
void ItemEditor::cancel(NSObject*) { KZRaiseAbstract(this, "cancel:"); }

void ItemEditor::deleteInspectedItem(NSObject* sender) {
    // A second press closes the open sheet. The field is cleared first, so the sheet's report no
    // longer matches it and deletes nothing.
    if (Ref<UIActionSheet> open = _confirmDeleteActionSheet) {
        _confirmDeleteActionSheet = nullptr;
        open->dismissWithClickedButtonIndex_animated(open->cancelButtonIndex(), true);
        return;
    }
    _confirmDeleteActionSheet = make<UIActionSheet>(nullptr, this, EditorLocalizedString(NS("Cancel")).get(),
                                                    localizedConfirmDeletionButtonTitle(), nullptr);
    // A bar button anchors the sheet; for other senders it is shown in the panel, if that is
    // loaded.
    if (auto* item = cast<UIBarButtonItem>(sender))
        _confirmDeleteActionSheet->showFromBarButtonItem_animated(item, true);
    else if (_view)
        _confirmDeleteActionSheet->showInView(_view.get());
}

void ItemEditor::actionSheet_didDismissWithButtonIndex(UIActionSheet* sheet, NSInteger index) {
    // Reports from a sheet that has already been given up are ignored.
    if (sheet != _confirmDeleteActionSheet.get())
        return;
    _confirmDeleteActionSheet = nullptr;
    if (index == sheet->destructiveButtonIndex())
        deleteContent();
}

void ItemEditor::actionSheetCancel(UIActionSheet* sheet) {
    // Once this is cleared, a did-dismiss report that follows finds no match.
    if (sheet == _confirmDeleteActionSheet.get())
        _confirmDeleteActionSheet = nullptr;
}

void ItemEditor::deleteContent() {
    Ref<ItemEditor> hold = this;
    // Goes first, so that edits in progress end while the content is still set.
    dismissEditorAnimated(true);
    Ref<NSObject> content = _content;
    keepUntilEndOfEvent(content.get());
    // Cleared before the deletion, so that a panel still fading out does not read a deleted
    // object.
    setContent(nullptr);
    auto* application = cast<AppController>(AppController_Common::appController());
    VYVEditingContext* context = application ? application->editingContext() : nullptr;
    auto* object = cast<VYVObject>(content.get());
    if (!context || !object)
        return;
    Ref<NSError> error;
    // A failure is logged and shown, and the pending changes are processed either way.
    if (!context->deleteObject_error(object, &error)) {
        NSLog(NS("Error deleting: %@"), error ? error->localizedDescription().get() : nullptr);
        AppController::presentError(error.get());
    }
    context->processPendingChanges();
}

// Popovers.

void ItemEditor::showControllerInPopover_inView_withSize(UIViewController* controller, UIView* view, CGSize size) {
    showControllerInPopover_fromRect_inView_withSize(controller, view->bounds(), view, size);
}

void ItemEditor::showControllerInPopover_fromRect_inView_withSize(UIViewController* controller, CGRect rect,
                                                                  UIView* view, CGSize size) {
    // The editor tracks one popover at a time, so the former one is closed first.
    dismissPopoverAnimated(true);
    // A size of zero by zero leaves the controller's own size; one side other than zero is enough
    // to set it.
    if (size.width != 0 || size.height != 0)
        controller->setContentSizeForViewInPopover(size);
    Ref<UIViewController> content = controller;
    // A controller that is already a navigation controller is shown as it is, without a second
    // wrapper.
    if (!cast<UINavigationController>(controller))
        content = Ref<UIViewController>(make<UINavigationController>(controller).get());
    _currentPopoverController = make<UIPopoverController>(content.get());
    _currentPopoverController->setDelegate(this);
    _currentPopoverController->presentPopoverFromRect_inView_permittedArrowDirections_animated(
        rect, view, UIPopoverArrowDirectionLeft | UIPopoverArrowDirectionRight, true);
}

void ItemEditor::dismissPopoverAnimated(bool animated) {
    if (Ref<UIPopoverController> popover = _currentPopoverController) {
        // Cleared and unhooked before closing, so code that runs meanwhile no longer sees this
        // popover as the current one.
        _currentPopoverController = nullptr;
        popover->setDelegate(nullptr);
        popover->dismissPopoverAnimated(animated);
    }
}

void ItemEditor::popoverControllerDidDismissPopover(UIPopoverController* popover) {
    // A late report from a replaced popover must not clear the reference to the new one.
    if (popover == _currentPopoverController.get())
        _currentPopoverController = nullptr;
}

// The name field.

void ItemEditor::textFieldDidEndEditing(UITextField* field) {
    if (field == _nameEditField.get())
        nameEditFieldDidEndEditing();
}

bool ItemEditor::textFieldShouldReturn(UITextField* field) {
    if (field != _nameEditField.get())
        return true;
    // Ends editing first, so the name is stored before Save or Done acts on it.
    if (_view)
        _view->endEditing(false);
    // Return then presses the editor's Save or Done button, when it may be pressed.
    UIBarButtonItem* button = navigationItem()->rightBarButtonItem();
    // With Save disabled for want of a name, Return only ends the editing.
    if (button && button->isEnabled()) {
        if (button->action() == "save:")
            save(button);
        else if (button->action() == "done:")
            done(button);
    }
    return false;
}

void ItemEditor::escapeKeyPressed() {
    // Escape takes one layer at a time: the popover first, the panel at the next press.
    if (_currentPopoverController) {
        dismissPopoverAnimated(true);
        return;
    }
    UIBarButtonItem* left = navigationItem()->leftBarButtonItem();
    UIBarButtonItem* right = navigationItem()->rightBarButtonItem();
    // Cancel goes before Done. With a save: button and no cancel:, Escape does nothing.
    if (left && left->action() == "cancel:")
        cancel(left);
    else if (right && right->action() == "done:")
        done(right);
}
