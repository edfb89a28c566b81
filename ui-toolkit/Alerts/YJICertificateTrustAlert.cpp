/*
 * Turns a certificate failure into a question and routes the answer to one of two blocks. The
 * message is built on demand from the challenge's error, with the challenge's host as a fallback
 * subject. Showing the alert makes the object own itself, and the dismissal callback ends that
 * ownership after the chosen block has run. Blocks and the Trust Always option therefore have to
 * be set before they are needed: the option before show(), the blocks before dismissal.
 */
#include "ui-toolkit/Alerts/YJICertificateTrustAlert.h"

#include "platform/URLLoading/NSURLError.h"
#include "ui-toolkit/YJILocalizedString.h"

VORN_DEFINE_CLASS(YJICertificateTrustAlert, NSObject)

namespace {

// Each format holds exactly one %@, which message() fills with the subject; a new case must keep
// that.
NSString* messageFormatForCode(NSInteger code) {
    switch (code) {
    case -1201:
        return NS("The server certificate for \"%@\" has an invalid date. It may be expired, or not yet active. "
                  "Would you like to connect anyway?");
    case -1202:
        return NS("The server certificate for \"%@\" is signed by an untrusted root server. This site may not be "
                  "trustworthy. Would you like to connect anyway?");
    case -1203:
        return NS("The server certificate for \"%@\" is not signed by any root server. This site may not be "
                  "trustworthy. Would you like to connect anyway?");
    case -1204:
        return NS("The server certificate for \"%@\" is not yet valid. This site may not be trustworthy. Would you "
                  "like to connect anyway?");
    default:
        return NS("The server certificate for \"%@\" does not seem to be valid. This site may not be trustworthy. "
                  "Would you like to connect anyway?");
    }
}

}  // namespace

YJICertificateTrustAlert::YJICertificateTrustAlert(NSURLAuthenticationChallenge* challenge) : _challenge(challenge) {}

YJICertificateTrustAlert::~YJICertificateTrustAlert() {
    // The view is created in show(), so it is null if the alert was never shown or is already
    // dismissed.
    if (_alertView)
        _alertView->setDelegate(nullptr);
}

Ref<NSString> YJICertificateTrustAlert::message() const {
    NSError* error = _challenge ? _challenge->error() : nullptr;
    // The codes are only meaningful within the URL error domain: -1202 from another domain must
    // get the generic text, not the one about an untrusted root.
    const bool urlError = error && error->domain()->isEqualToString(NSURLErrorDomain);
    const NSInteger code = urlError ? error->code() : NSURLErrorSecureConnectionFailed;
    Ref<NSString> subject =
        error ? cast<NSString>(error->userInfo()->objectForKey(NSURLErrorFailingURLStringErrorKey)) : nullptr;
    if (!subject && _challenge)
        subject = _challenge->protectionSpace()->host();
    return NSString::stringWithFormat(YJILocalizedString(messageFormatForCode(code)).get(), subject.get());
}

void YJICertificateTrustAlert::show() {
    _hold = this;
    Ref<NSMutableArray> others = NSMutableArray::array();
    others->addObject(YJILocalizedString(NS("Continue")).get());
    if (_shouldOfferTrustAlwaysOption)
        others->addObject(YJILocalizedString(NS("Trust Always")).get());
    _alertView = make<UIAlertView>(YJILocalizedString(NS("Certificate Trust")).get(), message().get(), this,
                                   YJILocalizedString(NS("Cancel")).get(), others.get());
    _alertView->show();
}

void YJICertificateTrustAlert::alertView_didDismissWithButtonIndex(UIAlertView*, NSInteger index) {
    // Moved to a local so that this object outlives the block call, even when the caller kept no
    // reference; the members are still used below.
    Ref<YJICertificateTrustAlert> hold = std::move(_hold);
    _alertView = nullptr;
    if (index == YJICertificateTrustAlertContinueButton || index == YJICertificateTrustAlertTrustAlwaysButton) {
        if (_trustBlock)
            _trustBlock(index == YJICertificateTrustAlertTrustAlwaysButton);
    } else if (_cancelBlock) {
        _cancelBlock();
    }
}
