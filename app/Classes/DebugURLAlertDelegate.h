#pragma once
// The support commands a debug link runs once the user has confirmed it, and the delegate that
// ends the process after the last alert or mail of such a command.
//
// The command text is the link's query when the link has a path (vornix:///debug?reset-settings)
// and otherwise everything after the scheme (x-vornix-debug:reset-settings). Before its first ":"
// stands the command, after it the parameters, separated by ":" and percent-decoded. The
// command's pieces between "-" are capitalised and joined after "command_", so the text's case
// does not matter. Every command ends by quitting the process (after saving what is pending) or
// in an alert whose dismissal quits; bad parameters and failures leave the application running.
#include "platform/MessageUI/MFMailComposeViewController.h"
#include "platform/UIKit/UIActionSheet.h"
#include "platform/UIKit/UIAlertView.h"

class NSURL;

class DebugURLAlertDelegate : public NSObject, public UIAlertViewDelegate, public UIActionSheetDelegate {
    VORN_DECLARE_CLASS(DebugURLAlertDelegate)
public:
    using Command = bool (DebugURLAlertDelegate::*)();

    DebugURLAlertDelegate() = default;
    // Null when the link names no command.
    static Ref<DebugURLAlertDelegate> initWithURL(NSURL* url);

    // The command, with ":" and the parameter text when there is one.
    Ref<NSString> commandDescription() const;
    // The decoded parameters; empty without a parameter text.
    Ref<NSArray> _parameters() const;
    // Runs the command and quits when it answers YES.
    void invoke();

    void alertView_didDismissWithButtonIndex(UIAlertView* alert, NSInteger index) override;
    void actionSheet_willDismissWithButtonIndex(UIActionSheet* sheet, NSInteger index) override;

    // Each answers YES when the process may quit at once.
    bool command_RebuildDatabase();
    bool command_EnableFileManagerLogging();
    bool command_DisableFileManagerLogging();
    bool command_EmailDatabase();
    bool command_EmailDebugInfo();
    bool command_ResetSettings();
    bool command_ResetKeychain();
    bool command_ResetDefault();
    bool command_SetDefault();

    // Zips the named files and folders of the home folder into the archive at the path; a name
    // that gives nothing to zip is left out.
    bool _createZipFile_fromFiles_error(NSString* path, NSArray* names, Ref<NSError>* outError);
    // Mails the named files zipped, the terminating delegate ending the process afterwards.
    bool _emailFiles_toAddress_subject_error(NSArray* names, NSString* address, NSString* subject, Ref<NSError>* outError);

    // Where support mail goes, by edition.
    static NSString* tabletSupportAddress() { return NS("vornix-tablet@support.vornix.example"); }
    static NSString* phoneSupportAddress() { return NS("vornix-phone@support.vornix.example"); }

private:
    Ref<NSURL> _url;
    Ref<NSString> _commandString;
    Ref<NSString> _parameterString;
    Command _sel = nullptr;
};

// Ends the process when an alert it serves is dismissed, or half a second after a mail composer
// it serves has finished and been dismissed. One instance lives as long as the process.
class TerminatingDebugURLDelegate : public NSObject, public UIAlertViewDelegate, public MFMailComposeViewControllerDelegate {
    VORN_DECLARE_CLASS(TerminatingDebugURLDelegate)
public:
    static TerminatingDebugURLDelegate* sharedTerminatingDebugURLDelegate();

    void alertView_didDismissWithButtonIndex(UIAlertView* alert, NSInteger index) override;
    void mailComposeController_didFinishWithResult_error(MFMailComposeViewController* composer, MFMailComposeResult result,
                                                        NSError* error) override;
};

// Saves any pending transaction and ends the process with status 0.
void QuitAfterDebugCommand();
