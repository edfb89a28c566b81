/*
 * Turns the installed fonts into table rows held as dictionaries, and writes the chosen font back
 * into the inspected objects. The rows are built into _sections when the inspector or the mode
 * changes; later updates rewrite only the selected flag in those same dictionaries, and cells pick
 * it up when the table next asks for them. _showFacesOfFont alone decides the mode, so changing it
 * discards the rows. Building and choosing both need a parent slice, which supplies the objects to
 * read and change. A tap on a family's disclosure button goes back to the slice, which shows the
 * faces in a second pane of this class.
 */
#include "ui-library/iPad/Inspectors/YJIFontInspectorPane.h"

#include "platform/CoreText/CTFont.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/TextEngine/FontFace.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UILabel.h"
#include "styled-text/Text/WJFontDescriptor.h"
#include "styled-text/Text/YJIInspection.h"
#include "ui-library/iPad/Inspectors/YJIFontInspectorSlice.h"
#include "ui-library/iPad/Inspectors/YJIFontNames.h"
#include "ui-library/iPad/Inspectors/YJIInspectedFonts.h"
#include "ui-library/iPad/Inspectors/YJIInspectorSlice.h"
#include "ui-library/iPad/Inspectors/YJIInspectorTableFunctions.h"
#include "ui-library/iPad/Inspectors/YJIInspectorsLocalizedString.h"

VORN_DEFINE_CLASS(YJIFontInspectorPane, YJISingleViewInspectorPane)

namespace {

// A missing key reads as false, so items need to carry only the flags that are true: family items
// have no isBase entry at all.
bool flag(NSDictionary* dictionary, NSString* key) {
    auto* value = cast<NSNumber>(dictionary->objectForKey(key));
    return value && value->boolValue();
}

// Accepts null, so the result of itemAtIndexPath can be passed straight in without a check.
UIFont* fontOf(NSDictionary* item) {
    return item ? cast<UIFont>(item->objectForKey(YJIFontInspectorFontKey)) : nullptr;
}

NSString* displayNameOf(NSDictionary* dictionary) {
    return cast<NSString>(dictionary->objectForKey(YJIFontInspectorDisplayNameKey));
}

// A base face first; otherwise by display name, case aside, in the user's locale.
NSComparisonResult compareItems(NSObject* first, NSObject* second) {
    auto* a = cast<NSDictionary>(first);
    auto* b = cast<NSDictionary>(second);
    // Family items have no isBase entry, so both flags are false there and the name alone decides.
    // In face mode the base face goes ahead of the others even when its name would sort later.
    const bool aBase = flag(a, YJIFontInspectorIsBaseKey), bBase = flag(b, YJIFontInspectorIsBaseKey);
    if (aBase != bBase)
        return aBase ? NSOrderedAscending : NSOrderedDescending;
    return displayNameOf(a)->localizedCaseInsensitiveCompare(displayNameOf(b));
}

// Decides whether a family's row gets a disclosure button: with a single face there is nothing
// further to choose.
bool familyHasMultipleFaces(NSString* family) {
    return vorn_text::facesOfFamily(family->UTF8String()).size() >= 2;
}

// Makes the dictionary behind one row. It must stay mutable, because _updateSectionItems rewrites
// the selected flag in place and _buildSections replaces the display name of faces.
Ref<NSMutableDictionary> makeItem(NSString* displayName, UIFont* font, bool hasMultipleFaces, bool faceMode,
                                  bool selected) {
    Ref<NSMutableDictionary> item = NSMutableDictionary::dictionary();
    item->setObject_forKey(displayName, YJIFontInspectorDisplayNameKey);
    item->setObject_forKey(font, YJIFontInspectorFontKey);
    item->setObject_forKey(NSNumber::numberWithBool(hasMultipleFaces), YJIFontInspectorHasMultipleFacesKey);
    // The reuse identifier names the font, the text and the mode, so a cell is reused only for a
    // row that looks the same. A font Georgia-Bold with the display name "Georgia Bold" gives
    // "Georgia-Bold -- Georgia Bold face:1" in face mode; the final digit keeps the cells of the
    // two modes apart.
    item->setObject_forKey(NSString::stringWithFormat(NS("%@ -- %@ face:%d"), font->fontName().get(), displayName,
                                                      faceMode ? 1 : 0),
                           YJIFontInspectorIdentifierKey);
    item->setObject_forKey(NSNumber::numberWithBool(selected), YJIFontInspectorSelectedKey);
    return item;
}

// Sorts the caller's array in place before wrapping it, so the items must already have their final
// display names and base flags.
Ref<NSDictionary> makeSection(NSString* displayName, NSMutableArray* items) {
    items->sortUsingComparator(compareItems);
    return NSDictionary::dictionaryWithPairs(
        {{YJIFontInspectorDisplayNameKey, displayName}, {YJIFontInspectorItemsKey, items}});
}

}  // namespace

// A table view does not own its delegate or data source. If something else still holds the table,
// clearing both keeps it from calling into a destroyed pane.
YJIFontInspectorPane::~YJIFontInspectorPane() {
    if (_tableView) {
        _tableView->setDelegate(nullptr);
        _tableView->setDataSource(nullptr);
    }
}

// The set is made on the first call and kept for the life of the process, so callers get a
// borrowed pointer. The names are compared with the system's family names exactly as spelled; one
// that is not installed simply yields no row.
NSSet* YJIFontInspectorPane::recommendedFontFamilyNames() {
    static NSSet* const names = NSSet::setWithObjects({NS("Didot"), NS("Futura"), NS("Georgia"), NS("Gill Sans"),
                                                       NS("Helvetica Neue"), NS("Hoefler Text"), NS("Lucida Grande"),
                                                       NS("Optima"), NS("Palatino")})
                                    .leakRef();
    return names;
}

// An equal font, or null when already in family mode, leaves the built rows alone, so showing the
// same list again costs no rebuild.
void YJIFontInspectorPane::setShowFacesOfFont(UIFont* font) {
    if (font == _showFacesOfFont.get() || (font && _showFacesOfFont && font->isEqual(_showFacesOfFont)))
        return;
    _showFacesOfFont = font;
    // Without this the update below would find the old mode's rows and merely mark them instead of
    // building new ones.
    _sections = nullptr;
    updateInterfaceFromInspectedObjects(YJIInspectorUpdateReasonDefault);
}

void YJIFontInspectorPane::setInspector(YJIInspector* inspector) {
    YJISingleViewInspectorPane::setInspector(inspector);
    // Runs after the base class has taken the inspector. If there is no parent slice yet,
    // _sections stays null and the next update tries again.
    _buildSections();
}

// After an edit only the base class is told, and the rows and their marks are left as they are.
// For other reasons existing rows are marked again, and missing ones are built.
void YJIFontInspectorPane::updateInterfaceFromInspectedObjects(YJIInspectorUpdateReason reason) {
    YJISingleViewInspectorPane::updateInterfaceFromInspectedObjects(reason);
    if (reason == YJIInspectorUpdateReasonObjectsEdited)
        return;
    if (_sections) {
        _updateSectionItems();
    } else {
        _buildSections();
        // The pane can be given a font or an inspector before its view is loaded, when there is no
        // table to reload.
        if (_tableView)
            _tableView->reloadData();
    }
}

void YJIFontInspectorPane::loadView() {
    _tableView = make<UITableView>(CGRectMake(0, 0, YJIInspectorContentWidth, 420), UITableViewStylePlain);
    _tableView->setDataSource(this);
    _tableView->setDelegate(this);
    configureTableViewBackground(_tableView);
    setView(_tableView);
}

void YJIFontInspectorPane::viewWillAppear(bool animated) {
    YJISingleViewInspectorPane::viewWillAppear(animated);
    // Marks changed by _updateSectionItems do not reach the table by themselves, so it is reloaded
    // here. This also has to come before the scroll, which needs the table to know the current
    // rows.
    _tableView->reloadData();
    _scrollFirstSelectedItemToVisible(false);
}

Ref<NSArray> YJIFontInspectorPane::inspectedObjectsOfParentSlice() {
    YJIInspectorSlice* slice = parentSlice();
    return slice ? slice->appropriateObjectsForInspection() : nullptr;
}

// Rebuilds _sections from nothing for the current mode. The old value is moved out first, so
// returning early for want of a parent slice leaves _sections null, which marks it as still to be
// built.
void YJIFontInspectorPane::_buildSections() {
    // The fonts of the sections being replaced live on until the new ones are made, which then
    // share their faces instead of making them again.
    Ref<NSArray> replaced = std::move(_sections);
    YJIInspectorSlice* slice = parentSlice();
    if (!slice)
        return;
    YJIInspectedFonts fonts = YJICollectInspectedFonts(slice, inspectedObjectsOfParentSlice());
    const CGFloat size = UIFont::labelFontSize();
    // Face mode: one section with the faces of the family. Faces are matched by PostScript name,
    // so two faces of the same family are told apart, whereas family mode below matches by family
    // name.
    if (_showFacesOfFont) {
        Ref<NSMutableSet> selectedNames = NSMutableSet::set();
        for (const Ref<WJFontDescriptor>& descriptor : fonts.fontDescriptors)
            if (Ref<NSString> name = descriptor->postscriptName())
                selectedNames->addObject(name);
        Ref<NSString> family = _showFacesOfFont->familyName();
        Ref<NSString> familyDisplayName = YJICachedFontDisplayName(_showFacesOfFont, true);
        Ref<NSArray> names = UIFont::fontNamesForFamilyName(family);
        const bool multipleFaces = names->count() >= 2;
        Ref<NSMutableArray> items = NSMutableArray::array();
        for (const id& each : *names) {
            auto* name = cast<NSString>(each.get());
            Ref<UIFont> font = UIFont::fontWithName_size(name, size);
            if (!font)
                continue;
            Ref<NSString> displayName = YJICachedFontDisplayName(font, false);
            Ref<NSMutableDictionary> item =
                makeItem(displayName, font, multipleFaces, true, selectedNames->containsObject(name));
            // Shortens the visible name once the item exists, so that the identifier keeps the
            // full name. The section already stands for the family, and the row needs to say only
            // which face it is.
            item->setObject_forKey(YJIFaceNameByRemovingFamily(displayName, familyDisplayName),
                                   YJIFontInspectorDisplayNameKey);
            if (YJIIsBaseFontNameOfFamily(name, family))
                item->setObject_forKey(NSNumber::numberWithBool(true), YJIFontInspectorIsBaseKey);
            items->addObject(item);
        }
        // A single section, which tableView_titleForHeaderInSection leaves without a header.
        _sections = NSArray::arrayWithObject(makeSection(familyDisplayName, items).get());
        return;
    }

    // Several inspected objects may use different families, so more than one row can be marked.
    Ref<NSMutableSet> selectedFamilies = NSMutableSet::set();
    for (const Ref<WJFontDescriptor>& descriptor : fonts.fontDescriptors)
        if (Ref<NSString> family = descriptor->family())
            selectedFamilies->addObject(family);
    NSSet* recommended = recommendedFontFamilyNames();
    Ref<NSMutableArray> all = NSMutableArray::array();
    Ref<NSMutableArray> recommendedItems = NSMutableArray::array();
    Ref<NSArray> familyNames = UIFont::familyNames();
    for (const id& each : *familyNames) {
        auto* family = cast<NSString>(each.get());
        Ref<NSString> base = YJIBaseFontNameForFamily(family);
        Ref<UIFont> font = base ? UIFont::fontWithName_size(base, size) : nullptr;
        // A family is drawn in its base face, so one without a usable base font is logged and left
        // out of both sections.
        if (!font) {
            NSLog(NS("No base font for %@"), family);
            continue;
        }
        Ref<NSMutableDictionary> item = makeItem(YJICachedFontDisplayName(font, true), font,
                                                 familyHasMultipleFaces(family), false,
                                                 selectedFamilies->containsObject(family));
        all->addObject(item);
        // The same dictionary goes into both sections, not a second one, so a later change of its
        // selected flag shows in both places.
        if (recommended->containsObject(family))
            recommendedItems->addObject(item);
    }
    Ref<NSMutableArray> sections = NSMutableArray::array();
    // Added even when none of the recommended families is installed, so family mode keeps two
    // sections and their headers.
    sections->addObject(makeSection(YJIInspectorsLocalizedString(NS("Recommended Fonts")), recommendedItems));
    sections->addObject(makeSection(YJIInspectorsLocalizedString(NS("All Fonts")), all));
    _sections = sections.get();
}

// Collects the family names or PostScript names in use, by mode, and compares each row's font with
// them. Every row is written, so marks that no longer apply are cleared as well as new ones set.
void YJIFontInspectorPane::_updateSectionItems() {
    YJIInspectedFonts fonts = YJICollectInspectedFonts(parentSlice(), inspectedObjectsOfParentSlice());
    const bool faceMode = _showFacesOfFont != nullptr;
    Ref<NSMutableSet> keys = NSMutableSet::set();
    for (const Ref<WJFontDescriptor>& descriptor : fonts.fontDescriptors)
        if (Ref<NSString> key = faceMode ? descriptor->postscriptName() : descriptor->family())
            keys->addObject(key);
    for (const id& section : *_sections) {
        for (const id& each : *cast<NSArray>(cast<NSDictionary>(section.get())->objectForKey(YJIFontInspectorItemsKey))) {
            auto* item = cast<NSMutableDictionary>(each.get());
            UIFont* font = fontOf(item);
            Ref<NSString> key = faceMode ? font->fontName() : font->familyName();
            item->setObject_forKey(NSNumber::numberWithBool(keys->containsObject(key)), YJIFontInspectorSelectedKey);
        }
    }
}

// Sections are searched in order, so a marked family that is also recommended is shown in the
// first section. With nothing marked the table stays where it is.
void YJIFontInspectorPane::_scrollFirstSelectedItemToVisible(bool animated) {
    const NSInteger sectionCount = numberOfSectionsInTableView(_tableView);
    for (NSInteger section = 0; section < sectionCount; ++section) {
        NSArray* items = itemsOfSection(section);
        for (NSUInteger row = 0; items && row < items->count(); ++row) {
            if (flag(cast<NSDictionary>(items->objectAtIndex(row)), YJIFontInspectorSelectedKey)) {
                _tableView->scrollToRowAtIndexPath_atScrollPosition_animated(
                    indexPathForRow_inSection(NSInteger(row), section), UITableViewScrollPositionMiddle, animated);
                return;
            }
        }
    }
}

// Ignores its argument and reads _sections, so it also answers before the table exists.
NSInteger YJIFontInspectorPane::numberOfSectionsInTableView(UITableView*) {
    return _sections ? NSInteger(_sections->count()) : 0;
}

// Checks the index against the built sections and logs one that is out of range. With no sections
// the count is 0 and every index gives null, which callers treat as no rows.
NSArray* YJIFontInspectorPane::itemsOfSection(NSInteger section) {
    const NSInteger count = numberOfSectionsInTableView(_tableView);
    if (section < 0 || section >= count) {
        NSLog(NS("sectionIndex = %ld of %ld"), long(section), long(count));
        return nullptr;
    }
    return cast<NSArray>(cast<NSDictionary>(_sections->objectAtIndex(NSUInteger(section)))->objectForKey(YJIFontInspectorItemsKey));
}

// Expects a path of exactly two indexes, section then row. Anything else, or a row beyond the
// section's items, is logged and gives null.
NSMutableDictionary* YJIFontInspectorPane::itemAtIndexPath(NSIndexPath* indexPath) {
    if (!indexPath || indexPath->length() != 2) {
        NSLog(NS("indexPath = %@"), indexPath);
        return nullptr;
    }
    NSArray* items = itemsOfSection(NSInteger(indexPath->indexAtPosition(0)));
    if (!items)
        return nullptr;
    const NSInteger row = NSInteger(indexPath->indexAtPosition(1)), count = NSInteger(items->count());
    if (row < 0 || row >= count) {
        NSLog(NS("itemIndex = %ld of %ld"), long(row), long(count));
        return nullptr;
    }
    return cast<NSMutableDictionary>(items->objectAtIndex(NSUInteger(row)));
}

Ref<NSString> YJIFontInspectorPane::tableView_titleForHeaderInSection(UITableView*, NSInteger section) {
    if (!_sections || _sections->count() == 1 || section < 0 || NSUInteger(section) >= _sections->count())
        return nullptr;
    NSString* name = displayNameOf(cast<NSDictionary>(_sections->objectAtIndex(NSUInteger(section))));
    return Ref<NSString>(name ? name : NS("???"));
}

NSInteger YJIFontInspectorPane::tableView_numberOfRowsInSection(UITableView*, NSInteger section) {
    NSArray* items = itemsOfSection(section);
    return items ? NSInteger(items->count()) : 0;
}

Ref<UITableViewCell> YJIFontInspectorPane::tableView_cellForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) {
    NSMutableDictionary* item = itemAtIndexPath(indexPath);
    // The table must be given some cell even for a path that matches no item, so a blank one is
    // returned.
    if (!item)
        return make<UITableViewCell>();
    auto* identifier = cast<NSString>(item->objectForKey(YJIFontInspectorIdentifierKey));
    Ref<UITableViewCell> cell = tableView->dequeueReusableCellWithIdentifier(identifier);
    if (!cell) {
        // Made for this item alone, so a reused cell already shows the item's text in its font.
        cell = make<UITableViewCell>(UITableViewCellStyleDefault, identifier);
        cell->setBackgroundColor(UIColor::whiteColor());
        cell->setOpaque(true);
        UILabel* label = cell->textLabel();
        label->setText(displayNameOf(item));
        label->setFont(fontOf(item));
        label->setOpaque(true);
        label->setBackgroundColor(UIColor::whiteColor());
        label->setTextColor(UIColor::blackColor());
        cell->sizeToFit();
    }
    // Set on each request, outside the creation branch, because a reused cell still carries the
    // mark it had when last shown.
    YJITableViewCellShowSelection(cell, YJITableViewCellSelectionStyleDots, flag(item, YJIFontInspectorSelectedKey));
    if (!_showFacesOfFont)
        cell->setAccessoryType(flag(item, YJIFontInspectorHasMultipleFacesKey)
                                   ? UITableViewCellAccessoryDetailDisclosureButton
                                   : UITableViewCellAccessoryNone);
    return cell;
}

// Applies the row's font to the objects between the inspector's begin and end calls, so that the
// whole choice is one change however many objects there are.
void YJIFontInspectorPane::tableView_didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) {
    // Changing the objects can call back into the inspector and this pane, so the pane keeps
    // itself alive until the method ends. The chosen font below is held for the same reason: its
    // item may go if the rows are rebuilt meanwhile.
    Ref<YJIFontInspectorPane> hold = this;
    UIFont* font = fontOf(itemAtIndexPath(indexPath));
    YJIInspectorSlice* slice = parentSlice();
    if (!font || !slice)
        return;
    Ref<UIFont> chosen = font;
    YJIInspector* inspector = this->inspector() ? this->inspector() : slice->inspector();
    if (inspector)
        inspector->willBeginChangingInspectedObjects();
    slice->eachAppropriateObjectForInspection([&](NSObject* each) {
        auto* object = dynamic_cast<YJIFontInspection*>(each);
        if (!object)
            return;
        Ref<WJFontDescriptor> descriptor = object->fontDescriptorForInspectorSlice(slice);
        // Each object keeps its own size: objects at 12 and 18 points stay at 12 and 18 in the new
        // font. One with no descriptor gets the label font size.
        const float size = descriptor ? descriptor->size() : float(UIFont::labelFontSize());
        Ref<WJFontDescriptor> changed;
        // In face mode the new descriptor is made from the named face and the size alone. In
        // family mode it is derived from the object's current descriptor, with the family
        // exchanged.
        if (_showFacesOfFont) {
            if (Ref<CTFont> face = CTFontCreateWithName(chosen->fontName(), size, nullptr))
                changed = WJFontDescriptor::initWithFont(face);
        } else if (descriptor) {
            changed = descriptor->newFontDescriptorWithFamily(chosen->familyName());
        } else {
            changed = WJFontDescriptor::initWithFamily_size(chosen->familyName(), size);
        }
        // If no face or descriptor could be made, the object keeps the font it has.
        if (changed)
            object->setFontDescriptor_fromInspectorSlice(changed, slice);
    });
    if (inspector)
        inspector->didEndChangingInspectedObjects();
    YJITableViewFinishedReactingToSelection(tableView, YJITableViewCellSelectionStyleDots);
}

// The row's font is the family's base font, and the slice passes it to the faces pane to say which
// family to list. Under a slice of another class the tap does nothing.
void YJIFontInspectorPane::tableView_accessoryButtonTappedForRowWithIndexPath(UITableView*, NSIndexPath* indexPath) {
    UIFont* font = fontOf(itemAtIndexPath(indexPath));
    if (auto* slice = dynamic_cast<YJIFontInspectorSlice*>(parentSlice()); slice && font)
        slice->showFacesForFamilyBaseFont(font);
}
