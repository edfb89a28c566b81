#pragma once
// The review screen of the content area: the outline of the one project in review, above a tray
// of review controls: when it was last reviewed, its review interval (chosen in a picker), how
// many projects still need review, its status as four buttons, and Mark Reviewed. The tray's
// views come from the interface "ReviewTrayView". The screen is the review manager's detail
// while it shows, and shows whatever project the manager puts in review.
#include "app/Controllers/OutlineController.h"
#include "app/Controllers/ReviewManager.h"
#include "platform/UIKit/UIPickerView.h"

class UILabel;
class UIButton;

// The tray's views, as the interface makes them.
struct ReviewTrayOutlets {
    Ref<UIView> controlContainerView;
    Ref<UILabel> lastReviewedTitleLabel, lastReviewedLabel;
    Ref<UILabel> reviewRepetitionTitleLabel, reviewRepetitionLabel;
    Ref<UILabel> counter, counterTitleLabel;
    Ref<UILabel> markLabel, reviewedLabel;
    Ref<UIButton> completeButton, dropButton, pauseButton, activeButton;
    Ref<UIButton> leftButton, rightButton;
    Ref<UIButton> reviewTray;
    Ref<UIPickerView> intervalPicker;
    Ref<UIViewController> intervalController;
};

inline constexpr NSString* ReviewTrayInterfaceName = NS("ReviewTrayView");

class ReviewController : public OutlineController,
                         public ReviewDetailController,
                         public UIPickerViewDataSource,
                         public UIPickerViewDelegate {
    VORN_DECLARE_CLASS(ReviewController)
public:
    static constexpr CGFloat TrayHeight = 96;
    static constexpr NSInteger IntervalCountRows = 100;
    static constexpr NSInteger IntervalUnitRows = 4;
    static constexpr NSInteger FirstPickedUnit = 3;

    ReviewController();
    ~ReviewController() override;

    NSString* objectPropertyNameForArchiveDictionary() override { return NS("archivedCurrentProjectIdentifier"); }
    // The project's identifier.
    bool acceptsArchivedTarget(NSObject* value) override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void willRotateToInterfaceOrientation_duration(UIInterfaceOrientation orientation, NSTimeInterval duration) override;
    void layoutForOrientation(UIInterfaceOrientation orientation) override;
    void updateOutlineNodes() override;
    void updateOutlineWithAnimation(bool animated) override;
    void setEditing_animated(bool editing, bool animated) override;
    void placeholderViewWillAppear() override;
    void placeholderViewWillDisappear() override;
    void plusButton(NSObject* sender) override;
    bool onlyShowAddAction() override { return true; }
    void popoverControllerDidDismissPopover(UIPopoverController* popover) override;

    void setReviewProject(TQMProjectInfo* project) override;

    NSInteger numberOfComponentsInPickerView(UIPickerView*) override { return 2; }
    NSInteger pickerView_numberOfRowsInComponent(UIPickerView*, NSInteger component) override;
    Ref<NSString> pickerView_titleForRow_forComponent(UIPickerView* picker, NSInteger row, NSInteger component) override;
    void pickerView_didSelectRow_inComponent(UIPickerView* picker, NSInteger row, NSInteger component) override;

    // Actions (sent by name).
    void buttonPressed(NSObject* sender);
    void intervalButtonPressed(NSObject* sender);
    void markReviewed(NSObject* sender);

    // The unit's name by unit number (0 seconds ... 6 years), singular or plural; null for others.
    static Ref<NSString> unitName(NSInteger unit, bool plural);

    void _setCurrentProjectNode(OutlineNode* node);
    NSUInteger _unreviewedProjectCount();
    void _enableReviewControls(bool enabled);
    void _selectButtonForStatus();
    void _updateForCurrentProject(bool animated);
    void _updateStateForPressedButton(UIButton* button);
    void _repositionReviewLabels();

    // Called by the interface while it loads.
    void setTrayOutlets(ReviewTrayOutlets outlets) { _tray = std::move(outlets); }
    const ReviewTrayOutlets& tray() const { return _tray; }
    UILabel* reviewStamp() const { return _reviewStamp.get(); }
    UIPopoverController* popover() const { return _popover.get(); }
    OutlineNode* currentProjectNode() const { return _currentProjectNode.get(); }
    NSString* archivedCurrentProjectIdentifier() const { return _archivedCurrentProjectIdentifier.get(); }
    void setArchivedCurrentProjectIdentifier(NSString* identifier);

private:
    // The project in review, or the setting of new projects without one: where the interval lives.
    NSObject* intervalTarget(NSString** key);
    void forgetPopover(bool animated);

    ReviewTrayOutlets _tray;
    Ref<UILabel> _reviewStamp;
    Ref<UIPopoverController> _popover;
    Ref<OutlineNode> _currentProjectNode;
    Ref<NSString> _archivedCurrentProjectIdentifier;
};
