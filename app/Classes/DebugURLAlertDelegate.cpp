/*
 * Runs maintenance commands named in a URL, such as resetting settings, deleting the database
 * cache or mailing data. initWithURL splits the URL into a command and a parameter text and looks
 * the command up in a fixed table, so it yields a delegate only for a known command. The alert and
 * action sheet callbacks call invoke when the user confirms. The command's bool result decides
 * what follows: true quits the process at once, false leaves it running, in some cases until a
 * shared second delegate quits it after a further alert or the mail screen.
 */
#include "app/Classes/DebugURLAlertDelegate.h"

#include <sys/utsname.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>

#include "app/Classes/AppAlertQuotedText.h"
#include "app/Classes/AppController.h"
#include "app/Classes/AppLocalizedString.h"
#include "app/Classes/QuitAlertDelegate.h"
#include "app/Classes/TQMURLParser.h"
#include "file-store/Zip/YJZipArchive.h"
#include "file-store/Zip/YJZipMember.h"
#include "object-database/VYVDatabase.h"
#include "foundation/OpenStepExtensions/NSString+TQURLEncoding.h"
#include "foundation/Preferences/TQPreference.h"
#include "foundation/Preferences/TQPreferenceWrapper.h"
#include "platform/Foundation/ApplicationContainer.h"
#include "platform/Foundation/CFURLPercentEscapes.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSFileManager.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSObject+NSDelayedPerforming.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/Foundation/NSURL.h"
#include "platform/Foundation/NSUserDefaults.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UIDevice.h"
#include "sync/XMLData/XMLDataStore.h"

VORN_DEFINE_CLASS(DebugURLAlertDelegate, NSObject)
VORN_DEFINE_CLASS(TerminatingDebugURLDelegate, NSObject)

namespace {

inline constexpr NSString* FileManagerDebugKey = NS("XMLFileManagerDebug");
inline constexpr NSString* DebugDataFileName = NS("VornixData.zip");

// A member function missing from this table cannot be named by a URL. The array is static, so the
// returned pointer stays valid, and its length goes out through count.
const std::pair<const char*, DebugURLAlertDelegate::Command>* commandTable(size_t* count) {
    static constexpr std::pair<const char*, DebugURLAlertDelegate::Command> commands[] = {
        {"command_RebuildDatabase", &DebugURLAlertDelegate::command_RebuildDatabase},
        {"command_EnableFileManagerLogging", &DebugURLAlertDelegate::command_EnableFileManagerLogging},
        {"command_DisableFileManagerLogging", &DebugURLAlertDelegate::command_DisableFileManagerLogging},
        {"command_EmailDatabase", &DebugURLAlertDelegate::command_EmailDatabase},
        {"command_EmailDebugInfo", &DebugURLAlertDelegate::command_EmailDebugInfo},
        {"command_ResetSettings", &DebugURLAlertDelegate::command_ResetSettings},
        {"command_ResetKeychain", &DebugURLAlertDelegate::command_ResetKeychain},
        {"command_ResetDefault", &DebugURLAlertDelegate::command_ResetDefault},
        {"command_SetDefault", &DebugURLAlertDelegate::command_SetDefault},
    };
    *count = std::size(commands);
    return commands;
}

// "reset-DEFAULT" becomes "command_ResetDefault".
DebugURLAlertDelegate::Command commandNamed(NSString* command) {
    // Each piece between hyphens is capitalised: "email-debug-info" gives
    // "command_EmailDebugInfo". The comparison is exact, and an unknown or empty command ends in
    // null.
    std::string name = "command_";
    Ref<NSArray> pieces = command->componentsSeparatedByString(NS("-"));
    for (const id& piece : *pieces)
        name += cast<NSString>(piece.get())->capitalizedString()->UTF8String();
    size_t count = 0;
    const auto* commands = commandTable(&count);
    for (size_t index = 0; index < count; ++index)
        if (name == commands[index].first)
            return commands[index].second;
    return nullptr;
}

// The text after "scheme:".
Ref<NSString> resourceSpecifier(NSURL* url) {
    NSString* text = url->absoluteString();
    // The first colon ends the scheme; later ones belong to the command, so "x:reset-default:Key"
    // gives "reset-default:Key". Without a colon the result is empty.
    const NSRange colon = text->rangeOfString(NS(":"));
    return colon.location == NSNotFound ? Ref<NSString>(NS("")) : text->substringFromIndex(colon.location + 1);
}

void showAlert(NSString* title, NSString* message, NSString* button, UIAlertViewDelegate* delegate) {
    Ref<UIAlertView> alert = make<UIAlertView>(title, message, delegate, button, nullptr);
    alert->show();
}

// No delegate is set, so closing this alert leaves the application running.
void showBadParameters(NSString* usage) {
    showAlert(AppLocalizedString(NS("Bad parameters")).get(), usage, AppLocalizedString(NS("OK")).get(), nullptr);
}

// Writes the preferences to disk and reports the preference's old and new value in an alert whose
// "Quit" ends the process.
void reportDefaultChange(NSString* title, NSString* format, TQPreference* preference, NSObject* oldValue) {
    // Written out before the alert appears, because its button ends the process. The new value is
    // read back from the preference, so the alert tells what is in force and not what was asked
    // for. Callers fetch the old value before they change it.
    TQPreferenceWrapper::sharedPreferenceWrapper()->synchronize();
    id newValue = preference->objectValue();
    showAlert(AppLocalizedString(title).get(),
              NSString::stringWithFormat(AppLocalizedString(format).get(), AppAlertQuotedText(preference->key()).get(),
                                         AppAlertQuotedDescription(oldValue).get(), AppAlertQuotedDescription(newValue).get())
                  .get(),
              AppLocalizedString(NS("Quit")).get(), TerminatingDebugURLDelegate::sharedTerminatingDebugURLDelegate());
}

Ref<NSString> homeFolder() { return ApplicationContainerPath(ApplicationContainerFolder::Root); }

// A name of the home folder: relative, and never climbing out of it.
bool isNameInsideHomeFolder(NSString* name) {
    // Judges the text alone, part by part: "Documents/a..b" passes, while "/etc" and
    // "Documents/../x" are refused, the latter although it stays inside. An empty name, as left by
    // a trailing colon in the link, is refused too.
    const std::filesystem::path path(name->UTF8String());
    if (name->length() == 0 || path.is_absolute())
        return false;
    return std::none_of(path.begin(), path.end(), [](const std::filesystem::path& part) { return part == ".."; });
}

// For a folder that does not exist (ENOENT, 2) this gives "domain:NSPOSIXErrorDomain code:2".
std::string errorText(const std::error_code& error) {
    return "domain:NSPOSIXErrorDomain code:" + std::to_string(error.value());
}

// One line per entry below the folder, folders followed by their own entries; names in order.
void listFolder(const std::filesystem::path& folder, const std::string& relative, const std::string& leftOut,
                std::string& listing) {
    std::error_code error;
    // Collected first and sorted below, because a directory iterator promises no order. The error
    // code turns an unreadable folder into a line of the listing instead of an exception.
    std::vector<std::filesystem::path> entries;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        entries.push_back(it->path());
    // A failure part way drops the names already read and leaves one line for the folder; the
    // caller's listing goes on.
    if (error) {
        listing += relative + " <error reading directory conents " + errorText(error) + ">\n";
        return;
    }
    std::sort(entries.begin(), entries.end());
    for (const std::filesystem::path& entry : entries) {
        // Looks at a link itself and not at what it points to. A link is thus listed with its
        // target and not entered, so one that leads to a parent folder cannot make the recursion
        // endless.
        const std::filesystem::file_status status = std::filesystem::symlink_status(entry, error);
        if (error) {
            listing += "<error reading file attributes " + errorText(error) + ">\n";
            continue;
        }
        // Compares whole paths; an empty leftOut matches no entry. A folder that matches is
        // skipped with all its contents.
        if (entry.string() == leftOut)
            continue;
        // Starting from ".", a 12-byte file a.txt in Documents is listed as "./Documents/a.txt
        // size:12", after the line "./Documents/".
        const std::string name = relative + "/" + entry.filename().string();
        listing += name;
        if (std::filesystem::is_regular_file(status)) {
            listing += " size:" + std::to_string(std::filesystem::file_size(entry, error)) + "\n";
        } else if (std::filesystem::is_directory(status)) {
            listing += "/\n";
            listFolder(entry, name, leftOut, listing);
        } else if (std::filesystem::is_symlink(status)) {
            const std::filesystem::path target = std::filesystem::read_symlink(entry, error);
            listing += error ? "<error reading link " + errorText(error) + ">\n" : " -> " + target.string() + "\n";
        } else {
            listing += " type:other\n";
        }
    }
}

// Made once and never freed, so the reference stays valid for a call that is still waiting to run.
// The selector carries its own function, which ignores both arguments.
const Selector& delayedQuitSelector() {
    static const Selector* const selector =
        new Selector("quitAfterDebugCommand", [](NSObject*, NSObject*) { QuitAfterDebugCommand(); });
    return *selector;
}

}  // namespace

// Open changes are saved first, since exitProcess ends the process. Without a controller the save
// is left out and the process just exits with 0.
void QuitAfterDebugCommand() {
    if (AppController* controller = AppController_Common::appController())
        controller->saveTransactionIfNeeded();
    QuitAlertDelegate::exitProcess(0);
}

// Null for a missing URL, for one without a query where the query is needed, and for an unknown
// command, so a delegate made here has its command set.
Ref<DebugURLAlertDelegate> DebugURLAlertDelegate::initWithURL(NSURL* url) {
    if (!url)
        return nullptr;
    Ref<NSString> specifier = resourceSpecifier(url);
    Ref<NSString> text = specifier->hasPrefix(NS("/")) ? Ref<NSString>(url->query()) : specifier;
    if (!text)
        return nullptr;
    Ref<DebugURLAlertDelegate> delegate = make<DebugURLAlertDelegate>();
    // Only the first colon divides: "set-default:Key:5" gives the command "set-default" and the
    // parameter text "Key:5". With no colon _parameterString stays null, which _parameters tells
    // apart from an empty text.
    const NSRange colon = text->rangeOfString(NS(":"));
    if (colon.location == NSNotFound) {
        delegate->_commandString = text;
    } else {
        delegate->_commandString = text->substringToIndex(colon.location);
        delegate->_parameterString = text->substringFromIndex(colon.location + 1);
    }
    delegate->_sel = commandNamed(delegate->_commandString);
    if (!delegate->_sel)
        return nullptr;
    delegate->_url = url;
    return delegate;
}

Ref<NSString> DebugURLAlertDelegate::commandDescription() const {
    if (!_parameterString)
        return _commandString;
    return NSString::stringWithFormat(NS("%@:%@"), _commandString, _parameterString);
}

Ref<NSArray> DebugURLAlertDelegate::_parameters() const {
    if (!_parameterString)
        return NSArray::array();
    Ref<NSMutableArray> parameters = NSMutableArray::array();
    // Splitting comes before decoding, so an escaped colon stays inside its parameter: "Key:a%3Ab"
    // gives "Key" and "a:b", where decoding first would give three pieces. An empty text gives one
    // empty parameter, not zero.
    Ref<NSArray> pieces = _parameterString->componentsSeparatedByString(NS(":"));
    for (const id& piece : *pieces) {
        // An escape that does not decode is kept as written.
        Ref<NSString> decoded = CFURLCreateStringByReplacingPercentEscapes(cast<NSString>(piece.get()), NS(""));
        parameters->addObject(decoded ? decoded.get() : piece.get());
    }
    return parameters;
}

// Calls the command through its member pointer. A command that returns false has failed, or has
// put up an alert or mail screen whose closing ends the process.
void DebugURLAlertDelegate::invoke() {
    if (_sel && (this->*_sel)())
        QuitAfterDebugCommand();
}

// Every button other than the cancel button counts as consent.
void DebugURLAlertDelegate::alertView_didDismissWithButtonIndex(UIAlertView* alert, NSInteger index) {
    if (index != alert->cancelButtonIndex())
        invoke();
}

// Confirms on the destructive button alone, so cancelling or another button does nothing.
void DebugURLAlertDelegate::actionSheet_willDismissWithButtonIndex(UIActionSheet* sheet, NSInteger index) {
    if (index == sheet->destructiveButtonIndex())
        invoke();
}

// The commands.

bool DebugURLAlertDelegate::command_RebuildDatabase() {
    // Each link in this chain may be null, and each null ends in the same "not found" alert
    // without touching a file.
    AppController* controller = AppController_Common::appController();
    XMLDataStore* store = controller ? controller->dataStore() : nullptr;
    VYVDatabase* database = store ? store->database() : nullptr;
    NSURL* cache = database ? database->connectedURL() : nullptr;
    if (!cache) {
        showAlert(AppLocalizedString(NS("Unable to reset database cache")).get(),
                  AppLocalizedString(NS("Database cache not found")).get(), AppLocalizedString(NS("OK")).get(), nullptr);
        return false;
    }
    Ref<NSError> error;
    // The cache is deleted while the application runs, and the true result makes invoke quit
    // straight after. On failure the error is shown and the application goes on.
    if (!NSFileManager::defaultManager()->removeItemAtPath_error(cache->path(), &error)) {
        AppController::presentError(error);
        return false;
    }
    return true;
}

bool DebugURLAlertDelegate::command_EnableFileManagerLogging() {
    // The preference has to be on disk before the true result ends the process, hence the explicit
    // synchronize.
    NSUserDefaults::standardUserDefaults()->setObject_forKey(NSNumber::numberWithInt(2), FileManagerDebugKey);
    NSUserDefaults::standardUserDefaults()->synchronize();
    return true;
}

bool DebugURLAlertDelegate::command_DisableFileManagerLogging() {
    // Writes 0 instead of removing the key, then follows the same order as enabling.
    NSUserDefaults::standardUserDefaults()->setObject_forKey(NSNumber::numberWithInt(0), FileManagerDebugKey);
    NSUserDefaults::standardUserDefaults()->synchronize();
    return true;
}

bool DebugURLAlertDelegate::command_EmailDatabase() {
    // Checked in full before anything is packed: one bad name refuses the whole request. Without
    // parameters the list is empty and passes.
    Ref<NSArray> names = _parameters();
    // The link comes from outside: it may name only what lies inside the home folder.
    for (const id& name : *names)
        if (!isNameInsideHomeFolder(cast<NSString>(name.get()))) {
            showBadParameters(AppLocalizedString(NS("Usage: email-database:path[:path...] (paths inside the home folder)")));
            return false;
        }
    const bool tablet = UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiomPad;
    (void)_emailFiles_toAddress_subject_error(names, tablet ? tabletSupportAddress() : phoneSupportAddress(),
                                              AppLocalizedString(NS("Vornix data")), nullptr);
    // False in any case: quitting is left to the terminating delegate, when the mail screen or the
    // alert closes.
    return false;
}

bool DebugURLAlertDelegate::_createZipFile_fromFiles_error(NSString* path, NSArray* names, Ref<NSError>* outError) {
    Ref<YJZipArchive> archive = YJZipArchive::initWithPath_error(path, outError);
    if (!archive)
        return false;
    Ref<NSString> home = homeFolder();
    for (const id& name : *names) {
        // A name that yields no member is skipped, and a failed append is ignored, so one
        // unreadable file does not cost the others. The result tells whether the archive could be
        // opened and closed.
        Ref<YJZipMember> member = YJZipMember::initWithPath_fileManager(
            stringByAppendingPathComponent(home, cast<NSString>(name.get())), NSFileManager::defaultManager());
        if (member)
            (void)member->appendToZipArchive_fileNamePrefix_error(archive, NS(""), nullptr);
    }
    return archive->close(outError);
}

bool DebugURLAlertDelegate::_emailFiles_toAddress_subject_error(NSArray* names, NSString* address, NSString* subject,
                                                               Ref<NSError>* outError) {
    Ref<NSString> temporary = NSTemporaryDirectory();
    if (!temporary)
        return false;
    Ref<NSString> zipPath = stringByAppendingPathComponent(temporary, DebugDataFileName);
    if (!_createZipFile_fromFiles_error(zipPath, names, outError))
        return false;
    // Read into memory so that the file can be deleted before the mail screen opens; the
    // attachment no longer depends on it.
    Ref<NSData> data = NSData::dataWithContentsOfFile(zipPath);
    (void)NSFileManager::defaultManager()->removeItemAtPath_error(zipPath, nullptr);
    if (!data)
        return false;
    // Both branches use the shared delegate, so the process ends when the mail screen is finished
    // with or the alert is closed. This object need not outlive the command for that.
    TerminatingDebugURLDelegate* terminating = TerminatingDebugURLDelegate::sharedTerminatingDebugURLDelegate();
    if (MFMailComposeViewController::canSendMail()) {
        Ref<MFMailComposeViewController> composer = make<MFMailComposeViewController>();
        composer->mailComposeDelegate = terminating;
        composer->setToRecipients(NSArray::arrayWithObject(address));
        composer->setSubject(subject);
        composer->addAttachmentData_mimeType_fileName(data, NS("application/zip"), DebugDataFileName);
        if (AppController* controller = AppController_Common::appController())
            controller->presentModalViewController_animated(composer, true);
    } else {
        showAlert(AppLocalizedString(NS("Cannot Email Database")).get(),
                  NSString::stringWithFormat(AppLocalizedString(NS("Mail has not been set up on this %@.")).get(),
                                             UIDevice::currentDevice()->model())
                      .get(),
                  AppLocalizedString(NS("Quit")).get(), terminating);
    }
    return false;
}

bool DebugURLAlertDelegate::command_EmailDebugInfo() {
    // Zeroed, so that sysname is an empty string should uname fail.
    struct utsname system {};
    uname(&system);
    UIDevice* device = UIDevice::currentDevice();
    std::string listing;
    NSString* bundlePath = NSBundle::mainBundle()->bundlePath();
    // Lists the home folder from "." down, without the application's own bundle should it lie
    // inside.
    listFolder(homeFolder()->UTF8String(), ".", bundlePath ? bundlePath->UTF8String() : "", listing);
    Ref<NSString> body = NSString::stringWithFormat(
        NS("\n\nHardware:\n\tModel: %@\n\tSystem: %s\n\tVersion: %@\n\n\nDefaults:\n%@\n\n\n\nFile Names:\n%s"),
        device->model(), system.sysname, device->systemVersion(),
        NSUserDefaults::standardUserDefaults()->dictionaryRepresentation(), listing.c_str());
    NSBundle* bundle = NSBundle::mainBundle();
    // The date in the subject is the day this source was compiled, not the day of the mail.
    Ref<NSString> subject = NSString::stringWithFormat(
        NS("Debug Info for %s (%@, %@, %s)"), program_invocation_short_name,
        bundle->objectForInfoDictionaryKey(NS("CFBundleShortVersionString")),
        bundle->objectForInfoDictionaryKey(NS("CFBundleVersion")), __DATE__);
    // Everything but the unreserved characters is escaped, so that an "&" or "=" in the defaults
    // cannot end the body early.
    auto escape = [](NSString* text) {
        return NSString_TQURLEncoding::encodeURLString_asQuery_leaveSlashes_leaveColons(text, false, false, false);
    };
    Ref<NSURL> url = NSURL::URLWithString(NSString::stringWithFormat(NS("mailto:%@?subject=%@&body=%@"), phoneSupportAddress(),
                                                                     escape(subject), escape(body)));
    UIApplication::sharedApplication()->openURL(url);
    return true;
}

bool DebugURLAlertDelegate::command_ResetSettings() {
    // No alert reports the reset: the process quits as soon as this command returns.
    AppController::resetAllDefaults();
    return true;
}

bool DebugURLAlertDelegate::command_ResetKeychain() {
    AppController::resetKeychain();
    return true;
}

bool DebugURLAlertDelegate::command_ResetDefault() {
    Ref<NSArray> parameters = _parameters();
    // Exactly one key is taken: "reset-default:a:b" gives two parameters and shows the usage.
    if (parameters->count() != 1) {
        showBadParameters(AppLocalizedString(NS("Usage: reset-default:key")));
        return false;
    }
    auto* key = cast<NSString>(parameters->objectAtIndex(0));
    TQPreference* preference = TQPreference::preferenceForKey(key);
    id oldValue = preference->objectValue();
    preference->restoreDefaultValue();
    reportDefaultChange(NS("Default reset"), NS("Reset the '%@' default from '%@' to '%@'"), preference, oldValue);
    return false;
}

bool DebugURLAlertDelegate::command_SetDefault() {
    Ref<NSArray> parameters = _parameters();
    // A value with a colon of its own must be escaped: "set-default:Key:a:b" gives three
    // parameters and is refused, while "a%3Ab" counts as one.
    if (parameters->count() != 2) {
        showBadParameters(AppLocalizedString(NS("Usage: set-default:key:value")));
        return false;
    }
    auto* key = cast<NSString>(parameters->objectAtIndex(0));
    TQPreference* preference = TQPreference::preferenceForKey(key);
    id oldValue = preference->objectValue();
    // The text takes the type of the preference's default value. When it cannot be converted, the
    // usage is shown and the preference keeps its old value.
    id converted = TQMURLParser::coerceStringValue_toTypeOfPropertyListValue(parameters->objectAtIndex(1),
                                                                            preference->defaultObjectValue());
    if (!converted) {
        showBadParameters(AppLocalizedString(NS("Usage: set-default:key:value")));
        return false;
    }
    preference->setObjectValue(converted);
    reportDefaultChange(NS("Default changed"), NS("Changed the '%@' default from '%@' to '%@'"), preference, oldValue);
    // False, because quitting at once would take the alert away before it is read; its button
    // quits instead.
    return false;
}

// The terminating delegate.

TerminatingDebugURLDelegate* TerminatingDebugURLDelegate::sharedTerminatingDebugURLDelegate() {
    // Never released: alerts and the mail screen call it after the command has returned.
    static TerminatingDebugURLDelegate* const shared = make<TerminatingDebugURLDelegate>().leakRef();
    return shared;
}

void TerminatingDebugURLDelegate::alertView_didDismissWithButtonIndex(UIAlertView*, NSInteger) { QuitAfterDebugCommand(); }

void TerminatingDebugURLDelegate::mailComposeController_didFinishWithResult_error(MFMailComposeViewController* composer,
                                                                                 MFMailComposeResult, NSError*) {
    // The result is not looked at, so a cancelled mail ends the process as well. The wait of 0.5
    // seconds leaves the animated dismissal time to run.
    composer->dismissModalViewControllerAnimated(true);
    performSelector_withObject_afterDelay(this, delayedQuitSelector(), nullptr, 0.5);
}
