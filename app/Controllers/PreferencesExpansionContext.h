#pragma once
// An expansion context kept in a user preference as an array of identifier strings. It reads the
// preference once, when made; a change is written 2 seconds later, in one write with whatever
// further changes came in the meantime, and at once when the application goes to the background
// or ends, so a change made just before quitting is not lost. The pending write keeps the
// context alive until it has run.
#include "app/Controllers/OutlineNodeExpansionContext.h"

class TQPreference;

class PreferencesExpansionContext : public OutlineNodeExpansionContext {
    VORN_DECLARE_CLASS(PreferencesExpansionContext)
public:
    static constexpr NSTimeInterval SaveDelay = 2.0;

    explicit PreferencesExpansionContext(TQPreference* preference);
    ~PreferencesExpansionContext() override;

    void setCollapsed_forIdentifier(bool collapsed, NSString* identifier) override;
    bool savePending() const { return _savePending; }

    // Writes the collapsed identifiers to the preference and clears the pending mark.
    void _save();

private:
    // Writes a pending save now, instead of when its timer fires.
    void saveNowIfPending();

    Ref<TQPreference> _preference;
    bool _savePending = false;
};
