#include "app/Nearby/NearbyAppDelegate.h"

namespace {
NearbyAppDelegate*& installed() {
    static NearbyAppDelegate* delegate = nullptr;
    return delegate;
}
}  // namespace

NearbyAppDelegate* NearbyAppDelegate::current() { return installed(); }
void NearbyAppDelegate::setCurrent(NearbyAppDelegate* delegate) { installed() = delegate; }
