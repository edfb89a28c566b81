/*
 * Makes a controller's view when it is first asked for, links the two to each other, and lets the
 * view go again on a memory warning if no window shows it. Changes of the view go through setView,
 * which keeps the view's pointer to its controller in step. The navigation item and edit button
 * are likewise made on demand, then updated as the title and editing mode change.
 */
#include "platform/UIKit/UIViewController.h"

#include "platform/Foundation/KeyValueCoding.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSArray.h"
#include "platform/UIKit/UIBarButtonItem.h"
#include "platform/UIKit/UINavigationController.h"
#include "platform/UIKit/UINavigationItem.h"
#include "platform/UIKit/UINibRegistry.h"
#include "platform/UIKit/UIScreen.h"

VORN_DEFINE_CLASS(UIViewController, UIResponder)
VORN_PROPERTIES(UIViewController, VORN_PROPERTY(view, &UIViewController::view, &UIViewController::setView))

namespace {

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] const bool appearanceRegistered =
    registerMethod<&UIViewController::viewWillAppear>(UIViewController::classObject(), "viewWillAppear:") &&
    registerMethod<&UIViewController::viewDidAppear>(UIViewController::classObject(), "viewDidAppear:") &&
    registerMethod<&UIViewController::viewWillDisappear>(UIViewController::classObject(), "viewWillDisappear:") &&
    registerMethod<&UIViewController::viewDidDisappear>(UIViewController::classObject(), "viewDidDisappear:") &&
    registerMethod<&UIViewController::toggleEditing>(UIViewController::classObject(), "toggleEditing") &&
    registerMethod<&UIViewController::didReceiveMemoryWarning>(UIViewController::classObject(),
                                                               "didReceiveMemoryWarning");
VORN_LOAD_TIME_REGISTRATION_END

}  // namespace

UIViewController::~UIViewController() {
    // Children may be held elsewhere and outlive their parent, and their pointer back to it is a
    // plain one that would dangle.
    for (auto& child : _children)
        child->_parentViewController = nullptr;
    if (_modalViewController)
        _modalViewController->_presentingViewController = nullptr;
    // The view may have passed to another controller since, whose link must stay.
    if (_view && _view->viewController() == this)
        _view->setViewController(nullptr);
}

// viewDidLoad runs after the view is set, so it may call view() freely. An override of loadView
// may not do so before setting one, as that would start loading again.
UIView* UIViewController::view() {
    if (!_view) {
        loadView();
        if (!_view)
            setView(make<UIView>(UIScreen::mainScreen()->applicationFrame()).get());
        viewDidLoad();
    }
    return _view.get();
}

void UIViewController::setView(UIView* view) {
    if (_view == view)
        return;
    if (_view && _view->viewController() == this)
        _view->setViewController(nullptr);
    _view = view;
    if (_view)
        _view->setViewController(this);
}

void UIViewController::loadView() {
    // A nib counts only if loading it, with this controller as owner, also set the view.
    if (UINibRegistry::loadNibNamed_owner_options(_nibName.get(), this, nullptr) && _view)
        return;
    auto view = make<UIView>(UIScreen::mainScreen()->applicationFrame());
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    setView(view.get());
}

UIResponder* UIViewController::nextResponder() const {
    // Reads the member and not view(), so walking the responder chain never loads a view.
    return _view ? _view->superview() : nullptr;
}

void UIViewController::setTitle(NSString* title) {
    _title = title;
    // An item not made yet needs no update, as it takes the title when it is made.
    if (_navigationItem)
        _navigationItem->setTitle(title);
}

UINavigationItem* UIViewController::navigationItem() {
    if (!_navigationItem)
        _navigationItem = make<UINavigationItem>(_title.get());
    return _navigationItem.get();
}

void UIViewController::setToolbarItems_animated(NSArray* items, bool animated) {
    _toolbarItems = items;
    // Other controllers on the stack only store their items, as the toolbar shows those of the top
    // one.
    if (UINavigationController* navigation = navigationController(); navigation && navigation->topViewController() == this)
        navigation->showToolbarItemsOf(this, animated);
}

void UIViewController::setEditing_animated(bool editing, bool) {
    _editing = editing;
    if (!_editButtonItem)
        return;
    _editButtonItem->setTitle(NSString::stringWithUTF8String(editing ? "Done" : "Edit").get());
    _editButtonItem->setStyle(editing ? UIBarButtonItemStyleDone : UIBarButtonItemStyleBordered);
}

UIBarButtonItem* UIViewController::editButtonItem() {
    if (!_editButtonItem) {
        Ref<NSString> edit = NSString::stringWithUTF8String("Edit"), done = NSString::stringWithUTF8String("Done");
        _editButtonItem =
            UIBarButtonItem::itemWithTitle_style_target_action(edit.get(), UIBarButtonItemStyleBordered, this, "toggleEditing");
        _editButtonItem->setPossibleTitles(NSSet::setWithObjects({edit, done}).get());
        // A controller already in editing mode gets "Done" on its new button. The call is virtual,
        // so overrides run here too.
        setEditing_animated(_editing, false);
    }
    return _editButtonItem.get();
}

void UIViewController::toggleEditing() {
    setEditing_animated(!_editing, true);
}

void UIViewController::didReceiveMemoryWarning() {
    // Works on a copy, because a child's handler may add or remove children, which would upset
    // iteration over the member; the copied references also keep each child alive.
    for (auto& child : std::vector(_children))
        sendMessage<void>(child.get(), "didReceiveMemoryWarning");
    if (_modalViewController)
        sendMessage<void>(_modalViewController.get(), "didReceiveMemoryWarning");
    if (!_view || _view->window())
        return;
    // The superview is left first, while _view still points to the view. viewDidUnload then runs
    // with isViewLoaded() false, and the next view() loads afresh.
    _view->removeFromSuperview();
    setView(nullptr);
    viewDidUnload();
}
