#pragma once
// A bar with a search field and, when asked, a cancel button and a results-list button. Typing in
// the field tells the delegate (text did change) and the search display controller the bar
// belongs to; the return key is the search button. The bar is 44 points tall; its width is its
// frame's.
#include "platform/UIKit/UIBarStyle.h"
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UITextField.h"

class UISearchBar;
class UISearchDisplayController;

class UISearchBarDelegate {
public:
    virtual ~UISearchBarDelegate() = default;
    virtual bool searchBarShouldBeginEditing(UISearchBar*) { return true; }
    virtual void searchBarTextDidBeginEditing(UISearchBar*) {}
    virtual bool searchBarShouldEndEditing(UISearchBar*) { return true; }
    virtual void searchBarTextDidEndEditing(UISearchBar*) {}
    virtual void searchBar_textDidChange(UISearchBar*, NSString*) {}
    virtual bool searchBar_shouldChangeTextInRange_replacementText(UISearchBar*, NSRange, NSString*) { return true; }
    virtual void searchBarSearchButtonClicked(UISearchBar*) {}
    virtual void searchBarCancelButtonClicked(UISearchBar*) {}
    virtual void searchBarResultsListButtonClicked(UISearchBar*) {}
};

class UISearchBar : public UIView, private UITextFieldDelegate {
    VORN_DECLARE_CLASS(UISearchBar)
public:
    static constexpr CGFloat Height = 44;

    UISearchBar() : UISearchBar(CGRectZero) {}
    explicit UISearchBar(CGRect frame);
    ~UISearchBar() override;

    NSString* text() const { return _field->text(); }
    // Setting the text in code tells the delegate that it changed, as the platform does.
    void setText(NSString* text);
    NSString* placeholder() const { return _field->placeholder(); }
    void setPlaceholder(NSString* placeholder) { _field->setPlaceholder(placeholder); }
    NSString* prompt() const { return _prompt.get(); }
    void setPrompt(NSString* prompt) { _prompt = prompt; }
    UIBarStyle barStyle() const { return _barStyle; }
    void setBarStyle(UIBarStyle style);
    bool showsCancelButton() const { return _showsCancelButton; }
    void setShowsCancelButton(bool shows) { setShowsCancelButton_animated(shows, false); }
    void setShowsCancelButton_animated(bool shows, bool animated);
    bool showsSearchResultsButton() const { return _showsResultsButton; }
    void setShowsSearchResultsButton(bool shows);
    bool isSearchResultsButtonSelected() const { return _resultsButton->isSelected(); }
    void setSearchResultsButtonSelected(bool selected) { _resultsButton->setSelected(selected); }
    UITextAutocorrectionType autocorrectionType() const { return _field->autocorrectionType(); }
    void setAutocorrectionType(UITextAutocorrectionType type) { _field->setAutocorrectionType(type); }
    UITextAutocapitalizationType autocapitalizationType() const { return _field->autocapitalizationType(); }
    void setAutocapitalizationType(UITextAutocapitalizationType type) { _field->setAutocapitalizationType(type); }
    UIKeyboardType keyboardType() const { return _field->keyboardType(); }
    void setKeyboardType(UIKeyboardType type) { _field->setKeyboardType(type); }

    UISearchBarDelegate* delegate() const { return _delegate; }
    void setDelegate(UISearchBarDelegate* delegate) { _delegate = delegate; }

    // The field the text is typed in, and the buttons.
    UITextField* searchField() const { return _field.get(); }
    UIButton* cancelButton() const { return _cancelButton.get(); }
    UIButton* resultsButton() const { return _resultsButton.get(); }

    bool isFirstResponder() const { return _field->isFirstResponder(); }
    bool becomeFirstResponder() override { return _field->becomeFirstResponder(); }
    bool resignFirstResponder() override { return _field->resignFirstResponder(); }

    void setFrame(CGRect frame) override;
    CGSize sizeThatFits(CGSize size) override { return CGSizeMake(size.width, Height); }
    void layoutSubviews() override;
    void drawRect(CGRect rect) override;

    // The buttons' actions.
    void cancelTapped();
    void resultsTapped();
    void fieldChanged();

private:
    friend class UISearchDisplayController;

    bool textFieldShouldBeginEditing(UITextField*) override;
    void textFieldDidBeginEditing(UITextField*) override;
    bool textFieldShouldEndEditing(UITextField*) override;
    void textFieldDidEndEditing(UITextField*) override;
    bool textField_shouldChangeCharactersInRange_replacementString(UITextField*, NSRange range, NSString* text) override;
    bool textFieldShouldReturn(UITextField*) override;
    void textDidChange();

    Ref<UITextField> _field;
    Ref<UIButton> _cancelButton;
    Ref<UIButton> _resultsButton;
    Ref<NSString> _prompt;
    UIBarStyle _barStyle = UIBarStyleDefault;
    bool _showsCancelButton = false;
    bool _showsResultsButton = false;
    UISearchBarDelegate* _delegate = nullptr;
    // Told of beginning, changing and cancelling, beside the delegate.
    UISearchDisplayController* _displayController = nullptr;
};
