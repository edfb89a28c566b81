#pragma once
// An alert whose one button, "Quit", ends the process.
#include <functional>

#include "platform/UIKit/UIAlertView.h"

class QuitAlertDelegate : public UIAlertViewDelegate {
public:
    static void quitWithMessage_description(NSString* title, NSString* message);
    void alertView_didDismissWithButtonIndex(UIAlertView* alert, NSInteger index) override;

    // How the process ends; tests replace it.
    static void setExitFunction(std::function<void(int)> exit);
    // Ends the process through that function.
    static void exitProcess(int status);
};
