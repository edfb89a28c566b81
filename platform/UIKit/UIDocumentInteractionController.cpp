/*
 * Turns a file URL into a name and a type, draws icons for it, and hands its path to a command the
 * user picks from a popover. setURL fixes the type, presenting matches it against a table shared
 * by the whole process, and the pick comes back as an index into the names saved when the menu was
 * built. A successful send tells the delegate that sending begins, starts the command, reports the
 * end of sending and then the menu's dismissal. Started process ids stay in a second shared list
 * until they are reaped.
 */
#include "platform/UIKit/UIDocumentInteractionController.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <sstream>

#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/MobileCoreServices/UTType.h"
#include "platform/UIKit/ChoiceMenuPopover.h"
#include "platform/UIKit/NSString+UIStringDrawing.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKit/UIImage.h"

// POSIX leaves this declaration to the program; passing it on gives each command this process's
// environment.
extern char** environ;

namespace {

std::vector<UIOpenInApplication>& applicationTable() {
    // Built on first use, so a later change to the environment variable has no effect. The vector
    // is never deleted, which keeps it usable while other statics are being destroyed.
    static std::vector<UIOpenInApplication>* table = [] {
        auto* applications = new std::vector<UIOpenInApplication>;
        if (const char* command = getenv("VORNIX_OPEN_IN_COMMAND"); command && *command) {
            UIOpenInApplication desktop{"Desktop", {"public.item"}, {}};
            // Splits at whitespace with no regard for quotes: "viewer -n" becomes {"viewer",
            // "-n"}. A value of nothing but spaces still adds the entry, with an empty command
            // that chooseApplicationAtIndex declines to run.
            std::istringstream words(command);
            for (std::string word; words >> word;)
                desktop.command.push_back(word);
            applications->push_back(desktop);
        }
        return applications;
    }();
    return *table;
}

// Commands started and not yet known to have ended.
std::vector<pid_t>& runningCommands() {
    static std::vector<pid_t> running;
    return running;
}

void reapEndedCommands() {
    auto& running = runningCommands();
    // With WNOHANG, waitpid answers 0 while the child still runs. Its pid (just ended, now reaped)
    // or -1 (no such child) both mean there is nothing left to wait for.
    running.erase(std::remove_if(running.begin(), running.end(), [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; }),
                  running.end());
}

bool runCommand(const std::vector<std::string>& command, NSString* path) {
    reapEndedCommands();
    std::vector<std::string> arguments = command;
    arguments.push_back(path->UTF8String());
    // These pointers lead into the strings of arguments, so that vector must be complete before
    // the loop and outlive the spawn. {"viewer", "-n"} with "/a b.txt" gives three arguments and
    // the closing null; the space in the path splits nothing.
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid;
    // The error number is the return value, not errno. Success means the process was started, not
    // that it has finished its work.
    const int failure = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (failure) {
        NSLog(NS("Cannot start %s: %s"), argv[0], strerror(failure));
        return false;
    }
    runningCommands().push_back(pid);
    return true;
}

// A page with a turned corner and the extension written across it.
Ref<UIImage> documentIcon(CGFloat side, NSString* label) {
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(side, side), false, 0);
    CGContextRef context = UIGraphicsGetCurrentContext();
    // Fractions of the side keep both sizes alike: at 64 the page runs from 11.52 to 52.48 across,
    // with a fold of 11.52. The outline is 1 wide at 64 and 5 at 320.
    const CGFloat left = side * 0.18, right = side * 0.82, top = side * 0.06, bottom = side * 0.94, fold = side * 0.18;
    CGContextBeginPath(context);
    CGContextMoveToPoint(context, left, top);
    CGContextAddLineToPoint(context, right - fold, top);
    CGContextAddLineToPoint(context, right, top + fold);
    CGContextAddLineToPoint(context, right, bottom);
    CGContextAddLineToPoint(context, left, bottom);
    CGContextClosePath(context);
    CGContextSetRGBFillColor(context, 1, 1, 1, 1);
    CGContextSetRGBStrokeColor(context, 0.55, 0.55, 0.6, 1);
    CGContextSetLineWidth(context, std::max<CGFloat>(1, side / 64));
    CGContextDrawPath(context, kCGPathFillStroke);
    CGContextBeginPath(context);
    CGContextMoveToPoint(context, right - fold, top);
    CGContextAddLineToPoint(context, right - fold, top + fold);
    CGContextAddLineToPoint(context, right, top + fold);
    CGContextStrokePath(context);
    if (label && label->length()) {
        CGContextSetRGBFillColor(context, 0.3, 0.35, 0.5, 1);
        Ref<UIFont> font = UIFont::boldSystemFontOfSize(side * 0.16);
        drawInRect_withFont_lineBreakMode_alignment(label, CGRectMake(left, side * 0.62, right - left, side * 0.22), font.get(),
                                                    NSLineBreakByTruncatingTail, NSTextAlignmentCenter);
    }
    Ref<UIImage> icon = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return icon;
}

}  // namespace

VORN_DEFINE_CLASS(UIDocumentInteractionController, NSObject)

UIDocumentInteractionController::~UIDocumentInteractionController() {
    // The menu may outlive this object, and its callbacks hold a bare pointer to it, so they are
    // cleared before the menu is put away. The delegate hears nothing.
    if (_menu) {
        _menu->chosen = nullptr;
        _menu->dismissedOutside = nullptr;
        _menu->dismissAnimated(false);
    }
}

Ref<UIDocumentInteractionController> UIDocumentInteractionController::interactionControllerWithURL(NSURL* url) {
    Ref<UIDocumentInteractionController> controller = make<UIDocumentInteractionController>();
    controller->setURL(url);
    return controller;
}

void UIDocumentInteractionController::setURL(NSURL* url) {
    // Type and name are cleared first, so a null URL or one without a path leaves nothing of the
    // previous file, including values set by hand. A name without an extension, such as "README",
    // leaves the type null and so matches no application.
    _url = url;
    _uti = nullptr;
    _name = nullptr;
    if (!url || !url->path())
        return;
    _name = lastPathComponent(url->path());
    Ref<NSString> extension = pathExtension(url->path());
    if (extension->length())
        _uti = UTTypeCreatePreferredIdentifierForTag(kUTTagClassFilenameExtension, extension.get(), kUTTypeData);
}

Ref<NSArray> UIDocumentInteractionController::icons() const {
    Ref<NSString> label = _uti ? UTTypeCopyPreferredTagWithClass(_uti.get(), kUTTagClassFilenameExtension) : nullptr;
    // The type's preferred extension comes first; the name's own stands in when there is none.
    if (!label && _name)
        label = pathExtension(_name.get());
    if (label)
        label = label->uppercaseString();
    Ref<NSMutableArray> icons = NSMutableArray::array();
    icons->addObject(documentIcon(SmallIconSize, label.get()).get());
    icons->addObject(documentIcon(LargeIconSize, label.get()).get());
    return icons;
}

std::vector<const UIOpenInApplication*> UIDocumentInteractionController::applicationsForFile() const {
    // The pointers lead into the shared table and hold until setOpenInApplications replaces it.
    std::vector<const UIOpenInApplication*> found;
    if (!_url || !_url->isFileURL() || !_uti)
        return found;
    for (const UIOpenInApplication& application : openInApplications()) {
        for (const std::string& type : application.types) {
            if (UTTypeConformsTo(_uti.get(), NSString::stringWithUTF8String(type).get())) {
                found.push_back(&application);
                // One matching type is enough; going on could list the same application twice.
                break;
            }
        }
    }
    return found;
}

bool UIDocumentInteractionController::presentOpenInMenuFromRect_inView_animated(CGRect rect, UIView* view, bool animated) {
    // Checked before the old menu is dismissed, so a false answer leaves a menu already showing as
    // it was.
    const std::vector<const UIOpenInApplication*> applications = applicationsForFile();
    if (applications.empty() || !view || !view->window())
        return false;
    dismissMenuAnimated(false);
    Ref<UIDocumentInteractionController> hold = this;
    if (delegate)
        delegate->documentInteractionControllerWillPresentOpenInMenu(this);
    // Names are kept instead of pointers, since the table may be replaced while the menu is up.
    _menuApplications.clear();
    for (const UIOpenInApplication* application : applications)
        _menuApplications.push_back(application->name);
    Ref<vorn_uikit::ChoiceMenuPopover> menu = make<vorn_uikit::ChoiceMenuPopover>(_menuApplications);
    // A counted reference here would form a cycle with _menu; the bare pointer relies on
    // menuDismissed and the destructor clearing both callbacks.
    menu->chosen = [this](size_t index) { chooseApplicationAtIndex(index); };
    menu->dismissedOutside = [this] { menuDismissed(); };
    menu->presentFromRect_inView_animated(rect, view, animated);
    _menu = menu.get();
    return true;
}

void UIDocumentInteractionController::dismissMenuAnimated(bool animated) {
    if (_menu)
        _menu->dismissAnimated(animated);
    menuDismissed();
}

void UIDocumentInteractionController::menuDismissed() {
    // Makes the dismissal count once per menu, whichever way it closes.
    if (!_menu)
        return;
    Ref<UIDocumentInteractionController> hold = this;
    _menu->chosen = nullptr;
    _menu->dismissedOutside = nullptr;
    // Cleared before the delegate is told, so that the delegate sees no menu showing and may
    // present another.
    _menu = nullptr;
    if (delegate)
        delegate->documentInteractionControllerDidDismissOpenInMenu(this);
}

void UIDocumentInteractionController::chooseApplicationAtIndex(size_t index) {
    if (!_menu || index >= _menuApplications.size())
        return;
    Ref<UIDocumentInteractionController> hold = this;
    // Copied because the delegate calls below may present again and refill _menuApplications.
    const std::string name = _menuApplications[index];
    const UIOpenInApplication* chosen = nullptr;
    for (const UIOpenInApplication& application : openInApplications())
        chosen = application.name == name ? &application : chosen;
    Ref<NSString> identifier = NSString::stringWithUTF8String(name);
    if (chosen && delegate)
        delegate->documentInteractionController_willBeginSendingToApplication(this, identifier.get());
    // When the command is empty or cannot start, the delegate gets no end of sending, but the menu
    // still closes.
    const bool sent = chosen && !chosen->command.empty() && runCommand(chosen->command, _url->path());
    if (sent && delegate)
        delegate->documentInteractionController_didEndSendingToApplication(this, identifier.get());
    dismissMenuAnimated(false);
}

const std::vector<UIOpenInApplication>& UIDocumentInteractionController::openInApplications() {
    return applicationTable();
}

void UIDocumentInteractionController::setOpenInApplications(std::vector<UIOpenInApplication> applications) {
    applicationTable() = std::move(applications);
}

void UIDocumentInteractionController::waitForSentFiles() {
    // Blocks the calling thread until each child ends. The list is then emptied, as a reaped pid
    // may be given to an unrelated process.
    for (pid_t pid : runningCommands())
        waitpid(pid, nullptr, 0);
    runningCommands().clear();
}
