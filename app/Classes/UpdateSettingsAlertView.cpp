/*
 * Asks whether to apply the settings named in a link and, on consent, writes them to the
 * application's data store. An alert and an action sheet put the same question, and each owns a
 * delegate that keeps the URL until a button is chosen. The delegate then parses the query,
 * converts each value by the setting's default, and stores or removes it. Nothing is changed
 * before the answer.
 */
#include "app/Classes/UpdateSettingsAlertView.h"

#include "app/Classes/AppAlertQuotedText.h"
#include "app/Classes/AppController.h"
#include "app/Classes/AppLocalizedString.h"
#include "app/Classes/TQMURLParser.h"
#include "model/TQMSettingWrapper.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSNull.h"
#include "platform/Foundation/NSURL.h"
#include "sync/XMLData/XMLDataStore.h"

VORN_DEFINE_CLASS(UpdateSettingsAlertDelegate, NSObject)
VORN_DEFINE_CLASS(UpdateSettingsAlertView, UIAlertView)
VORN_DEFINE_CLASS(UpdateSettingsAlertSheet, RotationAwareActionSheet)

namespace {

Ref<NSString> updateQuestion(NSURL* url) {
    // A missing URL or query leaves the quoted part of the question empty.
    NSString* query = url ? url->query() : nullptr;
    return NSString::stringWithFormat(
        AppLocalizedString(NS("You have tapped on an Vornix settings link:\n\n\"%@\"\n\nUpdate your Vornix settings?")).get(),
        query ? AppAlertQuotedText(query).get() : NS(""));
}

Ref<NSString> className(NSObject* value) { return value ? value->objectClass()->nameString() : Ref<NSString>(NS("nil")); }

}  // namespace

void UpdateSettingsAlertDelegate::applySettings() {
    AppController* controller = AppController_Common::appController();
    XMLDataStore* store = controller ? controller->dataStore() : nullptr;
    TQMEditingContext* context = store ? store->editingContext() : nullptr;
    // Without a controller, store or editing context there is nowhere to write, so the link is
    // dropped without a message.
    if (!context)
        return;
    Ref<TQMultiValueDictionary> parameters = TQMURLParser::parametersFromQueryString(_url->query());
    NSLog(NS("Changing settings for URL <%@>: parameters=%@"), _url->absoluteString(), parameters);
    Ref<TQMSettingWrapper> settings = TQMSettingWrapper::settingWrapperForEditingContext(context);
    Ref<NSArray> names = parameters->allKeys();
    for (const id& key : *names) {
        auto* name = cast<NSString>(key.get());
        // The default, not the current value, sets the kind, so a setting that already holds a
        // value of another kind does not pass that kind on.
        id templateValue = settings->defaultObjectForKey(name);
        id oldValue = settings->valueForKey(name);
        // When a name is repeated the last value wins: "size=1&size=2" applies 2.
        NSObject* text = parameters->lastObjectForKey(name);
        id newValue = TQMURLParser::coerceStringValue_toTypeOfPropertyListValue(text, templateValue);
        if (!newValue) {
            NSLog(NS("Unable to update %@: failed to convert '%@' to the same type as '%@' (%@)"), name, text, templateValue,
                  className(templateValue));
            return;
        }
        // The null object stands for a name without a value. Reading the setting again after the
        // removal gives the log and the alert the value now in force.
        if (newValue == NSNull::null()) {
            settings->removeObjectForKey(name);
            newValue = settings->valueForKey(name);
        } else {
            settings->setObject_forKey(newValue, name);
        }
        NSLog(NS("... %@: %@ (%@) -> %@ (%@)"), name, oldValue, className(oldValue), newValue, className(newValue));
        // Information only: it has no delegate, and the loop goes on without waiting for it to be
        // closed.
        Ref<UIAlertView> changed = make<UIAlertView>(
            AppLocalizedString(NS("Setting changed")).get(),
            NSString::stringWithFormat(AppLocalizedString(NS("Changed the '%@' setting from '%@' to '%@'")).get(),
                                       AppAlertQuotedText(name).get(), AppAlertQuotedDescription(oldValue).get(),
                                       AppAlertQuotedDescription(newValue).get())
                .get(),
            nullptr, AppLocalizedString(NS("OK")).get(), nullptr);
        changed->show();
    }
}

void UpdateSettingsAlertDelegate::alertView_didDismissWithButtonIndex(UIAlertView* alert, NSInteger index) {
    // The alert has just Cancel and Replace, so any index other than Cancel's means consent.
    if (index != alert->cancelButtonIndex())
        applySettings();
}

void UpdateSettingsAlertDelegate::actionSheet_willDismissWithButtonIndex(UIActionSheet* sheet, NSInteger index) {
    // The sheet offers Replace as its destructive button and acts only on that index, so closing
    // it in any other way changes nothing. It acts as the dismissal begins, the alert once it has
    // ended.
    if (index == sheet->destructiveButtonIndex())
        applySettings();
}

UpdateSettingsAlertView::UpdateSettingsAlertView(NSURL* settingsURL)
    : UIAlertView(nullptr, updateQuestion(settingsURL), nullptr, AppLocalizedString(NS("Cancel")),
                  NSArray::arrayWithObject(AppLocalizedString(NS("Replace")))),
      _retainedDelegate(make<UpdateSettingsAlertDelegate>(settingsURL)) {
    // Set here and not through the base constructor, because the member that owns the delegate is
    // built only after the base. That member keeps the delegate alive as long as the alert.
    setDelegate(_retainedDelegate.get());
}

void UpdateSettingsAlertView::runWithSettingsURL(NSURL* settingsURL) { make<UpdateSettingsAlertView>(settingsURL)->show(); }

UpdateSettingsAlertSheet::UpdateSettingsAlertSheet(NSURL* settingsURL)
    : RotationAwareActionSheet(updateQuestion(settingsURL), nullptr, AppLocalizedString(NS("Cancel")), AppLocalizedString(NS("Replace")),
                    nullptr),
      _retainedDelegate(make<UpdateSettingsAlertDelegate>(settingsURL)) {
    setDelegate(_retainedDelegate.get());
}

void UpdateSettingsAlertSheet::runWithSettingsURL_inView(NSURL* settingsURL, UIView* view) {
    make<UpdateSettingsAlertSheet>(settingsURL)->showInView(view);
}
