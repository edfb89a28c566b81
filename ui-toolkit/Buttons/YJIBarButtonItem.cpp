/*
 * Builds bar button items around a toolbar button. The image, title and system-item set-ups each
 * pick a background type and end in one shared set-up, which creates the button, installs it as
 * the custom view and routes its touches to buttonAction. From there the item's own action goes
 * out through the application. An item must be set up before button() has anything to give, and
 * target and action may change later because they are read at the time of the tap.
 */
#include "ui-toolkit/Buttons/YJIBarButtonItem.h"

#include "foundation/Base/KZProgrammerErrors.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSLog.h"
#include "platform/UIKit/UIApplication.h"
#include "ui-toolkit/Extensions/YJIAnimationWrappers.h"
#include "ui-toolkit/YJILocalizedString.h"

VORN_DEFINE_CLASS(YJIBarButtonItem, UIBarButtonItem)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool buttonActionRegistered =
    registerMethod<&YJIBarButtonItem::buttonAction>(YJIBarButtonItem::classObject(), "_buttonAction:");
VORN_LOAD_TIME_REGISTRATION_END

Ref<UIBarButtonItem> YJIBarButtonItem::spacerWithWidth(CGFloat width) {
    // The spacer is a plain platform item, with no toolbar button inside and no target.
    Ref<UIBarButtonItem> spacer =
        UIBarButtonItem::itemWithBarButtonSystemItem_target_action(UIBarButtonSystemItemFixedSpace, nullptr, "");
    spacer->setWidth(width);
    return spacer;
}

NSSet* YJIBarButtonItem::possibleTitlesForEditBarButtonItems() {
    // The titles are localized on the first call and then kept, so every later caller shares one
    // set and gets a borrowed pointer.
    static const Ref<NSSet> titles = NSSet::setWithObjects(
        {YJILocalizedString(NS("Edit")), YJILocalizedString(NS("Cancel")), YJILocalizedString(NS("Done"))});
    return titles.get();
}

void YJIBarButtonItem::initWithBackgroundType_image_title_target_action(NSInteger type, UIImage* image,
                                                                        NSString* title, NSObject* target, SEL action) {
    // Set-up runs after construction, so the virtual buttonClass() reaches a subclass's answer.
    // That class must be a YJIToolbarButton or derive from it.
    Ref<YJIToolbarButton> button = cast<YJIToolbarButton>(buttonClass()->createInstance());
    button->sizeToFit();
    setCustomView(button.get());
    // The button reports to the item, not to the caller's target, so that the target receives the
    // item as sender. The name must match the one registered above.
    button->addTarget_action_forControlEvents(this, "_buttonAction:", UIControlEventTouchUpInside);
    // The type sets the content insets, which count towards the fitted width, so it comes before
    // the final sizeToFit.
    button->configureForBackgroundType(type);
    // An item may be set up while the caller is animating; without this the new title and size
    // would animate too.
    YJIWithoutAnimating([&] {
        button->setImage_forState(image, UIControlStateNormal);
        button->setTitle_forState(title, UIControlStateNormal);
        button->sizeToFit();
        button->layoutIfNeeded();
    });
    setTarget(target);
    setAction(action);
}

void YJIBarButtonItem::init() {
    initWithBackgroundType_image_title_target_action(YJIToolbarButtonBackgroundTypeBlack, nullptr, nullptr, nullptr, "");
}

void YJIBarButtonItem::initWithImage_style_target_action(UIImage* image, UIBarButtonItemStyle style, NSObject* target,
                                                         SEL action) {
    // Any style other than plain and done falls through to black, bordered included.
    const NSInteger type = style == UIBarButtonItemStylePlain  ? YJIToolbarButtonBackgroundTypeNone
                           : style == UIBarButtonItemStyleDone ? YJIToolbarButtonBackgroundTypeBlue
                                                               : YJIToolbarButtonBackgroundTypeBlack;
    initWithBackgroundType_image_title_target_action(type, image, nullptr, target, action);
    // With type 0 there is no highlighted background, so the glow is the only sign of a touch. The
    // button exists by now because the set-up above has installed it.
    if (style == UIBarButtonItemStylePlain)
        button()->setShowsTouchWhenHighlighted(true);
}

void YJIBarButtonItem::initWithTitle_style_target_action(NSString* title, UIBarButtonItemStyle style,
                                                         NSObject* target, SEL action) {
    // The raise does not return, so a plain title never reaches the choice of type below.
    if (style == UIBarButtonItemStylePlain)
        KZRaiseUnused(this, "initWithTitle:style:target:action:");
    const NSInteger type =
        style == UIBarButtonItemStyleDone ? YJIToolbarButtonBackgroundTypeBlue : YJIToolbarButtonBackgroundTypeBlack;
    initWithBackgroundType_image_title_target_action(type, nullptr, title, target, action);
}

void YJIBarButtonItem::initWithBarButtonSystemItem_target_action(UIBarButtonSystemItem item, NSObject* target,
                                                                 SEL action) {
    // Title and type start as for a black button; Done alone changes the type.
    NSString* title = nullptr;
    NSInteger type = YJIToolbarButtonBackgroundTypeBlack;
    switch (item) {
    case UIBarButtonSystemItemDone:
        title = NS("Done");
        type = YJIToolbarButtonBackgroundTypeBlue;
        break;
    case UIBarButtonSystemItemCancel:
        title = NS("Cancel");
        break;
    case UIBarButtonSystemItemEdit:
        title = NS("Edit");
        break;
    default:
        // Leaves by raising, so the set-up below always has a title.
        KZRaiseUnused(this, "initWithBarButtonSystemItem:target:action:");
    }
    // The localized string is a temporary that lives until the end of this statement, long enough
    // for the button to be given it.
    initWithBackgroundType_image_title_target_action(type, nullptr, YJILocalizedString(title).get(), target, action);
    YJIWithoutAnimating([&] {
        // Must follow the set-up, since the button has to exist to be measured. Edit, Cancel and
        // Done then share the width of the widest, and swapping one for another does not shift the
        // bar.
        setPossibleTitles(possibleTitlesForEditBarButtonItems());
        button()->layoutIfNeeded();
    });
}

void YJIBarButtonItem::initWithCustomView(UIView*) {
    KZRaiseUnused(this, "initWithCustomView:");
}

Ref<YJIBarButtonItem> YJIBarButtonItem::itemWithImage_style_target_action(UIImage* image, UIBarButtonItemStyle style,
                                                                          NSObject* target, SEL action) {
    // Makes this very class even when called through a subclass; a subclass that wants its own
    // items from a factory has to hide these with its own.
    Ref<YJIBarButtonItem> item = make<YJIBarButtonItem>();
    item->initWithImage_style_target_action(image, style, target, action);
    return item;
}

Ref<YJIBarButtonItem> YJIBarButtonItem::itemWithTitle_style_target_action(NSString* title, UIBarButtonItemStyle style,
                                                                          NSObject* target, SEL action) {
    Ref<YJIBarButtonItem> item = make<YJIBarButtonItem>();
    item->initWithTitle_style_target_action(title, style, target, action);
    return item;
}

Ref<YJIBarButtonItem> YJIBarButtonItem::itemWithBarButtonSystemItem_target_action(UIBarButtonSystemItem systemItem,
                                                                                  NSObject* target, SEL action) {
    Ref<YJIBarButtonItem> item = make<YJIBarButtonItem>();
    item->initWithBarButtonSystemItem_target_action(systemItem, target, action);
    return item;
}

Ref<YJIBarButtonItem> YJIBarButtonItem::itemWithCustomView(UIView*) {
    // No return follows because the raise never comes back.
    KZRaiseUnused(YJIBarButtonItem::classObject(), "initWithCustomView:");
}

YJIToolbarButton* YJIBarButtonItem::button() const {
    // The cast relies on the custom view being the button that the set-up installed.
    return cast<YJIToolbarButton>(customView());
}

void YJIBarButtonItem::setNormalBackgroundImage(UIImage* image) {
    // An item that has not been set up has no button yet; the image is then dropped, not kept for
    // later.
    if (YJIToolbarButton* toolbarButton = button())
        toolbarButton->setNormalBackgroundImage(image);
}

void YJIBarButtonItem::setHighlightedBackgroundImage(UIImage* image) {
    if (YJIToolbarButton* toolbarButton = button())
        toolbarButton->setHighlightedBackgroundImage(image);
}

void YJIBarButtonItem::setPossibleTitles(NSSet* titles) {
    // The item keeps the titles even without a button, but only a button present now is measured
    // and resized. Titles set before the set-up do not reach the button it creates.
    UIBarButtonItem::setPossibleTitles(titles);
    if (YJIToolbarButton* toolbarButton = button())
        toolbarButton->setPossibleTitles(titles);
}

void YJIBarButtonItem::buttonAction(NSObject*) {
    UIApplication* application = UIApplication::sharedApplication();
    // A missing application and an action nobody handled end alike: a line in the log, and the tap
    // is otherwise ignored.
    if (!application || !application->sendAction_to_from_forEvent(action(), target(), this, nullptr))
        NSLog(NS("Unable to send action %@ from %@ to %@"), NSStringFromSelector(action()).get(), this, target());
}
