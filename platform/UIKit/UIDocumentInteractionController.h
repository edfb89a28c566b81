#pragma once
// Offers a file to the other applications of the device. The type of the file comes from its
// name's extension through the type table, its icons are drawn here (a page with the
// extension on it, at the sizes the system gives), and the Open In menu lists the applications
// that open the type. Which applications there are is a setting of the device
// (setOpenInApplications): each is a name, the types it opens and a command run with the file's
// path as its last argument, never through a shell. Without one for the type, the menu is not
// shown and presenting it answers false. The menu shows in a popover pointing at the rect; a tap
// outside it closes it, which the delegate hears as the menu's dismissal.
#include <string>
#include <vector>

#include "platform/Foundation/NSURL.h"
#include "platform/UIKit/UIView.h"

class UIDocumentInteractionController;
class UIImage;
namespace vorn_uikit {
class ChoiceMenuPopover;
}

// Every operation is optional.
class UIDocumentInteractionControllerDelegate {
public:
    virtual ~UIDocumentInteractionControllerDelegate() = default;
    virtual void documentInteractionControllerWillPresentOpenInMenu(UIDocumentInteractionController*) {}
    virtual void documentInteractionControllerDidDismissOpenInMenu(UIDocumentInteractionController*) {}
    virtual void documentInteractionController_willBeginSendingToApplication(UIDocumentInteractionController*, NSString*) {}
    virtual void documentInteractionController_didEndSendingToApplication(UIDocumentInteractionController*, NSString*) {}
};

// An application that opens files: its name (also what the delegate hears as its
// identifier), the types it opens (a file opens when its type conforms to one), and its
// command's arguments, the first being the program.
struct UIOpenInApplication {
    std::string name;
    std::vector<std::string> types;
    std::vector<std::string> command;
};

class UIDocumentInteractionController : public NSObject {
    VORN_DECLARE_CLASS(UIDocumentInteractionController)
public:
    static constexpr CGFloat SmallIconSize = 64;
    static constexpr CGFloat LargeIconSize = 320;

    ~UIDocumentInteractionController() override;
    static Ref<UIDocumentInteractionController> interactionControllerWithURL(NSURL* url);

    // Setting the URL sets the type and name from it.
    NSURL* URL() const { return _url.get(); }
    void setURL(NSURL* url);
    NSString* UTI() const { return _uti.get(); }
    void setUTI(NSString* uti) { _uti = uti; }
    NSString* name() const { return _name.get(); }
    void setName(NSString* name) { _name = name; }
    // The small icon, then the large one, at the screen's scale.
    Ref<NSArray> icons() const;

    UIDocumentInteractionControllerDelegate* delegate = nullptr;

    // False, showing nothing, when no application opens the file's type.
    bool presentOpenInMenuFromRect_inView_animated(CGRect rect, UIView* view, bool animated);
    void dismissMenuAnimated(bool animated);
    bool isShowingMenu() const { return _menu != nullptr; }
    // Sends the file to the menu's application at the index, as choosing it in the menu does.
    void chooseApplicationAtIndex(size_t index);

    // The device's applications; the environment's VORNIX_OPEN_IN_COMMAND (a program and its
    // arguments separated by spaces) stands for one that opens any item until this is set.
    static const std::vector<UIOpenInApplication>& openInApplications();
    static void setOpenInApplications(std::vector<UIOpenInApplication> applications);
    // Waits until every command started so far has ended; for tests and orderly exits.
    static void waitForSentFiles();

private:
    std::vector<const UIOpenInApplication*> applicationsForFile() const;
    // Forgets the menu (put away or closed by a tap outside) and tells the delegate.
    void menuDismissed();

    Ref<NSURL> _url;
    Ref<NSString> _uti;
    Ref<NSString> _name;
    Ref<vorn_uikit::ChoiceMenuPopover> _menu;
    std::vector<std::string> _menuApplications;
};
