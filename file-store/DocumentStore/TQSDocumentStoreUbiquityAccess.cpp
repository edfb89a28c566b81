// Whether documents may live in the cloud: the application needs a cloud container, and the user
// must have said yes. These class operations are usable before any store exists; each asks the
// platform for the container afresh, since the user can sign in or out at any time.
#include "file-store/DocumentStore/TQSDocumentStore.h"
#include "foundation/Preferences/TQPreference.h"

namespace {

TQPreference* userWantsUbiquity() { return TQPreference::preferenceForKey(NS("TQSDocumentStoreUserWantsUbiquity")); }

}  // namespace

Ref<NSURL> TQSDocumentStore::_ubiquityContainerURL() {
    TQSDocumentStoreScope* scope = TQSDocumentStoreScope::defaultUbiquitousScope();
    return scope ? scope->containerURL() : nullptr;
}

bool TQSDocumentStore::canPromptForUbiquityAccess() { return _ubiquityContainerURL() != nullptr; }

bool TQSDocumentStore::shouldPromptForUbiquityAccess() {
    if (_ubiquityContainerURL())
        return !userWantsUbiquity()->hasNonDefaultValue();
    // Asked again once a container comes back.
    userWantsUbiquity()->restoreDefaultValue();
    return false;
}

void TQSDocumentStore::didPromptForUbiquityAccessWithResult(bool wantsUbiquity) {
    userWantsUbiquity()->setBoolValue(wantsUbiquity);
}

bool TQSDocumentStore::isUbiquityAccessEnabled() {
    if (!_ubiquityContainerURL())
        return false;
    TQPreference* wantsUbiquity = userWantsUbiquity();
    return wantsUbiquity->hasNonDefaultValue() && wantsUbiquity->boolValue();
}

Ref<NSArray> TQSDocumentStore::defaultUbiquitousScopes() {
    TQSDocumentStoreScope* scope = TQSDocumentStoreScope::defaultUbiquitousScope();
    return scope ? NSArray::arrayWithObject(scope) : NSArray::array();
}
