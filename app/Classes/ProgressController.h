#pragma once
// The progress bezel: a shield over the view it covers (and over the strip left of it where the
// sidebar slides in), with a rounded bezel in the middle holding a message, a bar or a spinner
// and, when the work takes long, a "Quick Entry" button. A shown bezel stays at least half a
// second; a show cancels a hide still waiting from before. Every delay runs on the run loop's
// timers in the tracking mode too, so it fires while the application spins a nested loop.
#include "platform/Foundation/NSObject.h"
#include "platform/Foundation/NSTypes.h"

class FakeProgressOperation;
class ProgressIndicatorView;
class UIActivityIndicatorView;
class UIButton;
class UILabel;
class UIView;

class ProgressController : public NSObject {
    VORN_DECLARE_CLASS(ProgressController)
public:
    static constexpr NSTimeInterval MinimumShowTime = 0.5;
    static constexpr NSTimeInterval QuickEntryButtonDelay = 1.0;
    static constexpr float QuickEntryButtonProgressLimit = 0.5;
    static constexpr CGFloat SidebarShieldWidth = 320;

    // Loads the views from the interface "ProgressView".
    ProgressController();
    ~ProgressController() override;

    float progress() const { return _progress; }
    // Clamped to 0...1; the bar hears only of a change.
    void setProgress(float progress);
    Ref<NSString> message() const;
    void setMessage(NSString* message);
    bool allowQuickEntry() const { return _allowQuickEntry; }
    void setAllowQuickEntry(bool allow) { _allowQuickEntry = allow; }
    UIView* progressContainerView() const { return _progressContainerView.get(); }
    void setProgressContainerView(UIView* view) { _progressContainerView = view; }
    bool showsDeterminateProgress() const { return _showsDeterminateProgress; }
    void setShowsDeterminateProgress(bool determinate);

    void showProgress(bool animated);
    void hideProgress(bool animated);
    bool isShowingProgress() const;
    // Only the bezel, leaving the shield (while the sync manager asks for a password).
    void showProgressBezel();
    void hideProgressBezel();

    // Moves the bar from where it is to the target over the duration, redrawn at the interval.
    void showFakeProgressToPercentage_expectedDuration_redrawInterval(float target, NSTimeInterval duration,
                                                                      NSTimeInterval interval);
    void showFakeProgressToPercentage_expectedDuration(float target, NSTimeInterval duration) {
        showFakeProgressToPercentage_expectedDuration_redrawInterval(target, duration, 0.25);
    }
    // The button's action.
    void showQuickEntry(NSObject* sender);
    // The check that turns the display determinate when the progress is still low.
    void scheduleConditionalDisplayModeChange();

    // The outlets, which the interface connects.
    UIView* view() const { return _view.get(); }
    void setView(UIView* view) { _view = view; }
    UIView* bezelContainerView() const { return _bezelContainerView.get(); }
    void setBezelContainerView(UIView* view) { _bezelContainerView = view; }
    UIView* bezelView() const { return _bezelView.get(); }
    void setBezelView(UIView* view) { _bezelView = view; }
    UIActivityIndicatorView* activityIndicator() const { return _activityIndicator.get(); }
    void setActivityIndicator(UIActivityIndicatorView* view);
    ProgressIndicatorView* progressIndicator() const { return _progressIndicator.get(); }
    void setProgressIndicator(ProgressIndicatorView* view);
    UILabel* messageLabel() const { return _messageLabel.get(); }
    void setMessageLabel(UILabel* label);
    UIButton* quickEntryButton() const { return _quickEntryButton.get(); }
    void setQuickEntryButton(UIButton* button);
    UIView* sidebarShieldingView() const { return _sidebarShieldingView.get(); }
    void setSidebarShieldingView(UIView* view) { _sidebarShieldingView = view; }

private:
    void loadView();
    void _conditionalShowQuickEntryButton();
    void _conditionalDisplayModeChanged();
    void _hideProgressNow(bool animated);
    void _delayedHide(NSObject* animated);
    void _finishHiding();

    Ref<FakeProgressOperation> _fakeProgressOperation;
    float _progress = 0;
    bool _allowQuickEntry = false;
    Ref<UIView> _progressContainerView;
    Ref<UIView> _view;
    Ref<UIView> _sidebarShieldingView;
    Ref<UIView> _bezelContainerView;
    Ref<UIView> _bezelView;
    NSTimeInterval _showTimestamp = 0;
    bool _showsDeterminateProgress = false;
    bool _conditionalDisplayModeChangedSheduled = false;
    Ref<UIActivityIndicatorView> _activityIndicator;
    Ref<ProgressIndicatorView> _progressIndicator;
    Ref<UILabel> _messageLabel;
    bool _conditionalShowQuickEntryButtonSheduled = false;
    Ref<UIButton> _quickEntryButton;
};

// Moves a bezel's bar towards a target while the real work reports no progress. It stops at
// its next step once the target is cleared (the bezel hid) or the bezel left the screen.
class FakeProgressOperation : public NSObject {
    VORN_DECLARE_CLASS(FakeProgressOperation)
public:
    ProgressController* target() const { return _target.get(); }
    void setTarget(ProgressController* target) { _target = target; }
    float startProgress() const { return _startProgress; }
    void setStartProgress(float progress) { _startProgress = progress; }
    NSTimeInterval startDate() const { return _startDate; }
    void setStartDate(NSTimeInterval date) { _startDate = date; }
    float targetProgress() const { return _targetProgress; }
    void setTargetProgress(float progress) { _targetProgress = progress; }
    float targetDuration() const { return _targetDuration; }
    void setTargetDuration(float duration) { _targetDuration = duration; }
    float redrawInterval() const { return _redrawInterval; }
    void setRedrawInterval(float interval) { _redrawInterval = interval; }

    void start();

private:
    void step();

    Ref<ProgressController> _target;
    float _startProgress = 0;
    NSTimeInterval _startDate = 0;
    float _targetProgress = 0;
    float _targetDuration = 0;
    float _redrawInterval = 0;
};
