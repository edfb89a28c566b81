/*
 * Runs an editor made of tabs, built from the table that tabSpecs() returns, and shows one tab's
 * view at a time. Loading the view creates the tabs and their buttons, which are matched by tag,
 * and selects the first tab. Taps, tags and stored identifiers all lead to
 * selectEditorTab_animated, which restacks the buttons, sends the appearance callbacks and swaps
 * the views, at once or with a cross-fade that the animation's stop callback completes. Most
 * editor events go on to the selected tab, while dismiss, cancel and save go to every tab. The
 * chosen tab is stored in the user defaults and restored when the editor appears.
 */
#include "app/Classes/Editors/TabbedItemEditor.h"

#include <cmath>

#include "app/Classes/Editors/EditorTabButton.h"
#include "app/Classes/Editors/ItemEditorTab.h"
#include "app/Classes/Editors/TabbedItemEditorBorderView.h"
#include "foundation/Base/KZProgrammerErrors.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSUserDefaults.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UIImage.h"
#include "platform/UIKit/UILabel.h"

VORN_DEFINE_CLASS(TabbedItemEditor, ItemEditor)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool tabbedItemEditorOperationsRegistered = [] {
    // These names must match the strings used in makeTabButton and in selectEditorTab_animated,
    // since the button action and the animation callback are found by name.
    registerMethod<&TabbedItemEditor::tabButtonAction>(TabbedItemEditor::classObject(), "tabButtonAction:");
    return registerMethod<&TabbedItemEditor::swapSelectedEditorTabAnimationDidStop_finished_context>(
        TabbedItemEditor::classObject(), "swapSelectedEditorTabAnimationDidStop:finished:context:");
}();
VORN_LOAD_TIME_REGISTRATION_END

namespace {

Ref<NSString> string(const char* text) { return NSString::stringWithUTF8String(text); }

struct TabBackground {
    const char* normal;
    const char* selected;
};

// The first position is tested first, so a lone tab gets the top image. With three tabs, indexes
// 0, 1 and 2 get top, middle and bottom.
TabBackground backgroundForPosition(size_t index, size_t count) {
    if (index == 0)
        return {"EditorTabTop.png", "EditorTabTopSelected.png"};
    if (index == count - 1)
        return {"EditorTabBottom.png", "EditorTabBottomSelected.png"};
    return {"EditorTabMiddle.png", "EditorTabMiddleSelected.png"};
}

// Selected and highlighted together is a state of its own. Without an entry for it, a press on the
// selected button would show the normal look.
constexpr NSUInteger SelectedStates[] = {UIControlStateSelected, UIControlStateSelected | UIControlStateHighlighted};

Ref<EditorTabButton> makeTabButton(const EditorTabSpec& spec, size_t index, size_t count, TabbedItemEditor* editor) {
    Ref<NSString> title = string(spec.title);
    // The title is both the key and the fallback, so a missing translation shows the title from
    // the table.
    title = NSBundle::mainBundle()->localizedStringForKey_value_table(title.get(), title.get(), NS("EditorTabButtons"));
    Ref<EditorTabButton> button = make<EditorTabButton>();
    // The same tag goes to the tab in buildTabs; a tap finds its tab through it, so tags must
    // differ within one table.
    button->setTag(spec.tag);
    button->addTarget_action_forControlEvents(editor, "tabButtonAction:", UIControlEventTouchUpInside);
    button->setTitle_forState(title.get(), UIControlStateNormal);
    button->titleLabel()->setFont(UIFont::boldSystemFontOfSize(13).get());
    button->setTitleColor_forState(UIColor::colorWithRed_green_blue_alpha(0.25, 0.278, 0.315, 1).get(),
                                   UIControlStateNormal);
    button->setTitleColor_forState(UIColor::colorWithRed_green_blue_alpha(0.122, 0.135, 0.148, 1).get(),
                                   UIControlStateHighlighted);
    const TabBackground background = backgroundForPosition(index, count);
    button->setImage_forState(UIImage::imageNamed(string(spec.imageName).get()).get(), UIControlStateNormal);
    button->setBackgroundImage_forState(UIImage::imageNamed(string(background.normal).get()).get(),
                                        UIControlStateNormal);
    for (NSUInteger state : SelectedStates) {
        button->setTitleColor_forState(UIColor::colorWithRed_green_blue_alpha(0, 0.423, 0.962, 1).get(), state);
        button->setImage_forState(UIImage::imageNamed(string(spec.selectedImageName).get()).get(), state);
        button->setBackgroundImage_forState(UIImage::imageNamed(string(background.selected).get()).get(), state);
    }
    // Keeps two tab buttons from being pressed at the same time.
    button->setExclusiveTouch(true);
    return button;
}

}  // namespace

TabbedItemEditor::~TabbedItemEditor() = default;

void TabbedItemEditor::viewDidLoad() {
    ItemEditor::viewDidLoad();
    // The tabs and buttons must exist before the layout and the first selection below, which both
    // read the arrays.
    buildTabs();
    // Either container may be absent, and the code that uses them later checks for that too.
    for (UIView* container : {_tabContainerView.get(), _tabButtonContainerView.get()}) {
        if (!container)
            continue;
        container->setOpaque(false);
        container->setBackgroundColor(UIColor::clearColor().get());
    }
    layoutTabButtons();
    // Starts on the first tab without animation; restoreSelectedTab may switch to the stored one
    // when the editor appears.
    if (_editorTabs->count() > 0)
        selectEditorTab_animated(cast<ItemEditorTab>(_editorTabs->objectAtIndex(0)), false);
}

// Makes one button and one tab for each table entry, in table order, so the same index in both
// arrays means the same tab.
void TabbedItemEditor::buildTabs() {
    const std::span<const EditorTabSpec> specs = tabSpecs();
    Ref<NSMutableArray> tabs = NSMutableArray::array();
    Ref<NSMutableArray> buttons = NSMutableArray::array();
    for (size_t index = 0; index < specs.size(); ++index) {
        const EditorTabSpec& spec = specs[index];
        Ref<EditorTabButton> button = makeTabButton(spec, index, specs.size(), this);
        // The tab's class is looked up by its name in the table. A name that yields no tab object
        // is reported through KZRaiseAbstract with that name.
        Class* cls = Class::named(std::string_view(spec.className));
        Ref<ItemEditorTab> tab = cls ? cast<ItemEditorTab>(cls->createInstance().get()) : nullptr;
        if (!tab)
            KZRaiseAbstract(this, spec.className);
        // createInstance only makes the object; this call ties it to its editor and nib.
        tab->initWithItemEditor_nibName(this, string(spec.nibName).get());
        tab->setIdentifier(string(spec.identifier).get());
        tab->setTag(spec.tag);
        tabs->addObject(tab.get());
        buttons->addObject(button.get());
    }
    // The members are set once the whole table has been worked through, so a partly built list is
    // not visible to other methods.
    _editorTabs = tabs.get();
    _tabButtons = buttons.get();
}

// Returns the first tab with the tag, or null when none matches or the tabs have not been built
// yet.
ItemEditorTab* TabbedItemEditor::editorTabWithTag(NSInteger tag) const {
    for (NSUInteger index = 0, count = _editorTabs ? _editorTabs->count() : 0; index < count; ++index)
        if (auto* tab = cast<ItemEditorTab>(_editorTabs->objectAtIndex(index)); tab->tag() == tag)
            return tab;
    return nullptr;
}

void TabbedItemEditor::tabButtonAction(NSObject* sender) {
    if (auto* button = cast<UIView>(sender))
        selectEditorTabWithTag_animated(button->tag(), true);
}

// An unknown or null identifier leaves the selection as it is, which is how a stored name that no
// longer fits is passed over.
void TabbedItemEditor::selectEditorTabWithIdentifier_animated(NSString* identifier, bool animated) {
    for (NSUInteger index = 0, count = _editorTabs ? _editorTabs->count() : 0; index < count; ++index) {
        auto* tab = cast<ItemEditorTab>(_editorTabs->objectAtIndex(index));
        if (tab->identifier() && identifier && tab->identifier()->isEqual(identifier)) {
            selectEditorTab_animated(tab, animated);
            return;
        }
    }
}

void TabbedItemEditor::selectEditorTabWithTag_animated(NSInteger tag, bool animated) {
    if (ItemEditorTab* tab = editorTabWithTag(tag))
        selectEditorTab_animated(tab, animated);
}

void TabbedItemEditor::finishCrossFade() {
    // Needs a fade in progress, so callers check the member first. Moving the reference into a
    // local keeps the tab alive until its view has been removed.
    Ref<ItemEditorTab> outgoing = std::move(_editorTabBeingAnimatedOut);
    _editorTabBeingAnimatedOut = nullptr;
    outgoing->view()->removeFromSuperview();
    // The tab object is reused, so its view is left fully opaque for its next showing.
    outgoing->view()->setAlpha(1);
}

void TabbedItemEditor::selectEditorTab_animated(ItemEditorTab* tab, bool animated) {
    // Choosing the current tab again does nothing, so a second tap neither repeats the callbacks
    // nor restarts a fade.
    if (!tab || tab == _selectedEditorTab.get())
        return;
    Ref<ItemEditorTab> hold = tab;
    // The border view is told whether the first tab is the selected one.
    if (_editorBorderView)
        _editorBorderView->setTopTabSelected(_editorTabs->count() > 0 && _editorTabs->objectAtIndex(0) == tab);
    // Only one outgoing tab is remembered, so a fade still running is ended before another can
    // start.
    if (_editorTabBeingAnimatedOut)
        finishCrossFade();

    // The selected button ends on top, every other one under its neighbour nearer the selection.
    const NSUInteger count = _tabButtons->count();
    // Equal to count as long as no button with the tag has been found; the restacking below is
    // then skipped.
    NSUInteger selectedIndex = count;
    for (NSUInteger index = 0; index < count; ++index) {
        auto* button = cast<UIButton>(_tabButtons->objectAtIndex(index));
        button->setSelected(button->tag() == tab->tag());
        if (button->tag() == tab->tag() && selectedIndex == count)
            selectedIndex = index;
    }
    if (_tabButtonContainerView && selectedIndex < count) {
        // Each call puts a button above all earlier ones, so the order of calls is the stacking
        // order. With four buttons and index 2 selected, the calls go 0, 1, 3, 2: button 1 covers
        // 0, and 2 covers both neighbours.
        for (NSUInteger index = 0; index < selectedIndex; ++index)
            _tabButtonContainerView->bringSubviewToFront(cast<UIView>(_tabButtons->objectAtIndex(index)));
        // The test compares before it decrements, so the body sees count - 1 down to selectedIndex
        // and the unsigned index is not used after wrapping, even when selectedIndex is 0.
        for (NSUInteger index = count; index-- > selectedIndex;)
            _tabButtonContainerView->bringSubviewToFront(cast<UIView>(_tabButtons->objectAtIndex(index)));
    }

    Ref<ItemEditorTab> previous = _selectedEditorTab;
    // The old tab hears that it will go before the new one hears that it will come. There is no
    // old tab on the first selection.
    if (previous)
        previous->viewWillDisappear(animated);
    tab->viewWillAppear(animated);
    // Bounds rather than frame, because the tab's view is placed in the container's own
    // coordinates.
    const CGRect frame = _tabContainerView ? _tabContainerView->bounds() : CGRectZero;
    if (animated) {
        // Alpha and frame are set before the animation block opens, so they apply at once and only
        // the change to alpha 1 is animated. The old view stays in place beneath until the fade
        // stops.
        tab->view()->setAlpha(0);
        tab->view()->setFrame(frame);
        UIView::beginAnimations_context(NS("TabbedEditorSwapTabViewAnimationID"), nullptr);
        UIView::setAnimationDelegate(this);
        UIView::setAnimationDidStopSelector("swapSelectedEditorTabAnimationDidStop:finished:context:");
        // The outgoing tab is kept here for the stop callback, which removes its view. The new tab
        // already counts as selected during the fade.
        _editorTabBeingAnimatedOut = previous;
        _selectedEditorTab = tab;
        tab->view()->setAlpha(1);
        if (_tabContainerView)
            _tabContainerView->addSubview(tab->view());
        UIView::commitAnimations();
        return;
    }
    // Without animation the whole swap happens here, and the closing callbacks follow directly
    // instead of waiting for the stop callback.
    if (previous) {
        previous->view()->removeFromSuperview();
        previous->view()->setAlpha(1);
    }
    // Set before the closing callbacks, so a tab that asks the editor for its selection from there
    // gets the new one.
    _selectedEditorTab = tab;
    tab->view()->setFrame(frame);
    if (_tabContainerView)
        _tabContainerView->addSubview(tab->view());
    if (previous)
        previous->viewDidDisappear(false);
    tab->viewDidAppear(false);
}

// Ends a cross-fade: it takes the old view out and sends the two closing callbacks that match the
// opening ones sent when the fade began, the old tab first.
void TabbedItemEditor::swapSelectedEditorTabAnimationDidStop_finished_context(NSString*, NSNumber*, const void*) {
    // A newer selection already ended this fade at once.
    if (!_editorTabBeingAnimatedOut)
        return;
    // A second reference, so the tab lives on while the callbacks run and until the member is
    // cleared.
    Ref<ItemEditorTab> outgoing = _editorTabBeingAnimatedOut;
    outgoing->view()->removeFromSuperview();
    outgoing->viewDidDisappear(true);
    outgoing->view()->setAlpha(1);
    _editorTabBeingAnimatedOut = nullptr;
    if (_selectedEditorTab)
        _selectedEditorTab->viewDidAppear(true);
}

// Saves nothing without an autosave name, a selected tab or an identifier. The name is part of the
// key, so editors with different names remember their tabs separately.
void TabbedItemEditor::saveSelectedTab() {
    if (!autosaveName() || !_selectedEditorTab || !_selectedEditorTab->identifier())
        return;
    NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
    defaults->setObject_forKey(_selectedEditorTab->identifier(),
                               NSString::stringWithFormat(TabbedItemEditorSelectedTabKeyFormat, autosaveName()).get());
    // Asks for the write now, since this also runs when the application is about to terminate.
    defaults->synchronize();
}

void TabbedItemEditor::restoreSelectedTab() {
    if (!autosaveName())
        return;
    Ref<NSObject> stored = NSUserDefaults::standardUserDefaults()->objectForKey(
        NSString::stringWithFormat(TabbedItemEditorSelectedTabKeyFormat, autosaveName()).get());
    // A missing value, or one that is not a string, leaves the current tab selected. The switch is
    // not animated, as it happens while the editor is about to appear.
    if (auto* identifier = cast<NSString>(stored.get()))
        selectEditorTabWithIdentifier_animated(identifier, false);
}

// Places the buttons in a column when the container is taller than wide, otherwise in a row; a
// square container gets a row.
void TabbedItemEditor::layoutTabButtons() {
    if (!_tabButtonContainerView)
        return;
    _tabButtonContainerView->setClipsToBounds(true);
    const CGRect b = _tabButtonContainerView->bounds();
    const NSUInteger n = _tabButtons->count();
    // Nothing to place, and the row's width is divided by this count.
    if (n == 0)
        return;
    if (b.size.height > b.size.width) {
        for (NSUInteger index = 0; index < n; ++index) {
            auto* button = cast<UIView>(_tabButtons->objectAtIndex(index));
            // The column starts 4 points left of and 5 above the container's origin, and clipping
            // to bounds cuts off what sticks out.
            button->setFrame(CGRectMake(b.origin.x - 4, b.origin.y - 5 + index * ColumnButtonStep,
                                        ColumnButtonSize.width, ColumnButtonSize.height));
            _tabButtonContainerView->addSubview(button);
        }
        return;
    }
    const CGFloat count = n;
    // Neighbours in a row overlap by one point. For a width of 320 and four buttons, each is 80 -
    // 3 = 77 wide, the row takes 308 - 3 = 305, and it starts at ceil(7.5) = 8.
    const CGFloat width = std::ceil(b.size.width / count - (count - 1));
    const CGFloat rowWidth = count * width - (count - 1);
    CGFloat x = b.origin.x + std::ceil((b.size.width - rowWidth) / 2);
    for (NSUInteger index = 0; index < n; ++index) {
        auto* button = cast<UIView>(_tabButtons->objectAtIndex(index));
        button->setFrame(CGRectMake(x, b.origin.y, width, RowButtonHeight));
        _tabButtonContainerView->addSubview(button);
        // One point less than the width, so that adjoining borders fall on each other: the buttons
        // above start at 8, 84, 160 and 236.
        x += width - 1;
    }
}

void TabbedItemEditor::TabbedItemEditor_applicationWillTerminate(NSNotification*) { saveSelectedTab(); }

template <class Call>
void TabbedItemEditor::forEachTab(Call call) {
    // The local reference keeps the list alive if a call replaces the member. Before the tabs are
    // built there is nothing to visit.
    Ref<NSArray> tabs = _editorTabs;
    for (NSUInteger index = 0, count = tabs ? tabs->count() : 0; index < count; ++index)
        call(cast<ItemEditorTab>(tabs->objectAtIndex(index)));
}

// Forwarding.

void TabbedItemEditor::editorWillAppear(bool animated) {
    ItemEditor::editorWillAppear(animated);
    // The block holds a plain pointer to this editor, so the registration must be undone before
    // the editor goes away; editorDidDisappear does that.
    NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
        this,
        [this](NSNotification* notification) { TabbedItemEditor_applicationWillTerminate(notification); },
        UIApplicationWillTerminateNotification, nullptr);
    // Asking for the view loads it, and viewDidLoad then builds the tabs that the restore below
    // searches.
    if (!_editorTabs)
        view();
    if (_selectedEditorTab)
        _selectedEditorTab->viewWillAppear(animated);
    // If the stored tab is not the current one, it takes over through the usual selection path,
    // with its callbacks.
    restoreSelectedTab();
}

void TabbedItemEditor::editorDidAppear(bool animated) {
    ItemEditor::editorDidAppear(animated);
    // The selected tab alone is told, as the others have no view on screen.
    if (_selectedEditorTab)
        _selectedEditorTab->viewDidAppear(animated);
}

void TabbedItemEditor::editorWillDisappear(bool animated) {
    ItemEditor::editorWillDisappear(animated);
    if (_selectedEditorTab)
        _selectedEditorTab->viewWillDisappear(animated);
}

void TabbedItemEditor::editorDidDisappear(bool animated) {
    ItemEditor::editorDidDisappear(animated);
    // Matches the registration in editorWillAppear; the two must name the same notification and
    // object.
    NSNotificationCenter::defaultCenter()->removeObserver_name_object(this, UIApplicationWillTerminateNotification,
                                                                      nullptr);
    if (_selectedEditorTab)
        _selectedEditorTab->viewDidDisappear(animated);
    // Saved here as well as at termination, so the choice is kept when the editor is simply
    // closed.
    saveSelectedTab();
}

void TabbedItemEditor::commitInProgressEdits() {
    ItemEditor::commitInProgressEdits();
    // Edits in progress are expected in the visible tab only, and the base class commits its own
    // first.
    if (_selectedEditorTab)
        _selectedEditorTab->commitInProgressEdits();
}

void TabbedItemEditor::editorWillDismiss() {
    ItemEditor::editorWillDismiss();
    // Goes to all tabs, shown or not, because a tab left earlier may still have something to
    // finish; cancel and save below do the same.
    forEachTab([](ItemEditorTab* tab) { tab->editorWillDismiss(); });
}

void TabbedItemEditor::editorWillCancel() {
    ItemEditor::editorWillCancel();
    forEachTab([](ItemEditorTab* tab) { tab->editorWillCancel(); });
}

void TabbedItemEditor::editorWillSave() {
    ItemEditor::editorWillSave();
    // The base class handles the save first, then the tabs follow in table order.
    forEachTab([](ItemEditorTab* tab) { tab->editorWillSave(); });
}

void TabbedItemEditor::willRotateToInterfaceOrientation_duration(UIInterfaceOrientation orientation,
                                                                 NSTimeInterval duration) {
    ItemEditor::willRotateToInterfaceOrientation_duration(orientation, duration);
    // The three rotation callbacks reach just the selected tab. A tab selected later gets the
    // container's current bounds as its frame at that time.
    if (_selectedEditorTab)
        _selectedEditorTab->willRotateToInterfaceOrientation_duration(orientation, duration);
}

void TabbedItemEditor::didRotateFromInterfaceOrientation(UIInterfaceOrientation orientation) {
    ItemEditor::didRotateFromInterfaceOrientation(orientation);
    if (_selectedEditorTab)
        _selectedEditorTab->didRotateFromInterfaceOrientation(orientation);
}

void TabbedItemEditor::willAnimateRotationToInterfaceOrientation_duration(UIInterfaceOrientation orientation,
                                                                          NSTimeInterval duration) {
    ItemEditor::willAnimateRotationToInterfaceOrientation_duration(orientation, duration);
    if (_selectedEditorTab)
        _selectedEditorTab->willAnimateRotationToInterfaceOrientation_duration(orientation, duration);
}

void TabbedItemEditor::keyboardWillHide(NSNotification* notification) {
    ItemEditor::keyboardWillHide(notification);
    // Keyboard notifications go to the selected tab after the base class, so a hidden tab does not
    // react to a keyboard that another tab brought up.
    if (_selectedEditorTab)
        _selectedEditorTab->keyboardWillHide(notification);
}

void TabbedItemEditor::keyboardDidHide(NSNotification* notification) {
    ItemEditor::keyboardDidHide(notification);
    if (_selectedEditorTab)
        _selectedEditorTab->keyboardDidHide(notification);
}

void TabbedItemEditor::keyboardWillShow(NSNotification* notification) {
    ItemEditor::keyboardWillShow(notification);
    if (_selectedEditorTab)
        _selectedEditorTab->keyboardWillShow(notification);
}

void TabbedItemEditor::keyboardDidShow(NSNotification* notification) {
    ItemEditor::keyboardDidShow(notification);
    if (_selectedEditorTab)
        _selectedEditorTab->keyboardDidShow(notification);
}

void TabbedItemEditor::hideNonmodalPopovers(NSInteger reason) {
    ItemEditor::hideNonmodalPopovers(reason);
    // The reason is passed on unchanged, after the base class has dealt with its own popovers.
    if (_selectedEditorTab)
        _selectedEditorTab->hideNonmodalPopovers(reason);
}
