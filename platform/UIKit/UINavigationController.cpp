/*
 * Keeps a stack of child controllers in step with a navigation bar, a toolbar and the one content
 * view on screen. A push, a pop or a replaced stack first changes the children through setStack,
 * then brings the bar's items into line if the bar exists (popping does these two the other way
 * round), and hands the old and new top to showController. That places or slides the views and
 * ends in finishShowing, at once or when the animation completes. _updatingBar marks bar changes
 * made from here, so that the bar's question about popping is not taken for a tap on its back
 * button. Bars are made on first need, and until the view is loaded only the stack, flags and
 * items change.
 */
#include "platform/UIKit/UINavigationController.h"

#include <algorithm>
#include <memory>

#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSArray.h"
#include "platform/UIKit/IgnoringTouches.h"
#include "platform/UIKit/UIScreen.h"

VORN_DEFINE_CLASS(UINavigationController, UIViewController)

namespace {

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] const bool navigationRegistered =
    registerMethod<&UINavigationController::pushViewController_animated>(UINavigationController::classObject(),
                                                                         "pushViewController:animated:") &&
    registerMethod<&UINavigationController::popViewControllerAnimated>(UINavigationController::classObject(),
                                                                       "popViewControllerAnimated:") &&
    registerMethod<&UINavigationController::popToViewController_animated>(UINavigationController::classObject(),
                                                                          "popToViewController:animated:") &&
    registerMethod<&UINavigationController::popToRootViewControllerAnimated>(UINavigationController::classObject(),
                                                                             "popToRootViewControllerAnimated:");
VORN_LOAD_TIME_REGISTRATION_END

void tell(UIViewController* controller, SEL operation, bool animated) {
    // A push onto an empty stack has no controller to leave, and an empty stack has no top, so
    // null is skipped here for the callers.
    if (controller)
        sendMessage<void>(controller, operation, animated);
}

}  // namespace

UINavigationController::UINavigationController(UIViewController* rootViewController) {
    // No bar exists yet; makeBars later fills it from the children set here.
    if (rootViewController)
        setStack({rootViewController});
}

UINavigationController::~UINavigationController() {
    // The bar holds its delegate as a plain pointer and may be retained by others, so it must not
    // go on pointing at a destroyed controller.
    if (_navigationBar)
        _navigationBar->delegate = nullptr;
}

UIViewController* UINavigationController::topViewController() const {
    return _children.empty() ? nullptr : _children.back().get();
}

UIViewController* UINavigationController::visibleViewController() const {
    if (UIViewController* presented = modalViewController())
        return presented;
    return topViewController();
}

UINavigationBar* UINavigationController::navigationBar() {
    makeBars();
    return _navigationBar.get();
}

UIToolbar* UINavigationController::toolbar() {
    makeBars();
    return _toolbar.get();
}

void UINavigationController::makeBars() {
    // Both bars are made together, so the navigation bar's presence stands for the toolbar's too.
    if (_navigationBar)
        return;
    // The zero width is temporary: placeBarsAndContent gives both bars the view's width.
    _navigationBar = make<UINavigationBar>(CGRectMake(0, 0, 0, UINavigationBar::Height));
    _navigationBar->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    // The items go in before the delegate is set, so this first fill cannot call back into the
    // controller.
    _navigationBar->setItems(navigationItems().get());
    _navigationBar->delegate = this;
    _toolbar = make<UIToolbar>(CGRectMake(0, 0, 0, UIToolbar::Height));
    _toolbar->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin);
    _toolbar->setHidden(_toolbarHidden);
    if (UIViewController* top = topViewController())
        _toolbar->setItems(top->toolbarItems());
}

// One item for each child, root first, so the bar's last item belongs to the top controller.
Ref<NSArray> UINavigationController::navigationItems() const {
    std::vector<id> items;
    for (auto& controller : _children)
        items.push_back(controller->navigationItem());
    return make<NSArray>(std::move(items));
}

void UINavigationController::loadView() {
    auto view = make<UIView>(UIScreen::mainScreen()->applicationFrame());
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    view->setClipsToBounds(true);
    setView(view.get());
    makeBars();
    // The content is added before the bars, which puts both bars above it. Asking for the top's
    // view loads it if need be.
    if (UIViewController* top = topViewController())
        view->addSubview(top->view());
    view->addSubview(_navigationBar.get());
    view->addSubview(_toolbar.get());
    placeBarsAndContent();
}

void UINavigationController::viewWillLayoutSubviews() {
    placeBarsAndContent();
}

// Needs a loaded view. In bounds of 768 by 1024 with only the navigation bar shown, the content
// starts at y 44 and is 980 high; with the toolbar shown as well it is 936 high.
CGRect UINavigationController::contentFrame() const {
    CGRect frame = _view->bounds();
    if (!_navigationBarHidden) {
        frame.origin.y += UINavigationBar::Height;
        frame.size.height -= UINavigationBar::Height;
    }
    if (!_toolbarHidden)
        frame.size.height -= UIToolbar::Height;
    return frame;
}

void UINavigationController::placeBarsAndContent() {
    if (!_view)
        return;
    const CGRect bounds = _view->bounds();
    // A hidden bar is parked just outside its edge, not merely hidden, so that slideBar can
    // animate between the two places. With a height of 1024, the navigation bar goes from y 0 to
    // -44 and the toolbar from y 980 to 1024.
    _navigationBar->setFrame(CGRectMake(0, _navigationBarHidden ? -UINavigationBar::Height : 0, bounds.size.width,
                                        UINavigationBar::Height));
    _toolbar->setFrame(CGRectMake(0, CGRectGetMaxY(bounds) - (_toolbarHidden ? 0 : UIToolbar::Height),
                                  bounds.size.width, UIToolbar::Height));
    // isViewLoaded is asked first because view() would load the view just to lay it out. A top
    // view that is not yet in this view gets its frame from showController.
    if (UIViewController* top = topViewController(); top && top->isViewLoaded() && top->view()->superview() == _view)
        top->view()->setFrame(contentFrame());
}

// Makes the children exactly `stack`, sending the parent messages only to controllers that leave
// or join. The argument must not be _children itself, since the children change while it is still
// being read.
void UINavigationController::setStack(const std::vector<Ref<UIViewController>>& stack) {
    // Runs over a copy, because removing a controller from its parent changes _children.
    for (auto& old : std::vector(_children))
        if (std::find(stack.begin(), stack.end(), old) == stack.end()) {
            sendMessage<void>(old.get(), "willMoveToParentViewController:", static_cast<NSObject*>(nullptr));
            old->removeFromParentViewController();
        }
    for (auto& controller : stack)
        if (controller->parentViewController() != this) {
            addChildViewController(controller.get());
            sendMessage<void>(controller.get(), "didMoveToParentViewController:", static_cast<NSObject*>(this));
        }
    // Adding children one by one would leave new ones after those kept. Assigning the whole stack
    // gives the order asked for, as when a new controller goes in below an old one.
    _children = stack;
}

void UINavigationController::pushViewController_animated(UIViewController* controller, bool animated) {
    // Having this controller as parent means already being in the stack, at any depth, so the same
    // controller cannot be pushed twice. Another navigation controller is ignored too.
    if (!controller || controller->parentViewController() == this || cast<UINavigationController>(controller))
        return;
    Ref<UIViewController> from = topViewController(), to = controller;
    std::vector<Ref<UIViewController>> stack = _children;
    stack.push_back(to);
    setStack(stack);
    if (_navigationBar) {
        _updatingBar = true;
        // With nothing to slide away, the first controller appears without animation, in the bar
        // as in the content.
        _navigationBar->pushNavigationItem_animated(to->navigationItem(), animated && from);
        _updatingBar = false;
    }
    showController(from, to, animated && from, Direction::Forward);
}

Ref<UIViewController> UINavigationController::popViewControllerAnimated(bool animated) {
    if (_children.size() < 2)
        return nullptr;
    // Held before the pop takes it out of the children, so it is still there to return. The work
    // goes through the virtual popToViewController_animated, so a subclass overriding that affects
    // this pop as well.
    Ref<UIViewController> from = topViewController();
    popToViewController_animated(_children[_children.size() - 2].get(), animated);
    return from;
}

Ref<NSArray> UINavigationController::popToRootViewControllerAnimated(bool animated) {
    return _children.empty() ? NSArray::array() : popToViewController_animated(_children.front().get(), animated);
}

Ref<NSArray> UINavigationController::popToViewController_animated(UIViewController* controller, bool animated) {
    auto kept = std::find_if(_children.begin(), _children.end(), [controller](auto& c) { return c.get() == controller; });
    // A controller that is not in the stack, or is already its top, leaves everything as it is.
    if (kept == _children.end() || kept + 1 == _children.end())
        return NSArray::array();
    // Copied out now because setStack changes _children and with it invalidates `kept`.
    std::vector<id> popped(kept + 1, _children.end());
    Ref<UIViewController> from = topViewController(), to = controller;
    std::vector<Ref<UIViewController>> stack(_children.begin(), kept + 1);
    if (_navigationBar) {
        // The bar drops the items between at once and slides back from the old top's.
        _updatingBar = true;
        // Popping root, sheet, other, fourth to sheet gives the bar root, sheet, fourth for a
        // moment; the single pop below then leaves root, sheet.
        std::vector<id> items;
        for (auto& below : stack)
            items.push_back(below->navigationItem());
        items.push_back(from->navigationItem());
        _navigationBar->setItems(make<NSArray>(std::move(items)).get());
        // The bar asks navigationBar_shouldPopItem about this pop. Without _updatingBar set, that
        // would start a second pop of the controllers.
        _navigationBar->popNavigationItemAnimated(animated);
        _updatingBar = false;
    }
    setStack(stack);
    showController(from, to, animated, Direction::Back);
    return make<NSArray>(std::move(popped));
}

void UINavigationController::setViewControllers_animated(NSArray* controllers, bool animated) {
    std::vector<Ref<UIViewController>> stack;
    for (NSObject* object : *controllers)
        if (auto* controller = cast<UIViewController>(object))
            stack.push_back(controller);
    Ref<UIViewController> from = topViewController();
    // Worked out before setStack, while _children is still the old stack. Going from root, sheet,
    // other to root, sheet slides back; a new top that was not in the old stack slides forward.
    const bool back = !stack.empty() && std::find(_children.begin(), _children.end(), stack.back()) != _children.end() &&
                      stack.back() != from;
    setStack(stack);
    Ref<UIViewController> to = topViewController();
    if (_navigationBar) {
        _updatingBar = true;
        _navigationBar->setItems_animated(navigationItems().get(), animated && from != to);
        _updatingBar = false;
    }
    // With the same top, only the controllers beneath changed, so no transition runs and the
    // delegate hears nothing.
    if (from != to)
        showController(from, to, animated && from && to, back ? Direction::Back : Direction::Forward);
}

bool UINavigationController::navigationBar_shouldPopItem(UINavigationBar*, UINavigationItem*) {
    // The bar is asking about a change begun here, where the controllers are already being dealt
    // with.
    if (_updatingBar)
        return true;
    // The back button: the controller goes, and with it its item.
    popViewControllerAnimated(true);
    // The pop above has already taken the item off the bar, so the bar must not take off another.
    return false;
}

void UINavigationController::showController(Ref<UIViewController> from, Ref<UIViewController> to, bool animated,
                                            Direction direction) {
    if (delegate && to)
        delegate->navigationController_willShowViewController_animated(this, to.get(), animated);
    if (_toolbar)
        _toolbar->setItems_animated(to ? to->toolbarItems() : nullptr, animated);
    // Without a view there is nothing to swap, and loadView will add whichever controller is then
    // on top. With an emptied stack, the old content is just removed. Neither case sends
    // appearance messages.
    if (!_view || !to) {
        if (from && from->isViewLoaded() && _view && from->view()->superview() == _view)
            from->view()->removeFromSuperview();
        return finishShowing(from, to, animated, false);
    }
    // Content in a view outside a window does not appear or disappear, so its controllers are told
    // nothing. The answer is fixed here and passed on, so that each "will" message gets its "did".
    const bool told = _tellsControllersOfTransitions && _view->window() != nullptr;
    const CGRect content = contentFrame();
    const CGFloat width = content.size.width;
    const CGFloat sign = direction == Direction::Forward ? 1 : -1;
    UIView* incoming = to->view();
    incoming->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    // With a width of 768, a push starts the new view at x 768 and ends the old one at -768; a pop
    // swaps the signs.
    incoming->setFrame(animated ? CGRectOffset(content, sign * width, 0) : content);
    UIView* outgoing = from && from->isViewLoaded() && from->view()->superview() == _view ? from->view() : nullptr;
    // Going back, the returning view goes beneath the leaving one; otherwise it goes above the old
    // content. Either way it stays under the navigation bar.
    if (direction == Direction::Back && outgoing)
        _view->insertSubview_belowSubview(incoming, outgoing);
    else
        _view->insertSubview_belowSubview(incoming, _navigationBar.get());
    if (told) {
        tell(from.get(), "viewWillDisappear:", animated);
        tell(to.get(), "viewWillAppear:", animated);
    }
    // Captured by the completion, so this controller lives until the slide ends.
    Ref<UINavigationController> self = this;
    if (!animated)
        return finishShowing(from, to, animated, told);
    // A count, not a flag, because code may start another transition before this one completes.
    ++_transitions;
    // The completion shares this object, so touches stay ignored after this function returns,
    // until the slide is done.
    auto ignoring = std::make_shared<vorn_uikit::IgnoringTouches>();
    Ref<UIView> leaving = outgoing;
    UIView::animateWithDuration_animations_completion(
        TransitionDuration,
        [&] {
            incoming->setFrame(content);
            if (leaving)
                leaving->setFrame(CGRectOffset(content, -sign * width, 0));
        },
        [self, from, to, told, ignoring](bool) {
            --self->_transitions;
            self->finishShowing(from, to, true, told);
        });
}

void UINavigationController::finishShowing(Ref<UIViewController> from, Ref<UIViewController> to, bool animated,
                                           bool told) {
    // The old controller may be on top again by now. If sheet is pushed over root and popped
    // before the slide ends, the push finishes with root as `from`, and root's view must stay.
    if (from && from != topViewController() && from->isViewLoaded() && from->view()->superview() == _view)
        from->view()->removeFromSuperview();
    if (told) {
        tell(from.get(), "viewDidDisappear:", animated);
        tell(to.get(), "viewDidAppear:", animated);
    }
    if (delegate && to)
        delegate->navigationController_didShowViewController_animated(this, to.get(), animated);
}

void UINavigationController::showToolbarItemsOf(UIViewController* controller, bool animated) {
    if (_toolbar && controller == topViewController())
        _toolbar->setItems_animated(controller->toolbarItems(), animated);
}

void UINavigationController::setNavigationBarHidden_animated(bool hidden, bool animated) {
    // The bars must exist before the flag changes, since slideBar acts on the bar itself.
    makeBars();
    slideBar(_navigationBar.get(), _navigationBarHidden, hidden, animated);
}

void UINavigationController::setToolbarHidden_animated(bool hidden, bool animated) {
    makeBars();
    slideBar(_toolbar.get(), _toolbarHidden, hidden, animated);
}

// The bar slides off its edge, or onto it, as the content grows or shrinks; it is hidden once away.
void UINavigationController::slideBar(UIView* bar, bool& hiddenFlag, bool hidden, bool animated) {
    if (hiddenFlag == hidden)
        return;
    // Set before placeBarsAndContent runs, which reads the flag to find both the bar's place and
    // the content's size.
    hiddenFlag = hidden;
    if (!_view)
        return bar->setHidden(hidden);
    // Visible for the slide in either direction; `done` hides it afterwards if it went away.
    bar->setHidden(false);
    // Unless shown again meanwhile.
    Ref<UINavigationController> self = this;
    Ref<UIView> slid = bar;
    // Points at the member, which `self` keeps alive, so the completion reads the flag as it is
    // then. If a bar is hidden and shown again before the first slide ends, that slide's
    // completion finds false and leaves it visible.
    const bool* stillHidden = &hiddenFlag;
    auto done = [self, slid, stillHidden](bool) { slid->setHidden(*stillHidden); };
    if (!animated) {
        placeBarsAndContent();
        return done(true);
    }
    UIView::animateWithDuration_animations_completion(BarHidingDuration, [this] { placeBarsAndContent(); }, done);
}

// This and the three methods below pass on the appearance of the navigation controller as a whole;
// swaps within the stack are told by showController.
void UINavigationController::viewWillAppear(bool animated) {
    tell(topViewController(), "viewWillAppear:", animated);
}

void UINavigationController::viewDidAppear(bool animated) {
    tell(topViewController(), "viewDidAppear:", animated);
}

void UINavigationController::viewWillDisappear(bool animated) {
    tell(topViewController(), "viewWillDisappear:", animated);
}

void UINavigationController::viewDidDisappear(bool animated) {
    tell(topViewController(), "viewDidDisappear:", animated);
}

bool UINavigationController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
    UIViewController* top = topViewController();
    // The top controller decides for the stack, and the base class answers only when the stack is
    // empty.
    return top ? sendMessage<bool>(top, "shouldAutorotateToInterfaceOrientation:", orientation)
               : UIViewController::shouldAutorotateToInterfaceOrientation(orientation);
}
