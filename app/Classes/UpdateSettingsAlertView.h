#pragma once
// The confirmation of a change-setting link: after "Replace", each setting the link names takes
// the link's value converted to the kind of the setting's default (no value returns it to the
// default), with one "Setting changed" alert per setting. A value that cannot be converted stops
// the link there: the settings before it stay changed, the rest are left. No save is made here;
// the change is saved with the event like any other. The alert is the form in use; the sheet is
// the same question as an action sheet.
#include "app/Settings/RotationAwareActionSheet.h"
#include "platform/UIKit/UIAlertView.h"

class NSURL;

class UpdateSettingsAlertDelegate : public NSObject, public UIAlertViewDelegate, public UIActionSheetDelegate {
    VORN_DECLARE_CLASS(UpdateSettingsAlertDelegate)
public:
    UpdateSettingsAlertDelegate() = default;
    explicit UpdateSettingsAlertDelegate(NSURL* url) : _url(url) {}

    void applySettings();
    void alertView_didDismissWithButtonIndex(UIAlertView* alert, NSInteger index) override;
    void actionSheet_willDismissWithButtonIndex(UIActionSheet* sheet, NSInteger index) override;

private:
    Ref<NSURL> _url;
};

class UpdateSettingsAlertView : public UIAlertView {
    VORN_DECLARE_CLASS(UpdateSettingsAlertView)
public:
    UpdateSettingsAlertView() = default;
    explicit UpdateSettingsAlertView(NSURL* settingsURL);
    static void runWithSettingsURL(NSURL* settingsURL);

private:
    Ref<UpdateSettingsAlertDelegate> _retainedDelegate;
};

class UpdateSettingsAlertSheet : public RotationAwareActionSheet {
    VORN_DECLARE_CLASS(UpdateSettingsAlertSheet)
public:
    UpdateSettingsAlertSheet() = default;
    explicit UpdateSettingsAlertSheet(NSURL* settingsURL);
    static void runWithSettingsURL_inView(NSURL* settingsURL, UIView* view);

private:
    Ref<UpdateSettingsAlertDelegate> _retainedDelegate;
};
