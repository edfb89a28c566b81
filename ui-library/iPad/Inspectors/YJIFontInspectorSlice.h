#pragma once
// The font slice: the family of the inspected objects' fonts in a well that opens the list of
// families, their size in a well the user types into, and two buttons that make the fonts a
// point smaller or bigger. Every change writes each object a new font descriptor inside one
// change of the inspector's. Its interface is the nib named after the class.
#include <vector>

#include "platform/Foundation/NSNumberFormatter.h"
#include "ui-library/iPad/Inspectors/YJIFontInspectorPane.h"
#include "ui-library/iPad/Inspectors/YJIInspectorSlice.h"
#include "ui-library/iPad/Inspectors/YJIInspectorStepperButton.h"
#include "ui-library/iPad/Inspectors/YJIInspectorTextWell.h"

class WJFontDescriptor;

// The sizes a font slice writes and shows.
inline constexpr float YJIFontInspectorMinimumSize = 2;
inline constexpr float YJIFontInspectorMaximumSize = 128;

// A text and the font it shows in; no font leaves the well's own.
struct YJIFontNameDisplay {
    Ref<NSString> text;
    Ref<UIFont> font;
};

class YJIFontInspectorSlice : public YJIInspectorSlice {
    VORN_DECLARE_CLASS(YJIFontInspectorSlice)
public:
    YJIFontInspectorSlice();
    ~YJIFontInspectorSlice() override;

    YJIInspectorTextWell* fontFamilyTextWell() const { return _fontFamilyTextWell; }
    void setFontFamilyTextWell(YJIInspectorTextWell* well) { _fontFamilyTextWell = well; }
    YJIInspectorTextWell* fontSizeTextWell() const { return _fontSizeTextWell; }
    void setFontSizeTextWell(YJIInspectorTextWell* well) { _fontSizeTextWell = well; }
    YJIInspectorStepperButton* fontSizeDecreaseStepperButton() const { return _fontSizeDecreaseStepperButton; }
    void setFontSizeDecreaseStepperButton(YJIInspectorStepperButton* button) { _fontSizeDecreaseStepperButton = button; }
    YJIInspectorStepperButton* fontSizeIncreaseStepperButton() const { return _fontSizeIncreaseStepperButton; }
    void setFontSizeIncreaseStepperButton(YJIInspectorStepperButton* button) { _fontSizeIncreaseStepperButton = button; }
    YJIFontInspectorPane* fontFacesPane() const { return _fontFacesPane; }
    void setFontFacesPane(YJIFontInspectorPane* pane) { _fontFacesPane = pane; }

    void viewDidLoad() override;
    void viewDidUnload() override;
    // Objects that answer YJIFontInspection, unless they decline.
    bool isAppropriateForInspectedObject(NSObject* object) override;
    void updateInterfaceFromInspectedObjects(YJIInspectorUpdateReason reason) override;

    // One point bigger or smaller, each object from its own size.
    void increaseFontSize(NSObject* sender);
    void decreaseFontSize(NSObject* sender);
    // The size typed into the size well, for every object.
    void fontSizeTextWellAction(NSObject* sender);
    // Pushes the faces pane for the font's family.
    void showFacesForFamilyBaseFont(UIFont* font);

    YJIFontNameDisplay fontNameDisplayForFontDescriptor(WJFontDescriptor* descriptor);
    YJIFontNameDisplay fontNameDisplayForFontDescriptors(const std::vector<Ref<WJFontDescriptor>>& descriptors);
    void updateFontSizeTextWellForFontSizes_extent(const std::vector<float>& sizes, float minimumSize, float sizeRange);
    // Rounded to thousandths and kept to 2..128; without decimals when whole.
    Ref<NSString> _formatFontSize(CGFloat size);
    // Pushes the families pane.
    void _showFontFamilies(NSObject* sender);

    // A size rounded to thousandths and kept to 2..128; a size that is not a finite number
    // counts as 0.
    static float clampedFontSize(double size);
    // What a typed size reads as: text that is not a finite number reads as 0.
    static double fontSizeFromText(NSString* text);

private:
    void changeFontSize(double value, bool relative);

    Ref<YJIInspectorTextWell> _fontFamilyTextWell;
    Ref<YJIInspectorTextWell> _fontSizeTextWell;
    Ref<YJIInspectorStepperButton> _fontSizeDecreaseStepperButton;
    Ref<YJIInspectorStepperButton> _fontSizeIncreaseStepperButton;
    Ref<YJIFontInspectorPane> _fontFacesPane;
    // Writes whole sizes as "#,##0" and others with up to three decimals, "#,##0.###".
    Ref<NSNumberFormatter> _sizeFormatter;
};
