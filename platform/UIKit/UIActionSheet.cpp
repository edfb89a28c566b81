/*
 * Shows a list of buttons either centred over a view or inside a popover, and reports the choice
 * to a delegate. The list of shown sheets is the shared state that matters: membership defines
 * visibility and keeps the sheet alive. Every way of showing ends in prepareToShow, which joins
 * the list. Button taps, taps outside the popover and the move to the background all end in
 * dismissWithClickedButtonIndex_animated, which leaves the list first, then tells the delegate and
 * removes the views. Size and layout depend on whether a popover is set, so that must be settled
 * before measuring.
 */
#include "platform/UIKit/UIActionSheet.h"

#include <algorithm>
#include <cmath>

#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/NeutralLook.h"
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UIToolbar.h"
#include "platform/UIKit/UIViewController.h"

VORN_DEFINE_CLASS(UIActionSheet, UIView)

namespace {

// Binds the selector name to buttonTapped_ during static initialisation. The string must stay the
// same as the one rebuildButtons passes, or taps would not find the method.
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] const bool sheetRegistered =
    registerMethod<&UIActionSheet::buttonTapped_>(UIActionSheet::classObject(), "_sheetButtonTapped:");
VORN_LOAD_TIME_REGISTRATION_END

constexpr CGFloat Padding = 8;
constexpr CGFloat Gap = 6;
constexpr CGFloat CornerRadius = 8;

// What shows, held until it has gone.
std::vector<Ref<UIActionSheet>>& shownSheets() {
    // Allocated once and never deleted, so no sheet is destroyed during static destruction at
    // exit.
    static auto* shown = new std::vector<Ref<UIActionSheet>>;
    return *shown;
}

// Lies over the view a sheet shows in: the taps around the sheet end here.
class SheetCoverView : public UIView {
public:
    using UIView::UIView;
    // The empty bodies swallow the touch in place of whatever UIView would do with it.
    void touchesBegan_withEvent(NSSet*, UIEvent*) override {}
    void touchesMoved_withEvent(NSSet*, UIEvent*) override {}
    void touchesEnded_withEvent(NSSet*, UIEvent*) override {}
    void touchesCancelled_withEvent(NSSet*, UIEvent*) override {}
};

// Returns 0 for a missing label or empty text, which tells both callers to leave out the title and
// its padding. The text wraps within 272 - 2 * 8 = 256 points; the height of 10000 is merely a
// generous limit, and rounding up avoids clipping a fraction of a line.
CGFloat titleHeight(UILabel* label) {
    if (!label || !label->text() || label->text()->length() == 0)
        return 0;
    return std::ceil(label->sizeThatFits(CGSizeMake(UIActionSheet::Width - 2 * Padding, 10000)).height);
}

}  // namespace

// Without a cancel button the index passed on is -1, so a delegate must not use it unchecked to
// look up a title.
void UIActionSheetDelegate::actionSheetCancel(UIActionSheet* actionSheet) {
    actionSheet_clickedButtonAtIndex(actionSheet, actionSheet->cancelButtonIndex());
}

// The frame starts with no height, since the size is computed when the sheet is shown. With a
// destructive title, two others and a cancel title the indexes become 0, 1, 2 and 3; a title that
// is null takes no index, and its stored index stays -1.
UIActionSheet::UIActionSheet(NSString* title, UIActionSheetDelegate* delegate, NSString* cancelButtonTitle,
                             NSString* destructiveButtonTitle, NSArray* otherButtonTitles)
    : UIView(CGRectMake(0, 0, Width, 0)), _delegate(delegate) {
    setTitle(title);
    if (destructiveButtonTitle)
        _destructiveButtonIndex = addButtonWithTitle(destructiveButtonTitle);
    if (otherButtonTitles)
        for (NSObject* object : *otherButtonTitles)
            addButtonWithTitle(static_cast<NSString*>(object));
    if (cancelButtonTitle)
        _cancelButtonIndex = addButtonWithTitle(cancelButtonTitle);
}

UIActionSheet::~UIActionSheet() = default;

void UIActionSheet::setTitle(NSString* title) {
    _title = title;
    // The label is made on the first call and reused later, so changing the title never adds a
    // second one.
    if (!_titleLabel) {
        _titleLabel = make<UILabel>();
        _titleLabel->setFont(UIFont::systemFontOfSize(13).get());
        _titleLabel->setTextAlignment(NSTextAlignmentCenter);
        // Zero lines means no limit, so a long title wraps and titleHeight measures all of it.
        _titleLabel->setNumberOfLines(0);
        _titleLabel->setBackgroundColor(UIColor::clearColor().get());
        addSubview(_titleLabel.get());
    }
    _titleLabel->setText(title);
    setNeedsLayout();
}

// Titles are appended, so indexes handed out earlier stay valid, although the button views are
// made anew.
NSInteger UIActionSheet::addButtonWithTitle(NSString* title) {
    const NSInteger index = _buttons.add(title);
    rebuildButtons();
    return index;
}

NSString* UIActionSheet::buttonTitleAtIndex(NSInteger index) const { return _buttons.at(index, "buttonTitleAtIndex:"); }

// Only the position and visibility of a button depend on the cancel index, so a new layout is
// enough here; the destructive index goes into making the buttons and needs a rebuild.
void UIActionSheet::setCancelButtonIndex(NSInteger index) {
    _cancelButtonIndex = index;
    setNeedsLayout();
}

void UIActionSheet::setDestructiveButtonIndex(NSInteger index) {
    _destructiveButtonIndex = index;
    rebuildButtons();
}

// Layout expects _buttonViews to hold a view for each title at the same index, and buttonTapped_
// reads the index back from the button's tag.
void UIActionSheet::rebuildButtons() { _buttons.makeButtons(_buttonViews, this, this, "_sheetButtonTapped:", _destructiveButtonIndex); }

// The proposed size is ignored. Three buttons without a title need 8 + 3 * 44 + 2 * 6 + 8 = 160
// points; in a popover with one of them the cancel button, 8 + 2 * 44 + 6 + 8 = 110. Any change
// here must be matched in layoutSubviews.
CGSize UIActionSheet::sizeThatFits(CGSize) {
    CGFloat height = Padding;
    if (const CGFloat title = titleHeight(_titleLabel.get()))
        height += title + Padding;
    NSInteger shown = 0;
    for (NSInteger index = 0; index < numberOfButtons(); ++index)
        shown += showsButton(index) ? 1 : 0;
    if (shown > 0)
        height += shown * ButtonHeight + (shown - 1) * Gap;
    return CGSizeMake(Width, height + Padding);
}

// Mirrors sizeThatFits: without a title, three buttons start at 8, 58 and 108, and the last ends
// at 152, leaving the bottom padding of 8.
void UIActionSheet::layoutSubviews() {
    CGFloat y = Padding;
    const CGFloat width = Width - 2 * Padding;
    if (const CGFloat title = titleHeight(_titleLabel.get())) {
        _titleLabel->setFrame(CGRectMake(Padding, y, width, title));
        y += title + Padding;
    }
    // The cancel button last, whatever its index.
    for (NSInteger index = 0; index < numberOfButtons(); ++index) {
        UIView* button = _buttonViews[size_t(index)].get();
        // Set in both directions, so a cancel button hidden in a popover comes back when the sheet
        // is later shown in a view.
        button->setHidden(!showsButton(index));
        if (index == _cancelButtonIndex || !showsButton(index))
            continue;
        button->setFrame(CGRectMake(Padding, y, width, ButtonHeight));
        y += ButtonHeight + Gap;
    }
    // The index may be -1 or any number given to the setter, so its range is checked before it is
    // used on the vector.
    if (_cancelButtonIndex >= 0 && _cancelButtonIndex < numberOfButtons() && showsButton(_cancelButtonIndex))
        _buttonViews[size_t(_cancelButtonIndex)]->setFrame(CGRectMake(Padding, y, width, ButtonHeight));
}

void UIActionSheet::drawRect(CGRect) {
    // In a popover the popover's frame is the sheet's.
    if (!_popover)
        vorn_uikit::drawPanel(UIGraphicsGetCurrentContext(), bounds(), CornerRadius);
}

// Visibility is membership in the list, not having a superview, so it turns false as soon as a
// dismissal begins, while the sheet may still be fading.
bool UIActionSheet::isVisible() const {
    const auto& shown = shownSheets();
    return std::any_of(shown.begin(), shown.end(), [this](const Ref<UIActionSheet>& s) { return s.get() == this; });
}

// The last step of showing. Callers must have checked isVisible first, because a second call would
// list the sheet and register the observer twice.
void UIActionSheet::prepareToShow(bool inPopover) {
    setOpaque(false);
    setBackgroundColor(inPopover ? vorn_uikit::uiColor(vorn_uikit::NeutralPalette::PanelFace).get()
                                 : UIColor::clearColor().get());
    // An earlier fade may have left the sheet transparent.
    setAlpha(1);
    setNeedsLayout();
    setNeedsDisplay();
    shownSheets().push_back(this);
    // The block captures a plain pointer. That holds because the list keeps the sheet alive while
    // it shows, and dismissing removes the observer.
    NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
        this, [this](NSNotification*) { cancelBySystem(); }, UIApplicationDidEnterBackgroundNotification, nullptr);
}

void UIActionSheet::cancelBySystem() {
    if (!isVisible())
        return;
    // Keeps the sheet alive through the delegate call, which may dismiss it. In that case the
    // dismissal below finds it no longer visible and does nothing.
    Ref<UIActionSheet> self = this;
    if (UIActionSheetDelegate* delegate = this->delegate())
        delegate->actionSheetCancel(this);
    dismissWithClickedButtonIndex_animated(_cancelButtonIndex, false);
}

void UIActionSheet::showInView(UIView* view) {
    if (!view || isVisible())
        return;
    // Cleared before measuring, because showsButton would otherwise leave out the cancel button
    // and the height would be too small.
    _popover = nullptr;
    _cover = Ref<UIView>(make<SheetCoverView>(view->bounds()).get());
    _cover->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    _cover->setBackgroundColor(UIColor::clearColor().get());
    _cover->setOpaque(false);
    const CGSize size = sizeThatFits(CGSizeZero);
    const CGRect bounds = view->bounds();
    // Centres the sheet on whole points: at 272 by 160 in a 320 by 480 view its origin is (24,
    // 160).
    setFrame(CGRectMake(std::floor(CGRectGetMidX(bounds) - size.width / 2),
                        std::floor(CGRectGetMidY(bounds) - size.height / 2), size.width, size.height));
    // With all four margins flexible the sheet stays centred when the view changes size.
    setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin |
                        UIViewAutoresizingFlexibleTopMargin | UIViewAutoresizingFlexibleBottomMargin);
    _cover->addSubview(this);
    view->addSubview(_cover.get());
    prepareToShow(false);
}

void UIActionSheet::showFromToolbar(UIToolbar* toolbar) {
    if (!toolbar || !toolbar->superview() || isVisible())
        return;
    // Reuses the centred showing for the cover and registration, then changes just the vertical
    // position: a toolbar at y 436 and a sheet 160 high give 436 - 160 - 8 = 268.
    showInView(toolbar->superview());
    CGRect frame = this->frame();
    frame.origin.y = CGRectGetMinY(toolbar->frame()) - frame.size.height - Padding;
    setFrame(frame);
    // The bottom margin is no longer flexible, so the sheet keeps its distance from the bottom
    // edge, where the toolbar is expected.
    setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin |
                        UIViewAutoresizingFlexibleTopMargin);
}

void UIActionSheet::showInPopover(const std::function<void(UIPopoverController*)>& present) {
    // A sheet already lying over a view stays there, while one already in a popover may be
    // presented again from another place.
    if (isVisible() && !_popover)
        return;
    if (!_popover) {
        auto content = make<UIViewController>();
        content->setView(this);
        _popover = make<UIPopoverController>(content.get());
        _popover->setDelegate(this);
    }
    // Measured after _popover is set, so the cancel button is not counted.
    _popover->setPopoverContentSize(sizeThatFits(CGSizeZero));
    // A local reference keeps the popover alive during the call even if the sheet lets go of its
    // own.
    Ref<UIPopoverController> popover = _popover;
    present(popover.get());
    // Skipped when presenting again, since the sheet is already listed and observing.
    if (!isVisible())
        prepareToShow(true);
}

void UIActionSheet::showFromRect_inView_animated(CGRect rect, UIView* view, bool animated) {
    // Capturing by reference is fine because showInPopover calls the block before it returns.
    showInPopover([&](UIPopoverController* popover) {
        popover->presentPopoverFromRect_inView_permittedArrowDirections_animated(rect, view, UIPopoverArrowDirectionAny,
                                                                                animated);
    });
}

void UIActionSheet::showFromBarButtonItem_animated(UIBarButtonItem* item, bool animated) {
    showInPopover([&](UIPopoverController* popover) {
        popover->presentPopoverFromBarButtonItem_permittedArrowDirections_animated(item, UIPopoverArrowDirectionAny,
                                                                                  animated);
    });
}

// Treats a tap outside as a click on the cancel index and runs the sheet's own dismissal, which
// closes the popover. Answering false keeps the popover from dismissing itself a second time.
bool UIActionSheet::popoverControllerShouldDismissPopover(UIPopoverController*) {
    Ref<UIActionSheet> self = this;
    if (UIActionSheetDelegate* delegate = this->delegate())
        delegate->actionSheet_clickedButtonAtIndex(this, _cancelButtonIndex);
    dismissWithClickedButtonIndex_animated(_cancelButtonIndex, true);
    // Gone already, in the sheet's own order.
    return false;
}

void UIActionSheet::buttonTapped_(NSObject* sender) {
    auto* button = cast<UIView>(sender);
    // A tap that arrives during the fade is ignored, so one showing does not report two clicks.
    if (!button || !isVisible())
        return;
    Ref<UIActionSheet> self = this;
    const NSInteger index = button->tag();
    if (UIActionSheetDelegate* delegate = this->delegate())
        delegate->actionSheet_clickedButtonAtIndex(this, index);
    // If the delegate dismissed the sheet while handling the click, this call does nothing and the
    // delegate's index stands.
    dismissWithClickedButtonIndex_animated(index, true);
}

void UIActionSheet::dismissWithClickedButtonIndex_animated(NSInteger index, bool animated) {
    if (!isVisible())
        return;
    // Leaving the list may drop the last reference, so one is held here, and another in the finish
    // block until the fade is over.
    Ref<UIActionSheet> self = this;
    auto& shown = shownSheets();
    // The search succeeds because isVisible has just looked in the same list. Erasing before the
    // delegate is told makes a nested dismissal from willDismiss harmless.
    shown.erase(std::find_if(shown.begin(), shown.end(), [this](const Ref<UIActionSheet>& s) { return s.get() == this; }));
    NSNotificationCenter::defaultCenter()->removeObserver_name_object(this, UIApplicationDidEnterBackgroundNotification,
                                                                      nullptr);
    if (UIActionSheetDelegate* delegate = this->delegate())
        delegate->actionSheet_willDismissWithButtonIndex(this, index);
    // The popover and cover of this showing are copied, so the finish block works on them and not
    // on whatever the members hold by then.
    Ref<UIPopoverController> popover = _popover;
    Ref<UIView> cover = _cover;
    auto finish = [self, index, popover, cover](bool) {
        if (cover) {
            self->removeFromSuperview();
            cover->removeFromSuperview();
        }
        // A sheet shown again meanwhile keeps its new place.
        if (!self->isVisible()) {
            self->_cover = nullptr;
            self->_popover = nullptr;
        }
        self->setAlpha(1);
        // The delegate is looked up again, as it may have gone away during the fade.
        if (UIActionSheetDelegate* delegate = self->delegate())
            delegate->actionSheet_didDismissWithButtonIndex(self.get(), index);
    };
    if (popover)
        popover->dismissPopoverAnimated(animated);
    // Without animation the finish block runs at once, so didDismiss is delivered before this
    // method returns.
    if (!animated)
        return finish(true);
    // The duration equals the popover's own fade, so the sheet and its popover vanish together.
    UIView::animateWithDuration_animations_completion(FadeDuration, [&] { setAlpha(0); }, finish);
}
