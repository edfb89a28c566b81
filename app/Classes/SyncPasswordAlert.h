#pragma once
// The sync manager's password prompt as the user sees it: show() puts up a password alert with
// the prompt's title, options, user name and (for a stored password) the placeholder mask, and
// when the alert is dismissed the fields' contents come back into the prompt, which tells the
// sync manager. The prompt holds itself while the alert shows.
#include "sync/Manager/SyncPasswordPrompt.h"
#include "ui-toolkit/Alerts/YJIPasswordAlert.h"

class SyncPasswordAlert : public SyncPasswordPrompt, public YJIPasswordAlertDelegate {
    VORN_DECLARE_CLASS(SyncPasswordAlert)
public:
    using SyncPasswordPrompt::SyncPasswordPrompt;

    void show() override;
    // The alert on screen, null before show and after dismissal.
    YJIPasswordAlert* alert() const { return _alert.get(); }
    void passwordAlert_didDismissWithAction(YJIPasswordAlert* alert, NSInteger action) override;

private:
    Ref<YJIPasswordAlert> _alert;
    // From show until the alert is dismissed: the alert's delegate is not held, and the sync
    // manager may let go of its prompt while the alert still shows.
    Ref<SyncPasswordAlert> _hold;
};
