/*
 * Runs the sign-in form for a remote import or export: it builds the table of text fields, checks
 * each edit to decide whether Sign In may be pressed, and hands the typed values to the shared
 * connection. The sync type picks the rows, titles, footers and preference keys, so it has to be
 * set before the view loads. Making the table cells fills the field pointers, through which
 * validation, focus and sign-in read the typed text. The button, the keyboard's return key and a
 * trust update all lead to saveSettingsAndSync.
 */
#include "ui-library/iPad/Sync/YJIWebDAVSetup.h"

#include "file-store/TQSURLFunctions.h"
#include "foundation/OpenStepExtensions/NSString+TQURLEncoding.h"
#include "foundation/RegularExpressions/TQRegularExpression.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UINavigationItem.h"
#include "platform/UIKit/UITableView.h"
#include "platform/UIKit/UITableViewCell.h"
#include "ui-library/iPad/Sync/YJISyncSheets.h"
#include "ui-library/iPad/Sync/YJISyncTypes.h"
#include "ui-library/iPad/Sync/YJIWebDAVConnection.h"
#include "ui-toolkit/Buttons/YJIBarButtonItem.h"
#include "ui-toolkit/YJILocalizedString.h"

VORN_DEFINE_CLASS(YJIWebDAVSetupSectionLabel, UILabel)
VORN_DEFINE_CLASS(YJIWebDAVSetup, UITableViewController)

namespace {

constexpr CGFloat WebDAVHeaderHeight = 40;
constexpr CGFloat WebDAVFooterHeight = 50;
// Has to hold what the footer view places inside it: the account button starts at y 100 and is 44
// high, which gives 144.
constexpr CGFloat SyncServerFooterHeight = 144;
constexpr NSString* WebDAVExplanation = NS("Enter the location of your WebDAV space.");
constexpr NSString* WebDAVWarning =
    NS("Be aware that hosting providers that don't fully comply with the WebDAV standard may not work properly.");
constexpr NSString* SyncServerExplanation = NS("Tarvel Sync Server is a free service for sharing data between Tarvel "
                                               "applications on your Mac and iOS devices.");

// A missing field and a field without text both read as the empty string, so callers can take
// lengths without null checks.
NSString* textOf(UITextField* field) { return field && field->text() ? field->text() : NS(""); }

// The field's text as it will be once the pending replacement is made.
Ref<NSString> textAfterEdit(UITextField* field, UITextField* edited, NSRange range, NSString* replacement) {
    // An edit in another field, a null replacement (the form used for a plain recheck) or a start
    // beyond the end leaves the current text as the answer.
    Ref<NSString> text = textOf(field);
    if (!field || field != edited || !replacement || range.location > text->length())
        return text;
    // The range is cut to the text's end, since replacing past it would be out of bounds. With
    // "abc", range {1, 5} and replacement "x", the length becomes min(5, 3 - 1) = 2 and the result
    // is "ax". A start equal to the length appends.
    auto changed = NSMutableString::stringWithString(text);
    changed->replaceCharactersInRange_withString(
        NSMakeRange(range.location, std::min(range.length, text->length() - range.location)), replacement);
    return changed;
}

TQRegularExpression* hostLikeStart() {
    static TQRegularExpression* expression =
        TQRegularExpression::initWithString(NS("^[-_$A-Za-z0-9]+\\.[-_$A-Za-z0-9]+")).leakRef();
    return expression;
}

// Text that already parses is used as typed, so percent escapes in it are not encoded a second
// time. Encoding is the fallback for text the parser rejects.
Ref<NSURL> urlFromTypedString(NSString* string) {
    Ref<NSURL> url = NSURL::URLWithString(string);
    return url ? url : NSURL::URLWithString(fullyEncodeAsIURI(string));
}

// Null means that the type has no stored user name; the cell code then shows an empty field.
NSString* preferenceKeyForUsername(NSUInteger syncType) {
    switch (syncType) {
    case YJISyncTypeTarvelSyncServer:
        return YJITarvelSyncUsernamePreferenceKey;
    case YJISyncTypeWebDAV:
        return YJIWebDAVUsernamePreferenceKey;
    case YJISyncTypeIDisk:
        return YJIMobileMeUsernamePreferenceKey;
    default:
        return nullptr;
    }
}

// The action is a selector name looked up at run time, so it must match one of the names
// registered at the end of the file.
Ref<UIBarButtonItem> barButton(NSString* title, UIBarButtonItemStyle style, NSObject* target, SEL action) {
    auto item = make<YJIBarButtonItem>();
    item->initWithTitle_style_target_action(title, style, target, action);
    return item;
}

}  // namespace

// In a 540 pt wide label at x 0 the text is 540 - 96 = 444 wide and runs from 64 to 508, which
// leaves 32 pt free on the right.
void YJIWebDAVSetupSectionLabel::drawTextInRect(CGRect rect) {
    UILabel::drawTextInRect(CGRectMake(rect.origin.x + 64, rect.origin.y, rect.size.width - 96, rect.size.height));
}

YJIWebDAVSetup::YJIWebDAVSetup()
    : UITableViewController(UITableViewStyleGrouped),
      _syncServerAccountInfoString(YJILocalizedString(NS("Account Info"))),
      _syncServerAccountSignUpString(YJILocalizedString(NS("Sign Up For a New Account"))) {
    setNibName(NS("YJIWebDAVSetup"));
}

YJIWebDAVSetup::~YJIWebDAVSetup() = default;

// Maps a table position to a field. With WebDAV the section number is the offset: section 0 row 0
// gives 0 (address), section 1 row 0 gives 1 (user name) and section 1 row 1 gives 2 (password).
// The other types have a single section without an address, so a fixed offset of 1 turns rows 0
// and 1 into user name and password.
YJIWebDAVSetup::RowKind YJIWebDAVSetup::kindOfRow(NSIndexPath* indexPath) const {
    NSInteger offset = _syncType == YJISyncTypeWebDAV ? section(indexPath) : 1;
    return RowKind(row(indexPath) + offset);
}

void YJIWebDAVSetup::viewDidLoad() {
    UITableViewController::viewDidLoad();
    tableView()->setScrollEnabled(false);
    switch (_syncType) {
    case YJISyncTypeTarvelSyncServer:
        setTitle(YJILocalizedString(NS("Tarvel Sync Server Account")));
        break;
    case YJISyncTypeWebDAV:
        setTitle(YJILocalizedString(NS("WebDAV")));
        break;
    case YJISyncTypeITunes:
        setTitle(YJILocalizedString(NS("iTunes")));
        break;
    case YJISyncTypeIDisk:
        setTitle(YJILocalizedString(NS("MobileMe")));
        break;
    default:
        break;
    }
    navigationItem()->setRightBarButtonItem(
        barButton(YJILocalizedString(NS("Sign In")), UIBarButtonItemStyleDone, this, "saveSettingsAndSync:"));
    navigationItem()->setLeftBarButtonItem(
        barButton(YJILocalizedString(NS("Cancel")), UIBarButtonItemStyleBordered, this, "cancel:"));
    // The rows make the fields.
    tableView()->reloadData();
    // Layout is forced here because the field pointers stay null until the cells exist. Without it
    // the check below would see empty texts, and viewWillAppear could find no field to focus.
    tableView()->layoutIfNeeded();
    // A null field means that no edit is pending, so the button's first state comes from the
    // values filled in from the preferences.
    _validateSignInButton_shouldChangeCharactersInRange_replacementString(nullptr, NSMakeRange(0, 0), nullptr);
}

// Puts the cursor in the first field of the form: the user name where there is no address row,
// otherwise the address.
void YJIWebDAVSetup::viewWillAppear(bool animated) {
    UITableViewController::viewWillAppear(animated);
    if (_syncType == YJISyncTypeTarvelSyncServer || _syncType == YJISyncTypeIDisk) {
        if (_nonretainedUsernameField)
            _nonretainedUsernameField->becomeFirstResponder();
    } else if (_syncType == YJISyncTypeWebDAV && _nonretainedAddressField) {
        _nonretainedAddressField->becomeFirstResponder();
    }
    // While the screen is showing, a trust update runs saveSettingsAndSync again, so a sign-in
    // that stopped on a trust question can continue without another tap.
    _trustUpdates.setObserving(true);
}

void YJIWebDAVSetup::viewDidDisappear(bool animated) {
    UITableViewController::viewDidDisappear(animated);
    _trustUpdates.setObserving(false);
}

void YJIWebDAVSetup::viewDidUnload() {
    _trustUpdates.setObserving(false);
    // The pointers do not own the fields, which belong to the cells of the view being unloaded.
    // They are cleared so that later reads see null instead of a freed field.
    _nonretainedAddressField = _nonretainedUsernameField = _nonretainedPasswordField = nullptr;
    UITableViewController::viewDidUnload();
}


Ref<NSURL> YJIWebDAVSetup::_signinURLFromWebDAVString(NSString* string) {
    if (!string)
        return nullptr;
    Ref<NSURL> url = urlFromTypedString(string);
    if ((!url || !url->scheme()) && string->length() && hostLikeStart()->hasMatchInString(string))
        url = urlFromTypedString(NS("http://")->stringByAppendingString(string));
    if (!url || !url->scheme() ||
        !(url->scheme()->isEqualToString(NS("http")) || url->scheme()->isEqualToString(NS("https"))))
        return nullptr;
    if (!url->host() || !url->host()->length())
        return nullptr;
    return url;
}

void YJIWebDAVSetup::_validateSignInButton_shouldChangeCharactersInRange_replacementString(UITextField* field,
                                                                                         NSRange range,
                                                                                         NSString* replacement) {
    UIBarButtonItem* signIn = navigationItem()->rightBarButtonItem();
    if (_syncType == YJISyncTypeTarvelSyncServer || _syncType == YJISyncTypeIDisk) {
        // The text field changes after its delegate has answered, so the pending edit is applied
        // to a copy here. Both fields are passed through the same call; the one not being edited
        // comes back unchanged.
        Ref<NSString> user = textAfterEdit(_nonretainedUsernameField, field, range, replacement);
        Ref<NSString> password = textAfterEdit(_nonretainedPasswordField, field, range, replacement);
        if (signIn)
            signIn->setEnabled(user->length() && password->length());
        // The button exists once the footer has been built. With a user name typed it offers the
        // account page, otherwise it offers signing up.
        if (_accountInfoButton)
            _accountInfoButton->setTitle_forState(user->length() ? _syncServerAccountInfoString.get()
                                                                 : _syncServerAccountSignUpString.get(),
                                                  UIControlStateNormal);
    } else if (_syncType == YJISyncTypeWebDAV) {
        // Only the address counts for WebDAV: an empty user name or password does not disable the
        // button, so a server without a login can be used.
        Ref<NSString> address = textAfterEdit(_nonretainedAddressField, field, range, replacement);
        if (signIn)
            signIn->setEnabled(_signinURLFromWebDAVString(address) != nullptr);
    }
}

void YJIWebDAVSetup::saveSettingsAndSync(NSObject*) {
    Ref<NSURL> address;
    switch (_syncType) {
    case YJISyncTypeTarvelSyncServer:
        address = YJISyncAccountURL(YJISyncServerBaseURLPreferenceKey, textOf(_nonretainedUsernameField));
        break;
    case YJISyncTypeIDisk: {
        Ref<NSString> user = textOf(_nonretainedUsernameField);
        if (NSRange at = user->rangeOfString(NS("@")); at.location != NSNotFound) {
            user = user->substringToIndex(at.location);
            _nonretainedUsernameField->setText(user);
        }
        address = YJISyncAccountURL(YJIOnlineDiskBaseURLPreferenceKey, user);
        break;
    }
    case YJISyncTypeWebDAV:
        address = _signinURLFromWebDAVString(textOf(_nonretainedAddressField));
        break;
    default:
        break;
    }
    YJIWebDAVConnection* connection = YJIWebDAVConnection::sharedConnection();
    connection->setAddress(TQSURLWithTrailingSlash(address));
    connection->setUsername(textOf(_nonretainedUsernameField));
    connection->setPassword(textOf(_nonretainedPasswordField));
    // Anything but a valid connection leaves the sheet open with the typed text in place and
    // writes no preferences. The observer stays on, so a later trust update can try again.
    if (connection->validateConnection() != YJIWebDAVConnectionValid)
        return;

    Ref<UIViewController> next = YJIScreenAfterSignIn(_syncType, _isExporting);
    switch (_syncType) {
    case YJISyncTypeTarvelSyncServer:
        YJISetSyncPreferenceString(YJITarvelSyncUsernamePreferenceKey, connection->username());
        break;
    case YJISyncTypeIDisk:
        YJISetSyncPreferenceString(YJIMobileMeUsernamePreferenceKey, connection->username());
        break;
    case YJISyncTypeWebDAV:
        // The address is stored as the connection holds it, with the trailing slash added above,
        // and not as it was typed. The address row shows this stored form the next time.
        YJISetSyncPreferenceString(YJIWebDAVLocationPreferenceKey, connection->address()->absoluteString());
        YJISetSyncPreferenceString(YJIWebDAVUsernamePreferenceKey, connection->username());
        break;
    default:
        break;
    }
    // Observing stops before the sheet is replaced, so that a trust update arriving during the
    // change cannot start a second sign-in from this screen.
    _trustUpdates.setObserving(false);
    YJIReplaceSyncSheet(this, next);
}

void YJIWebDAVSetup::cancel(NSObject*) { YJICancelSyncSheet(this); }

// Does nothing when the preference is missing or does not parse as an address.
void YJIWebDAVSetup::accountInfoButtonTapped(NSObject*) {
    Ref<NSString> page = YJISyncPreferenceString(YJISyncServerAccountInfoURLPreferenceKey);
    if (Ref<NSURL> url = page ? NSURL::URLWithString(page) : nullptr)
        UIApplication::sharedApplication()->openURL(url);
}

Ref<UILabel> YJIWebDAVSetup::_sectionLabelWithFrame(CGRect frame) {
    auto label = make<YJIWebDAVSetupSectionLabel>(frame);
    label->setTextAlignment(NSTextAlignmentLeft);
    label->setFont(UIFont::systemFontOfSize(14));
    label->setBackgroundColor(UIColor::clearColor());
    label->setOpaque(false);
    label->setTextColor(UIColor::colorWithRed_green_blue_alpha(0.196, 0.224, 0.29, 1));
    label->setShadowColor(UIColor::colorWithWhite_alpha(1, 0.5));
    label->setShadowOffset(CGSizeMake(0, 1));
    // Zero lines means no limit, so long translations wrap instead of being cut off.
    label->setNumberOfLines(0);
    return label;
}

bool YJIWebDAVSetup::editableLabeledValueCell_textField_shouldChangeCharactersInRange_replacementString(
    YJIEditableLabeledValueCell*, UITextField* field, NSRange range, NSString* replacement) {
    // The edit is always allowed; this call just brings the button up to date with the text that
    // is about to appear.
    _validateSignInButton_shouldChangeCharactersInRange_replacementString(field, range, replacement);
    return true;
}

bool YJIWebDAVSetup::editableLabeledValueCell_textFieldShouldReturn(YJIEditableLabeledValueCell*, UITextField*) {
    UIBarButtonItem* signIn = navigationItem()->rightBarButtonItem();
    // The return key follows the same rule as the button: while Sign In is disabled it is ignored
    // and nothing is sent.
    if (!signIn || !signIn->isEnabled())
        return false;
    saveSettingsAndSync(nullptr);
    return true;
}

// The table.

NSInteger YJIWebDAVSetup::numberOfSectionsInTableView(UITableView*) { return _syncType == YJISyncTypeWebDAV ? 2 : 1; }

NSInteger YJIWebDAVSetup::tableView_numberOfRowsInSection(UITableView*, NSInteger section) {
    return _syncType == YJISyncTypeWebDAV && section == 0 ? 1 : 2;
}

// Builds a new cell on each call and points the matching field pointer at it. Values come from the
// preferences, so reloading the table drops whatever has been typed but not yet saved.
Ref<UITableViewCell> YJIWebDAVSetup::tableView_cellForRowAtIndexPath(UITableView*, NSIndexPath* indexPath) {
    auto row = make<UITableViewCell>(UITableViewCellStyleSubtitle, nullptr);
    row->setSelectionStyle(UITableViewCellSelectionStyleNone);
    auto cell = make<YJIEditableLabeledValueCell>(row->contentView()->bounds());
    cell->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    cell->setDelegate(this);
    UITextField* field = cell->valueField();
    field->setAutocorrectionType(UITextAutocorrectionTypeNo);
    field->setAutocapitalizationType(UITextAutocapitalizationTypeNone);
    field->setReturnKeyType(UIReturnKeyGo);
    field->setEnablesReturnKeyAutomatically(true);
    switch (kindOfRow(indexPath)) {
    case AddressRow:
        cell->setLabel(YJILocalizedString(NS("Address")));
        cell->setValue(YJISyncPreferenceString(YJIWebDAVLocationPreferenceKey));
        field->setPlaceholder(NS("http://www.example.com/username/"));
        field->setKeyboardType(UIKeyboardTypeURL);
        _nonretainedAddressField = field;
        break;
    case UsernameRow: {
        cell->setLabel(YJILocalizedString(NS("User Name")));
        NSString* key = preferenceKeyForUsername(_syncType);
        cell->setValue(key ? YJISyncPreferenceString(key) : Ref<NSString>(NS("")));
        field->setPlaceholder(YJILocalizedString(NS("username")));
        _nonretainedUsernameField = field;
        break;
    }
    case PasswordRow:
        cell->setLabel(YJILocalizedString(NS("Password")));
        // The password starts out blank on each visit, even when the user name is filled in from
        // an earlier sign-in.
        cell->setValue(NS(""));
        field->setPlaceholder(NS("secret"));
        field->setSecureTextEntry(true);
        _nonretainedPasswordField = field;
        break;
    }
    row->contentView()->addSubview(cell);
    return row;
}

Ref<NSString> YJIWebDAVSetup::tableView_titleForFooterInSection(UITableView*, NSInteger section) {
    return _syncType == YJISyncTypeWebDAV && section == 0 ? YJILocalizedString(WebDAVWarning) : nullptr;
}

CGFloat YJIWebDAVSetup::tableView_heightForHeaderInSection(UITableView* tableView, NSInteger section) {
    if (_syncType == YJISyncTypeWebDAV && section == 0)
        return WebDAVHeaderHeight;
    return UITableViewController::tableView_heightForHeaderInSection(tableView, section);
}

CGFloat YJIWebDAVSetup::tableView_heightForFooterInSection(UITableView* tableView, NSInteger section) {
    if (section == 0 && _syncType == YJISyncTypeWebDAV)
        return WebDAVFooterHeight;
    if (section == 0 && _syncType == YJISyncTypeTarvelSyncServer)
        return SyncServerFooterHeight;
    return UITableViewController::tableView_heightForFooterInSection(tableView, section);
}

Ref<UIView> YJIWebDAVSetup::tableView_viewForHeaderInSection(UITableView* tableView, NSInteger section) {
    if (_syncType != YJISyncTypeWebDAV || section != 0)
        return nullptr;
    CGFloat width = tableView->bounds().size.width;
    // The label starts at 150 and insets its text by 64, so the text begins at 214. For a table
    // 540 wide the label is 390 wide and its text 294, ending at 508 like the footer's text.
    Ref<UILabel> label = _sectionLabelWithFrame(CGRectMake(150, 0, width - 150, WebDAVHeaderHeight));
    label->setText(YJILocalizedString(WebDAVExplanation));
    return label;
}

Ref<UIView> YJIWebDAVSetup::tableView_viewForFooterInSection(UITableView* tableView, NSInteger section) {
    if (section != 0)
        return nullptr;
    CGFloat width = tableView->bounds().size.width;
    if (_syncType == YJISyncTypeWebDAV) {
        Ref<UILabel> label = _sectionLabelWithFrame(CGRectMake(0, 0, width, WebDAVFooterHeight));
        label->setText(YJILocalizedString(WebDAVWarning));
        return label;
    }
    if (_syncType != YJISyncTypeTarvelSyncServer)
        return nullptr;
    auto footer = make<UIView>(CGRectMake(0, 0, width, SyncServerFooterHeight));
    // Each request for the footer makes a new button, and the member then refers to the latest
    // one.
    _accountInfoButton = UIButton::buttonWithType(UIButtonTypeRoundedRect);
    _accountInfoButton->setFrame(CGRectMake(30, 100, 480, 44));
    _accountInfoButton->titleLabel()->setFont(UIFont::boldSystemFontOfSize(17));
    _accountInfoButton->setTitleColor_forState(UIColor::blackColor(), UIControlStateNormal);
    _accountInfoButton->addTarget_action_forControlEvents(this, "accountInfoButtonTapped:", UIControlEventTouchUpInside);
    Ref<UILabel> label = _sectionLabelWithFrame(CGRectMake(0, 50, width, 40));
    label->setText(YJILocalizedString(SyncServerExplanation));
    footer->addSubview(_accountInfoButton);
    footer->addSubview(label);
    // A new button has no title yet. The recheck gives it one that fits the current user name.
    _validateSignInButton_shouldChangeCharactersInRange_replacementString(nullptr, NSMakeRange(0, 0), nullptr);
    return footer;
}

// Binds the selector names used by the buttons above to the methods. A name changed in one place
// has to be changed in the other, or the tap finds no method.
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool webDAVSetupRegistered =
    registerMethod<&YJIWebDAVSetup::saveSettingsAndSync>(YJIWebDAVSetup::classObject(), "saveSettingsAndSync:") &&
    registerMethod<&YJIWebDAVSetup::cancel>(YJIWebDAVSetup::classObject(), "cancel:") &&
    registerMethod<&YJIWebDAVSetup::accountInfoButtonTapped>(YJIWebDAVSetup::classObject(),
                                                              "accountInfoButtonTapped:");
VORN_LOAD_TIME_REGISTRATION_END
