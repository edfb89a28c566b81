#include "platform/UIKit/UIViewController.h"

#include "platform/Foundation/KeyValueCoding.h"
#include "platform/Foundation/MessageSend.h"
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
    registerMethod<&UIViewController::viewDidDisappear>(UIViewController::classObject(), "viewDidDisappear:");
VORN_LOAD_TIME_REGISTRATION_END

}  // namespace

UIViewController::~UIViewController() {
    if (_modalViewController)
        _modalViewController->_presentingViewController = nullptr;
    if (_view && _view->viewController() == this)
        _view->setViewController(nullptr);
}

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
    if (UINibRegistry::loadNibNamed_owner_options(_nibName.get(), this, nullptr) && _view)
        return;
    auto view = make<UIView>(UIScreen::mainScreen()->applicationFrame());
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    setView(view.get());
}

UIResponder* UIViewController::nextResponder() const {
    return _view ? _view->superview() : nullptr;
}
