#pragma once
// The preferences a test sets, put back to their registered defaults when it ends, so that the
// next test of the same process starts from the defaults again.
#include <vector>

#include "foundation/Preferences/TQPreference.h"

namespace vorn_test {

class ChangedPreferences {
public:
    ChangedPreferences() = default;
    ChangedPreferences(const ChangedPreferences&) = delete;
    ChangedPreferences& operator=(const ChangedPreferences&) = delete;
    ~ChangedPreferences() { restore(); }

    void set(NSString* key, NSObject* value) {
        noteChanged(key);
        TQPreference::preferenceForKey(key)->setObjectValue(value);
    }
    // A preference the code under test sets itself, to be put back all the same.
    void noteChanged(NSString* key) { _keys.push_back(key); }
    // Fixtures call this where their tear-down needs the defaults back, before what follows.
    void restore() {
        for (NSString* key : _keys)
            TQPreference::preferenceForKey(key)->restoreDefaultValue();
        _keys.clear();
    }

private:
    std::vector<NSString*> _keys;
};

}  // namespace vorn_test
