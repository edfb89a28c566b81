/*
 * Asks for consent before a command carried by a URL is run, showing the URL's query as the text
 * to accept. The sheet only lays out the buttons; its delegate keeps the URL and handler, runs the
 * handler on Accept and shows an alert if it returns false. The delegate owns itself from
 * construction until the dismissal callback.
 */
#include "ui-toolkit/Alerts/YJISpecialURLActionSheet.h"

#include "platform/UIKit/UIAlertView.h"
#include "platform/UIKit/UILabel.h"
#include "ui-toolkit/YJILocalizedString.h"

VORN_DEFINE_CLASS(YJISpecialURLActionSheetDelegate, NSObject)
VORN_DEFINE_CLASS(YJISpecialURLActionSheet, UIActionSheet)

YJISpecialURLActionSheetDelegate::YJISpecialURLActionSheetDelegate(NSURL* url, YJISpecialURLHandler handler)
    : _url(url), _handler(std::move(handler)), _keepAlive(this) {}

void YJISpecialURLActionSheetDelegate::actionSheet_willDismissWithButtonIndex(UIActionSheet*, NSInteger index) {
    // Gone at the end of this call.
    Ref<YJISpecialURLActionSheetDelegate> last = std::move(_keepAlive);
    // Index 0 is Accept, the first button added by the sheet; anything else ends without running
    // the handler.
    if (index != 0 || !_handler)
        return;
    if (_handler(_url.get()))
        return;
    Ref<NSString> format = YJILocalizedString(NS("“%@”\nwas not successful"));
    Ref<NSString> message = NSString::stringWithFormat(format.get(), _url->query());
    Ref<UIAlertView> alert = make<UIAlertView>(YJILocalizedString(NS("Could not perform command")).get(), message.get(),
                                               nullptr, YJILocalizedString(NS("OK")).get(), nullptr);
    alert->show();
}

YJISpecialURLActionSheet::YJISpecialURLActionSheet(NSURL* url, NSString* titleFormat, YJISpecialURLHandler handler) {
    // The format needs one %@ to take the query.
    setTitle(NSString::stringWithFormat(titleFormat, url->query()).get());
    // Held by itself until the sheet is about to go.
    Ref<YJISpecialURLActionSheetDelegate> delegate = make<YJISpecialURLActionSheetDelegate>(url, std::move(handler));
    setDelegate(delegate.get());
    // Must stay the first button added, as the delegate recognises it by index 0.
    addButtonWithTitle(YJILocalizedString(NS("Accept")).get());
    setCancelButtonIndex(addButtonWithTitle(YJILocalizedString(NS("Cancel")).get()));
}

YJISpecialURLActionSheet::~YJISpecialURLActionSheet() = default;
