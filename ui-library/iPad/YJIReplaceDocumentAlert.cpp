/*
 * Puts a name clash to the user as a three-button alert and passes the answer on. show builds the
 * message from the document's name, and the dismissal reaches the delegate together with the URL
 * given at construction.
 */
#include "ui-library/iPad/YJIReplaceDocumentAlert.h"

#include "file-store/TQSFileInfo.h"
#include "ui-toolkit/YJILocalizedString.h"

VORN_DEFINE_CLASS(YJIReplaceDocumentAlert, TQObject)

YJIReplaceDocumentAlert::YJIReplaceDocumentAlert(YJIReplaceDocumentAlertDelegate* delegate, NSURL* documentURL)
    : _delegate(delegate), _documentURL(documentURL) {}

YJIReplaceDocumentAlert::~YJIReplaceDocumentAlert() = default;

void YJIReplaceDocumentAlert::show() {
    Ref<NSString> name = TQSFileInfo::nameForURL(_documentURL.get());
    Ref<NSString> message = NSString::stringWithFormat(
        YJILocalizedString(NS("A document with the name \"%@\" already exists. Do you want to replace it? This "
                              "cannot be undone."))
            .get(),
        name.get());
    // The button order is a contract: Cancel comes first as index 0, then Replace as 1 and Rename
    // as 2, matching the delegate's Button values. The index is passed on unchanged, so reordering
    // the titles would swap their meanings.
    Ref<UIAlertView> alert = make<UIAlertView>(
        YJILocalizedString(NS("Replace document?")).get(), message.get(), this, YJILocalizedString(NS("Cancel")).get(),
        NSArray::arrayWithObjects({YJILocalizedString(NS("Replace")), YJILocalizedString(NS("Rename"))}).get());
    alert->show();
}

void YJIReplaceDocumentAlert::alertView_didDismissWithButtonIndex(UIAlertView*, NSInteger buttonIndex) {
    // A URL does not change: the delegate may keep this one.
    if (_delegate)
        _delegate->replaceDocumentAlert_didDismissWithButtonIndex_documentURL(this, buttonIndex, _documentURL.get());
}
