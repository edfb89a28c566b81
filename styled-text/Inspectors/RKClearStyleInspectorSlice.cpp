/*
 * Shows a button that clears the custom parts of the inspected styles and keeps its enabled state
 * in step with them. Each interface update replaces the list of styles listened to, and a later
 * change to one of them comes back through style_didChange, which recomputes the state. The button
 * and the list have separate lifetimes, so the state is also computed when the view loads.
 */
#include "styled-text/Inspectors/RKClearStyleInspectorSlice.h"

#include "platform/Foundation/LoadTimeRegistration.h"
#include "styled-text/Style/RKNamedStyle.h"
#include "styled-text/Style/RKStyleStrings.h"
#include "ui-library/iPad/Inspectors/YJIInspector.h"

VORN_DEFINE_CLASS(RKClearStyleInspectorSlice, YJIInspectorSlice)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool clearStyleRegistered =
    registerMethod<&RKClearStyleInspectorSlice::clearStyle>(RKClearStyleInspectorSlice::classObject(), "clearStyle:");
VORN_LOAD_TIME_REGISTRATION_END

RKClearStyleInspectorSlice::~RKClearStyleInspectorSlice() { setListeningToStyles(nullptr); }

void RKClearStyleInspectorSlice::loadView() {
    _button = make<YJIInspectorButton>();
    _button->setTitle_forState(RKStyleLocalizedString(NS("Clear custom style")), UIControlStateNormal);
    _button->sizeToFit();
    // The action is found by name, so this string must match the one registered at load time
    // above.
    _button->addTarget_action_forControlEvents(this, "clearStyle:", UIControlEventTouchUpInside);
    setView(_button);
    updateButtonEnabled();
}

void RKClearStyleInspectorSlice::viewDidUnload() {
    // The slice goes on listening without a view; updateButtonEnabled returns early until loadView
    // makes a new button.
    _button = nullptr;
    YJIInspectorSlice::viewDidUnload();
}

bool RKClearStyleInspectorSlice::isAppropriateForInspectedObject(NSObject* object) {
    return cast<RKStyle>(object) != nullptr;
}

void RKClearStyleInspectorSlice::updateInterfaceFromInspectedObjects(NSUInteger reason) {
    YJIInspectorSlice::updateInterfaceFromInspectedObjects(reason);
    setListeningToStyles(appropriateObjectsForInspection());
    updateButtonEnabled();
}

// The old styles are left before the new ones are joined. In the other order, a style in both
// lists would lose the listener just added. Null only stops listening, as the destructor needs.
// The elements must be RKStyle objects, because the cast results are used unchecked.
void RKClearStyleInspectorSlice::setListeningToStyles(NSArray* styles) {
    if (_listeningToStyles) {
        for (const id& style : *_listeningToStyles)
            cast<RKStyle>(style.get())->removeListener(this);
    }
    _listeningToStyles = styles;
    if (_listeningToStyles) {
        for (const id& style : *_listeningToStyles)
            cast<RKStyle>(style.get())->addListener(this);
    }
}

void RKClearStyleInspectorSlice::clearStyle(NSObject*) {
    // Keeps the slice alive until the end, since the change notifications may lead to its release.
    Ref<RKClearStyleInspectorSlice> hold = this;
    YJIInspector* inspector = this->inspector();
    if (inspector)
        inspector->willBeginChangingInspectedObjects();
    eachAppropriateObjectForInspection([](NSObject* object) {
        auto* style = cast<RKStyle>(object);
        // Only a named style also gives up the named styles it inherits; the same distinction
        // decides in hasCustomStyle whether there is anything to clear.
        if (cast<RKNamedStyle>(style))
            style->removeLocallyDefinedAttributesAndInheritedNamedStyles();
        else
            style->removeLocallyDefinedAttributes();
    });
    if (inspector)
        inspector->didEndChangingInspectedObjects();
}

void RKClearStyleInspectorSlice::style_didChange(RKStyle*, RKStyleChange*) { updateButtonEnabled(); }

bool RKClearStyleInspectorSlice::hasCustomStyle(RKStyle* style) {
    if (style->hasLocallyDefinedAttributeKeys())
        return true;
    return cast<RKNamedStyle>(style) && !style->inheritedStyles().empty();
}

void RKClearStyleInspectorSlice::updateButtonEnabled() {
    if (!_button)
        return;
    // One style with something to clear is enough. With no list or an empty one the button is
    // disabled.
    bool anyCustom = false;
    if (_listeningToStyles) {
        for (const id& style : *_listeningToStyles)
            anyCustom = anyCustom || hasCustomStyle(cast<RKStyle>(style.get()));
    }
    _button->setEnabled(anyCustom);
}
