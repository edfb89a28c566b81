#pragma once
// The base of the application's screens: the answers the application delegate and the content
// navigation controller ask every screen for, with defaults a screen overrides as it needs. By
// default a screen lets automatic syncs start but blocks changes that did not come from the user
// (pulled transactions, captured reminders) while it is shown; a screen that allows them commits
// the field being edited and brings the model up to date each time it appears.
//
// The delegate asks a screen for shouldAutoSyncNow and shouldApplyAutomaticChanges by name
// (respondsToSelector), so any view controller may answer them; these are registered here.
#include "app/Classes/ArchivingViewController.h"

class TQMTask;
class UIToolbar;

// What a screen of the application answers, whatever its superclass.
class VornViewControllerProtocol {
public:
    virtual ~VornViewControllerProtocol() = default;
    virtual bool shouldAllowOrganize() const = 0;
    // The "+" button of the list screens.
    virtual void plusButton(NSObject*) {}
    virtual void organizeButton(NSObject*) {}
};

class VornViewController : public ArchivingViewController, public VornViewControllerProtocol {
    VORN_DECLARE_CLASS(VornViewController)
public:
    // An item editor hands the action it edits to a screen it shows in its popover.
    virtual void setAction(TQMTask*) {}
    bool shouldAllowOrganize() const override { return false; }
    virtual bool shouldAutoSyncNow() { return true; }
    virtual bool shouldApplyAutomaticChanges() { return false; }
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation) override { return true; }
    // A screen that allows automatic changes commits the field being edited, brings the model up
    // to date and tells the application delegate, which folds in what waited for such a screen.
    void viewWillAppear(bool animated) override;
    // ... and once shown, lets the delegate sync at once after the sync location changed.
    void viewDidAppear(bool animated) override;
    // The main screen's application frame; a zero rectangle when there is no main screen.
    virtual CGRect contentRect();
    // Whether the content navigation controller shows an Edit button for this screen.
    virtual bool showsEditButton() { return false; }
    // A toolbar of the screen's own for the content navigation controller; null for none.
    virtual UIToolbar* customToolbar() { return nullptr; }
    // Lets the open database's editing context process its pending changes.
    virtual void updateModel();
};
