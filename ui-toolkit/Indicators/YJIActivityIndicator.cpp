/*
 * Keeps one counted spinner per view, found again through a process-wide table keyed by the view's
 * address. Showing looks in the table first, makes an indicator only if none is there, and raises
 * its count. The step from zero to one writes the table entry and builds the spinner; the step
 * back to zero, or destruction while shown, undoes both. An entry is a plain pointer, so it must
 * be gone before its indicator is.
 */
#include "ui-toolkit/Indicators/YJIActivityIndicator.h"

#include <unordered_map>

#include "ui-toolkit/Extensions/YJIAnimationWrappers.h"

VORN_DEFINE_CLASS(YJIActivityIndicator, TQObject)

namespace {
// Views to the indicators shown over them, by identity; holds neither.
std::unordered_map<const UIView*, YJIActivityIndicator*>& shownIndicators() {
    // Never freed, so an indicator destroyed during static teardown can still erase its entry.
    static auto* table = new std::unordered_map<const UIView*, YJIActivityIndicator*>();
    return *table;
}
}  // namespace

Ref<YJIActivityIndicator> YJIActivityIndicator::showActivityIndicatorInView(UIView* view) {
    Ref<UIColor> white = UIColor::whiteColor();
    return showActivityIndicatorInView_withColor(view, white.get());
}

Ref<YJIActivityIndicator> YJIActivityIndicator::showActivityIndicatorInView_withColor(UIView* view, UIColor* color) {
    Ref<YJIActivityIndicator> indicator = indicatorForView(view);
    if (!indicator)
        indicator = make<YJIActivityIndicator>(view, color);
    indicator->show();
    return indicator;
}

YJIActivityIndicator* YJIActivityIndicator::indicatorForView(UIView* view) {
    auto& table = shownIndicators();
    auto found = table.find(view);
    return found == table.end() ? nullptr : found->second;
}

YJIActivityIndicator::YJIActivityIndicator(UIView* view, UIColor* color) : _view(view), _color(color) {}

YJIActivityIndicator::~YJIActivityIndicator() {
    if (_showCount > 0)
        removeSpinner();
}

void YJIActivityIndicator::show() {
    if (_showCount == 0)
        addSpinner();
    ++_showCount;
}

void YJIActivityIndicator::hide() {
    // A surplus hide stops here; the unsigned count would otherwise wrap below zero.
    if (_showCount == 0)
        return;
    if (--_showCount == 0)
        removeSpinner();
}

void YJIActivityIndicator::addSpinner() {
    shownIndicators()[_view.get()] = this;
    YJIWithoutAnimating([this] {
        _activityIndicator = make<UIActivityIndicatorView>(UIActivityIndicatorViewStyleWhiteLarge);
        _activityIndicator->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin |
                                                UIViewAutoresizingFlexibleRightMargin |
                                                UIViewAutoresizingFlexibleTopMargin |
                                                UIViewAutoresizingFlexibleBottomMargin);
        if (_color)
            _activityIndicator->setColor(_color.get());
        // The centre is in the superview's coordinates, which suits the spinner because it becomes
        // the view's sibling, not its child.
        _activityIndicator->setCenter(_view->center());
        _activityIndicator->layer()->setZPosition(2);
        _activityIndicator->startAnimating();
        _activityIndicator->setAlpha(0);
        if (UIView* superview = _view->superview())
            superview->addSubview(_activityIndicator.get());
    });
    // The block holds the spinner itself rather than this, so the fade does not depend on the
    // indicator living on.
    Ref<UIActivityIndicatorView> spinner = _activityIndicator;
    UIView::animateWithDuration_animations(FadeInDuration, [spinner] { spinner->setAlpha(1); });
}

void YJIActivityIndicator::removeSpinner() {
    // Until this erase the key cannot be reused by another view, because _view keeps the view
    // alive.
    shownIndicators().erase(_view.get());
    _activityIndicator->stopAnimating();
    _activityIndicator->removeFromSuperview();
    _activityIndicator = nullptr;
}
