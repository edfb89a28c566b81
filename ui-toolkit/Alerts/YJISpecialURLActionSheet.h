#pragma once
// Asks the user to confirm the command a special URL carries: a sheet titled with the URL's
// query, whose "Accept" (button 0) runs the command's handler with the URL and whose "Cancel"
// (button 1) runs nothing. A handler that answers false is told to the user in an alert. The
// sheet's delegate keeps itself alive until the sheet is about to go, so the caller shows the
// sheet and lets go of it.
#include <functional>

#include "platform/Foundation/NSURL.h"
#include "platform/UIKit/UIActionSheet.h"

// Answers whether the command succeeded.
using YJISpecialURLHandler = std::function<bool(NSURL* url)>;

class YJISpecialURLActionSheetDelegate : public NSObject, public UIActionSheetDelegate {
    VORN_DECLARE_CLASS(YJISpecialURLActionSheetDelegate)
public:
    YJISpecialURLActionSheetDelegate(NSURL* url, YJISpecialURLHandler handler);

    void actionSheet_willDismissWithButtonIndex(UIActionSheet* sheet, NSInteger index) override;

private:
    Ref<NSURL> _url;
    YJISpecialURLHandler _handler;
    Ref<YJISpecialURLActionSheetDelegate> _keepAlive;
};

class YJISpecialURLActionSheet : public UIActionSheet {
    VORN_DECLARE_CLASS(YJISpecialURLActionSheet)
public:
    // The format has one object placeholder, filled with the URL's query.
    YJISpecialURLActionSheet(NSURL* url, NSString* titleFormat, YJISpecialURLHandler handler);
    ~YJISpecialURLActionSheet() override;
};
