// URLs opened by other applications, web pages, mail and the application's own notifications: the
// schemes the delegate answers, the commands of its own scheme dispatched by path (sync set-up,
// debug, add, change setting, search) and object links that name a context, folder, action or
// perspective. A command that needs the database while none is open is kept and opened again
// when the database is ready.
#include "app/Classes/AppController.h"

#include "app/Classes/AppAlertQuotedText.h"
#include "app/Classes/Editors/Action/ActionEditor.h"
#include "app/Classes/AppLocalizedString.h"
#include "app/Classes/DebugURLAlertView.h"
#include "app/Classes/ProgressController.h"
#include "app/Classes/ReplaceSyncSettingsAlertView.h"
#include "app/Classes/TQMURLParser.h"
#include "app/Classes/UpdateSettingsAlertView.h"
#include "app/Classes/VornSplitViewController.h"
#include "foundation/Base/KZError.h"
#include "model/TQMEditingContext.h"
#include "model/TQMModelKeys.h"
#include "model/TQMObject+Names.h"
#include "model/TQMOutsideText.h"
#include "model/TQMPerspective.h"
#include "model/TQMPerspectiveWrapper.h"
#include "model/TQMTask.h"
#include "platform/Foundation/CFURLPercentEscapes.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSNull.h"
#include "platform/Foundation/NSURL.h"
#include "platform/Foundation/NSUserDefaults.h"
#include "platform/UIKit/UIAlertView.h"
#include "sync/XMLData/XMLDataStore.h"

namespace {

// Every failure filled in by this code shares this domain and code, so only the texts tell one
// from another.
inline constexpr NSString* ObjectLinkErrorDomain = NS("com.tarvelworks.Vornix.iPad");
inline constexpr NSInteger ObjectLinkErrorCode = -1002;

// Settings and Debug are commands in themselves, whatever the path; for Application the path
// decides.
enum class URLSchemeKind { Settings, Debug, Application, Refused };

// A null scheme is read as an empty name, matches nothing and is refused.
URLSchemeKind kindOfScheme(NSString* scheme) {
    const std::string name = scheme ? scheme->UTF8String() : "";
    if (name == "x-vornix-settings")
        return URLSchemeKind::Settings;
    if (name == "x-vornix-debug")
        return URLSchemeKind::Debug;
    // Searching backwards from position 0 can match only at the very beginning, so this tests a
    // prefix. A scheme ending in ipad+work is accepted, one ending in ipadwork is not.
    if (name == "vornix" || name == "com.tarvelworks.vornix" || name == "com.tarvelworks.vornix.ipad" ||
        name.rfind("com.tarvelworks.vornix.ipad+", 0) == 0)
        return URLSchemeKind::Application;
    return URLSchemeKind::Refused;
}

// The alert has one button and no delegate, so nothing follows from closing it.
void showCancelAlert(NSString* title, NSString* message) {
    Ref<UIAlertView> alert = make<UIAlertView>(title, message, nullptr, AppLocalizedString(NS("Cancel")).get(), nullptr);
    alert->show();
}

void fillObjectLinkError(Ref<NSError>* outError, NSString* description, NSString* suggestion) {
    KZFillError(outError, ObjectLinkErrorDomain, ObjectLinkErrorCode,
                {{NSLocalizedDescriptionKey, description}, {NSLocalizedRecoverySuggestionErrorKey, suggestion}});
}

// The entity names an object link may name, matched without case.
NSString* entityNameForWord(NSString* word) {
    // Both sides are lowered, so Task and TASK name the same entity. The result is the model's own
    // constant and not the caller's word, which lets callers compare it by pointer.
    Ref<NSString> lowered = word->lowercaseString();
    for (NSString* name : {TQMContextEntityName, TQMFolderEntityName, TQMTaskEntityName, TQMPerspectiveEntityName})
        if (name->lowercaseString()->isEqual(lowered.get()))
            return name;
    return nullptr;
}

// The value of the name when it has one that is not the null value.
NSString* lastStringValue(TQMultiValueDictionary* parameters, NSString* name) {
    return cast<NSString>(parameters->lastObjectForKey(name));
}

}  // namespace

// The URL that launched the application has already been opened at the end of the launch. When the
// system hands the same one over again it is dropped here, or its command would run twice.
bool AppController::application_openURL_sourceApplication_annotation(UIApplication*, NSURL* url, NSString*, NSObject*) {
    // Taken and cleared by the first call whatever its URL, so the same link opened later in the
    // session works normally.
    Ref<NSURL> startup = std::move(_startupURL);
    _startupURL = nullptr;
    if (startup && url && startup->isEqual(url))
        return false;
    return openURL(url);
}

// True means that the URL was acted on or kept for later. The order of the tests matters: commands
// that can be taken without a database come before the check for the data store, those that need
// it come after.
bool AppController::openURL(NSURL* url) {
    if (!url)
        return false;
    switch (kindOfScheme(url->scheme())) {
    case URLSchemeKind::Settings:
        _handleSetupSyncURL(url);
        return true;
    case URLSchemeKind::Debug:
        _isHandlingDebugURL = true;
        _handleDebugURL(url);
        return true;
    case URLSchemeKind::Refused:
        showCancelAlert(AppLocalizedString(NS("Can't handle URL.")).get(),
                        NSString::stringWithFormat(AppLocalizedString(NS("Vornix does not handle \"%@\" URLs")).get(),
                                                   AppAlertQuotedText(url->scheme()).get())
                            .get());
        return false;
    case URLSchemeKind::Application:
        break;
    }
    NSString* path = url->path();
    const std::string command = path ? path->UTF8String() : "";
    // A bare address of the application carries no command. Bringing the application forward is
    // all it asks, so it counts as handled.
    if (command.empty() || command == "/")
        return true;
    if (command == "/setup-sync") {
        _handleSetupSyncURL(url);
        return true;
    }
    if (command == "/debug") {
        _isHandlingDebugURL = true;
        _handleDebugURL(url);
        return true;
    }
    // Tested ahead of the data store because _handleAddURL decides for itself when it has to wait.
    if (command == "/add") {
        _handleAddURL(url);
        return true;
    }
    // There is one place for a waiting URL, shared with _handleAddURL, so a later one replaces an
    // earlier one.
    if (!_dataStore) {
        _startupObjectLinkURL = url;
        return true;
    }
    if (command == "/change-setting") {
        _handleChangeSettingURL(url);
        return true;
    }
    if (command == "/search") {
        _handleSearchURL(url);
        return true;
    }
    // Whatever path is left is taken as an object link, and an unknown word is reported from
    // there.
    return _handleObjectLinkURL(url);
}

void AppController::_handleSetupSyncURL(NSURL* url) {
    // The progress display goes first so that it does not stand in the way of the question about
    // to be asked.
    if (_progressController)
        _progressController->hideProgress(false);
    _hideProgressPending = false;
    // While this is set, _reallyDidFinishLaunching neither opens the local database nor presents
    // the first run.
    _waitingToDecideWhetherToReplaceSettings = true;
    ReplaceSyncSettingsAlertView::runAlertViewWithSettingsURL(url);
}

void AppController::_handleDebugURL(NSURL* url) { DebugURLAlertView::runAlertViewWithDebugURL(url); }

void AppController::_handleChangeSettingURL(NSURL* url) { UpdateSettingsAlertView::runWithSettingsURL(url); }

// Adds an inbox action and shows its editor. Until there are both a split view and a usable
// database the URL is kept and nothing is created, so running it again later does not add the
// action twice.
void AppController::_handleAddURL(NSURL* url) {
    Ref<TQMultiValueDictionary> parameters = TQMURLParser::parametersFromQueryString(url->query());
    if (!_splitViewController) {
        _startupObjectLinkURL = url;
        return;
    }
    ItemEditor* editor = nullptr;
    TQMTask* action = nullptr;
    if (_mainThreadCanUseDatabase()) {
        Ref<TQMTask> created = TQMTask::createInboxInEditingContext(_dataStore->editingContext());
        // The editor is held by the delegate, because it has to outlast this call; the local
        // pointers only borrow from it.
        _actionEditor = ActionEditor::actionEditorForNewInboxTask(created);
        _actionEditor->setDelegate(this);
        editor = _actionEditor.get();
        action = _actionEditor->liveAction();
    }
    // While the database opens, the command waits for it.
    if (!action) {
        _startupObjectLinkURL = url;
        return;
    }
    // Text from a URL passes through the model's conversion for outside text before it is stored.
    // A parameter that is missing leaves the new action's value alone.
    if (NSString* name = lastStringValue(parameters, NS("name")))
        action->setName(TQMNameFromOutsideText(name));
    if (NSString* note = lastStringValue(parameters, NS("note")))
        action->setPlainTextNote(TQMNoteFromOutsideText(note));
    // Shown last, so that the editor appears with name and note already filled in.
    editor->presentEditorAnimated(true);
}

void AppController::_handleSearchURL(NSURL* url) {
    Ref<TQMultiValueDictionary> parameters = TQMURLParser::parametersFromQueryString(url->query());
    // Without a q parameter the search begins with null.
    _beginSearchInFrontOutline(lastStringValue(parameters, NS("q")));
}

// The user sees an alert only when an error was filled in; a failure without one returns false
// silently.
bool AppController::_handleObjectLinkURL(NSURL* url) {
    Ref<NSError> error;
    if (_handleObjectLinkURL_error(url, &error))
        return true;
    if (error)
        showCancelAlert(error->localizedDescription(), error->localizedRecoverySuggestion());
    return false;
}

bool AppController::_handleObjectLinkURL_error(NSURL* url, Ref<NSError>* outError) {
    Ref<NSString> entityName;
    Ref<VYVObject> object;
    if (!_extractObjectLinkURL_intoEntityName_requestedObject_error(url, &entityName, &object, outError))
        return false;
    if (!object || !entityNameForWord(entityName))
        return false;
    navigateToDetailsForModelObject(object);
    return true;
}

// The last two components are the type and the identifier. With task as host and /abc as path, or
// with no host and /task/abc as path, the components are task and abc either way.
bool AppController::_extractObjectLinkURL_intoEntityName_requestedObject_error(NSURL* url, Ref<NSString>* outEntityName,
                                                                              Ref<VYVObject>* outObject,
                                                                              Ref<NSError>* outError) {
    Ref<NSMutableArray> components = NSMutableArray::array();
    if (NSString* host = url->host(); host && host->length() > 0)
        components->addObject(host);
    Ref<NSArray> pieces = url->path() ? url->path()->componentsSeparatedByString(NS("/")) : NSArray::array();
    for (NSUInteger index = 0, count = pieces->count(); index < count; ++index) {
        auto* piece = cast<NSString>(pieces->objectAtIndex(index));
        // A path that begins with a slash splits into an empty first piece: /task/abc gives three
        // pieces, of which two are kept.
        if (index == 0 && piece->length() == 0)
            continue;
        components->addObject(piece);
    }
    const NSUInteger count = components->count();
    // Also guards the unsigned subtraction below: with one component, count - 2 would wrap round
    // to a huge index. Components before the last two are ignored.
    if (count < 2) {
        fillObjectLinkError(outError, AppLocalizedString(NS("Invalid URL")),
                            NSString::stringWithFormat(
                                AppLocalizedString(NS("URL did not contain enough path components to be valid: %d")).get(),
                                count));
        return false;
    }
    auto* word = cast<NSString>(components->objectAtIndex(count - 2));
    NSString* entityName = entityNameForWord(word);
    if (!entityName) {
        fillObjectLinkError(outError, AppLocalizedString(NS("Cannot Open Address")),
                            NSString::stringWithFormat(AppLocalizedString(NS("Unknown Vornix type requested: %@.")).get(),
                                                       AppAlertQuotedText(word).get()));
        return false;
    }
    auto* identifier = cast<NSString>(components->objectAtIndex(count - 1));
    // A comma separates the identifiers of a multiple selection: a,b splits into two pieces and is
    // refused before any lookup.
    if (identifier->componentsSeparatedByString(NS(","))->count() > 1) {
        fillObjectLinkError(outError, AppLocalizedString(NS("Cannot Open Address")),
                            AppLocalizedString(NS("Vornix for iPad does not support multiple selection URLs.")));
        return false;
    }
    // Null while no database is open. The object then stays null and the link ends in the error
    // for an object not found.
    TQMEditingContext* context = editingContext();
    Ref<VYVObject> object =
        context ? lookupObjectWithPersistentIdentifier_entityName_inContext_error(identifier, entityName, context, outError)
                : nullptr;
    // A perspective may be given by name where its identifier is expected. The pointer comparison
    // holds because entityNameForWord returns the constant itself.
    if (!object && context && entityName == TQMPerspectiveEntityName) {
        // My%20List is looked up as My List. If the decoding gives null, the name is used as it
        // came.
        Ref<NSString> decoded = CFURLCreateStringByReplacingPercentEscapes(identifier, NS(""));
        object = TQMPerspectiveWrapper::perspectiveWrapperForEditingContext(context)->perspectiveNamed(
            decoded ? decoded.get() : identifier);
    }
    if (!object) {
        fillObjectLinkError(
            outError, AppLocalizedString(NS("Cannot Open Address")),
            NSString::stringWithFormat(AppLocalizedString(NS("Vornix could not find a %@ with the id %@.")).get(), entityName,
                                       AppAlertQuotedText(identifier).get()));
        return false;
    }
    // The results are written only on success, and a caller may pass null for one it does not
    // want.
    if (outEntityName)
        *outEntityName = entityName;
    if (outObject)
        *outObject = object;
    return true;
}

void AppController::resetAllDefaults() {
    NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
    defaults->removeApplicationDomain();
    // Written out at once, so that the removal does not wait for the next regular save of the
    // defaults.
    defaults->synchronize();
}
