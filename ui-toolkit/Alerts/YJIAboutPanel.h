#pragma once
// The application's about panel, shown in a form sheet: its name, version, icon and the maker's
// logo, the credits of data from others, with buttons to contact the maker (the feedback action, sent along the responder chain),
// to open the application's and the maker's store pages, and a reserved one for the settings of
// anonymous information sharing. Its view and outlets come from the interface "YJIAboutPanel";
// the view is an image view.
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UIImageView.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UIViewController.h"

inline constexpr NSString* YJIAboutPanelNibName = NS("YJIAboutPanel");

class YJIAboutPanel : public UIViewController {
    VORN_DECLARE_CLASS(YJIAboutPanel)
public:
    YJIAboutPanel() : UIViewController(YJIAboutPanelNibName, nullptr) {}
    ~YJIAboutPanel() override;

    // Presents a new panel in a navigation controller from the application controller's top
    // view controller, with a Done button and the title "About"; answers the panel.
    static Ref<YJIAboutPanel> displayInSheet();

    void viewDidLoad() override;
    void viewDidUnload() override;
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation) override { return true; }

    void dismissPanel_(NSObject* sender);
    void emailSupport_(NSObject* sender);
    void viewInAppStore_(NSObject* sender);
    void tappedLogoImage_(NSObject* sender);
    void viewDataSharingPrefs_(NSObject* sender);

    // Outlets.
    UIImageView* iconImage() const { return _iconImage.get(); }
    void setIconImage(UIImageView* view) { _iconImage = view; }
    UILabel* appNameLabel() const { return _appNameLabel.get(); }
    void setAppNameLabel(UILabel* label) { _appNameLabel = label; }
    UILabel* appVersionLabel() const { return _appVersionLabel.get(); }
    void setAppVersionLabel(UILabel* label) { _appVersionLabel = label; }
    UIButton* logoImageButton() const { return _logoImageButton.get(); }
    void setLogoImageButton(UIButton* button) { _logoImageButton = button; }
    UIButton* contactUsButton() const { return _contactUsButton.get(); }
    void setContactUsButton(UIButton* button) { _contactUsButton = button; }
    UIButton* infoSharingSettingsButton() const { return _infoSharingSettingsButton.get(); }
    void setInfoSharingSettingsButton(UIButton* button) { _infoSharingSettingsButton = button; }
    // The bundle information's "YJIAboutCredits": the attribution that data from others asks for.
    UILabel* creditsNotice() const { return _creditsNotice.get(); }
    void setCreditsNotice(UILabel* label) { _creditsNotice = label; }
    UILabel* copyrightNotice() const { return _copyrightNotice.get(); }
    void setCopyrightNotice(UILabel* label) { _copyrightNotice = label; }

private:
    void clearOutlets();
    // Opens the URL the main bundle's information names under the key, when there is one.
    void openStoreURLForKey(NSString* key);

    Ref<UIImageView> _iconImage;
    Ref<UILabel> _appNameLabel;
    Ref<UILabel> _appVersionLabel;
    Ref<UIButton> _logoImageButton;
    Ref<UIButton> _contactUsButton;
    Ref<UIButton> _infoSharingSettingsButton;
    Ref<UILabel> _creditsNotice;
    Ref<UILabel> _copyrightNotice;
};
