#pragma once
// Asks whether to go on with a server whose certificate could not be trusted: Cancel, Continue
// (this once) or, when offered, Trust Always. The choice is only reported through the two
// blocks; what trusting means is the caller's business. Shown, the alert holds itself until its
// alert view is dismissed, so the caller may let go of it right after show().
#include <functional>

#include "platform/UIKit/UIAlertView.h"
#include "platform/URLLoading/NSURLAuthenticationChallenge.h"

enum YJICertificateTrustAlertButton : NSInteger {
    YJICertificateTrustAlertCancelButton = 0,
    YJICertificateTrustAlertContinueButton = 1,
    YJICertificateTrustAlertTrustAlwaysButton = 2,
};

class YJICertificateTrustAlert : public NSObject, public UIAlertViewDelegate {
    VORN_DECLARE_CLASS(YJICertificateTrustAlert)
public:
    explicit YJICertificateTrustAlert(NSURLAuthenticationChallenge* challenge);
    ~YJICertificateTrustAlert() override;

    NSURLAuthenticationChallenge* challenge() const { return _challenge.get(); }
    bool shouldOfferTrustAlwaysOption() const { return _shouldOfferTrustAlwaysOption; }
    void setShouldOfferTrustAlwaysOption(bool offer) { _shouldOfferTrustAlwaysOption = offer; }
    void setCancelBlock(std::function<void()> block) { _cancelBlock = std::move(block); }
    // Runs with false for Continue, true for Trust Always.
    void setTrustBlock(std::function<void(bool always)> block) { _trustBlock = std::move(block); }

    // The message for the challenge: by the URL error's code (-1201 to -1204, else the generic
    // one), naming the failing URL, else the protection space's host, between double quotes.
    Ref<NSString> message() const;
    void show();
    // The alert view while it shows, else null.
    UIAlertView* alertView() const { return _alertView.get(); }

    void alertView_didDismissWithButtonIndex(UIAlertView* alertView, NSInteger index) override;

private:
    Ref<NSURLAuthenticationChallenge> _challenge;
    bool _shouldOfferTrustAlwaysOption = false;
    std::function<void()> _cancelBlock;
    std::function<void(bool)> _trustBlock;
    Ref<UIAlertView> _alertView;
    // From show until the alert view is dismissed.
    Ref<YJICertificateTrustAlert> _hold;
};
