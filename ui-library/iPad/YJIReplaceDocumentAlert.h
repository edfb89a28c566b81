#pragma once
// Asks whether an incoming document replaces an existing one of the same name or takes another
// name. The caller keeps the alert alive until its delegate has the answer.
#include "foundation/Base/TQObject.h"
#include "platform/Foundation/NSURL.h"
#include "platform/UIKit/UIAlertView.h"

class YJIReplaceDocumentAlert;

class YJIReplaceDocumentAlertDelegate {
public:
    enum Button : NSInteger { Cancel = 0, Replace = 1, Rename = 2 };
    virtual ~YJIReplaceDocumentAlertDelegate() = default;
    virtual void replaceDocumentAlert_didDismissWithButtonIndex_documentURL(YJIReplaceDocumentAlert* alert,
                                                                            NSInteger buttonIndex,
                                                                            NSURL* documentURL) = 0;
};

class YJIReplaceDocumentAlert : public TQObject, public UIAlertViewDelegate {
    VORN_DECLARE_CLASS(YJIReplaceDocumentAlert)
public:
    YJIReplaceDocumentAlert(YJIReplaceDocumentAlertDelegate* delegate, NSURL* documentURL);
    ~YJIReplaceDocumentAlert() override;

    NSURL* documentURL() const { return _documentURL.get(); }
    void show();
    void alertView_didDismissWithButtonIndex(UIAlertView* alertView, NSInteger buttonIndex) override;

private:
    YJIReplaceDocumentAlertDelegate* _delegate;
    Ref<NSURL> _documentURL;
};
