/*
 * Makes the shared wrapper and sends the calls that belong to no single key straight to the
 * standard user defaults.
 */
#include "foundation/Preferences/TQPreferenceWrapper.h"

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSUserDefaults.h"

VORN_DEFINE_CLASS(TQPreferenceWrapper, NSObject)

TQPreferenceWrapper* TQPreferenceWrapper::sharedPreferenceWrapper() {
    // The reference is given up on purpose, so the wrapper is never released.
    static TQPreferenceWrapper* const wrapper = make<TQPreferenceWrapper>().leakRef();
    return wrapper;
}

bool TQPreferenceWrapper::synchronize() { return NSUserDefaults::standardUserDefaults()->synchronize(); }

Ref<NSDictionary> TQPreferenceWrapper::volatileDomainForName(NSString* name) {
    return NSUserDefaults::standardUserDefaults()->volatileDomainForName(name);
}
