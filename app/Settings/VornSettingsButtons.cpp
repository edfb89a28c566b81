/*
 * Builds the push buttons used as accessory views in settings rows, in blue or red. Title, font,
 * colours and both backgrounds are set up once, and the tap goes straight to the target with the
 * given selector. A missing background image leaves that state without one, but the button still
 * works.
 */
#include "app/Settings/VornSettingsButtons.h"

#include "app/Classes/AppLocalizedString.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UIImage.h"
#include "platform/UIKit/UILabel.h"

namespace {

void setStretchedBackground(UIButton* button, NSString* imageName, NSUInteger state) {
    // The first five points keep their width and the column after them stretches, so one image
    // serves a narrow Reset and a wider Compact alike.
    if (Ref<UIImage> image = UIImage::imageNamed(imageName))
        button->setBackgroundImage_forState(image->stretchableImageWithLeftCapWidth_topCapHeight(5, 0).get(), state);
}

}  // namespace

Ref<UIButton> VornSettingsAccessoryButton(NSString* title, VornSettingsButtonColor color, CGFloat width,
                                          NSObject* target, SEL action) {
    Ref<UIButton> button = make<UIButton>(CGRectMake(0, 0, width, VornSettingsButtonHeight), UIButtonTypeCustom);
    button->setTitle_forState(AppLocalizedString(title).get(), UIControlStateNormal);
    button->titleLabel()->setFont(UIFont::boldSystemFontOfSize(VornSettingsButtonFontSize).get());
    button->setTitleColor_forState(UIColor::whiteColor().get(), UIControlStateNormal);
    button->setTitleColor_forState(UIColor::lightGrayColor().get(), UIControlStateDisabled);
    // Any colour other than blue takes the red images, in both the normal and the pressed state.
    const bool blue = color == VornSettingsBlueButton;
    setStretchedBackground(button.get(), blue ? NS("ShinyBlueBackground.png") : NS("ShinyRedBackground.png"),
                           UIControlStateNormal);
    setStretchedBackground(button.get(),
                           blue ? NS("ShinyBlueBackgroundPressed.png") : NS("ShinyRedBackgroundPressed.png"),
                           UIControlStateHighlighted);
    button->addTarget_action_forControlEvents(target, action, UIControlEventTouchUpInside);
    return button;
}
