#pragma once
// The confirmation of a sync settings link: "Replace" loads the link's sync settings (showing the
// error when they cannot be loaded); either answer tells the application delegate that the user
// has decided, which lets the held launch go on. The alert is the form in use; the sheet is the
// same question as an action sheet. Each holds its delegate for as long as it lives.
#include "app/Settings/RotationAwareActionSheet.h"
#include "platform/UIKit/UIAlertView.h"

class NSURL;

class ReplaceSyncSettingsAlertDelegate : public NSObject, public UIAlertViewDelegate, public UIActionSheetDelegate {
    VORN_DECLARE_CLASS(ReplaceSyncSettingsAlertDelegate)
public:
    ReplaceSyncSettingsAlertDelegate() = default;
    explicit ReplaceSyncSettingsAlertDelegate(NSURL* url) : _url(url) {}

    void alertView_didDismissWithButtonIndex(UIAlertView* alert, NSInteger index) override;
    void actionSheet_willDismissWithButtonIndex(UIActionSheet* sheet, NSInteger index) override;

private:
    // Replaces the settings unless the user cancelled, then tells the delegate.
    void finish(bool cancelled);

    Ref<NSURL> _url;
};

class ReplaceSyncSettingsAlertView : public UIAlertView {
    VORN_DECLARE_CLASS(ReplaceSyncSettingsAlertView)
public:
    ReplaceSyncSettingsAlertView() = default;
    explicit ReplaceSyncSettingsAlertView(NSURL* settingsURL);
    static void runAlertViewWithSettingsURL(NSURL* settingsURL);

private:
    Ref<ReplaceSyncSettingsAlertDelegate> _retainedDelegate;
};

class ReplaceSyncSettingsAlertSheet : public RotationAwareActionSheet {
    VORN_DECLARE_CLASS(ReplaceSyncSettingsAlertSheet)
public:
    ReplaceSyncSettingsAlertSheet() = default;
    explicit ReplaceSyncSettingsAlertSheet(NSURL* settingsURL);
    static void runAlertSheetWithSettingsURL_inView(NSURL* settingsURL, UIView* view);

private:
    Ref<ReplaceSyncSettingsAlertDelegate> _retainedDelegate;
};
