#pragma once
// The confirmation of a debug link: it names the command and warns that the application quits
// after it; "Invoke" runs it. A link that names no command gets "Cannot perform debug command"
// instead. The alert is the form in use; the sheet is the same question as an action sheet.
#include "app/Classes/DebugURLAlertDelegate.h"
#include "app/Settings/RotationAwareActionSheet.h"

class DebugURLAlertView : public UIAlertView {
    VORN_DECLARE_CLASS(DebugURLAlertView)
public:
    DebugURLAlertView() = default;
    explicit DebugURLAlertView(NSString* message);
    // Null when the link names no command.
    static Ref<DebugURLAlertView> initWithDebugURL(NSURL* debugURL);
    static void runAlertViewWithDebugURL(NSURL* debugURL);

private:
    Ref<DebugURLAlertDelegate> _retainedDelegate;
};

class DebugURLActionSheet : public RotationAwareActionSheet {
    VORN_DECLARE_CLASS(DebugURLActionSheet)
public:
    DebugURLActionSheet() = default;
    explicit DebugURLActionSheet(NSString* title);
    static Ref<DebugURLActionSheet> initWithDebugURL(NSURL* debugURL);
    static void runAlertSheetWithDebugURL_inView(NSURL* debugURL, UIView* view);

private:
    Ref<DebugURLAlertDelegate> _retainedDelegate;
};
