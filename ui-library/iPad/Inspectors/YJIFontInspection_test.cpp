/*
 * Drives the font slice and the panes it pushes through a staged inspector, and checks the wells'
 * texts, the lists and their marks, and the values written back to the objects. The fixture offers
 * a single slice and loads its view; a test then inspects some objects, acts through the slice, a
 * well or a table delegate method, and reads the objects again. The family list is reached only
 * after the slice has been told to show it, and the face list through a row of the family list.
 * The font name functions are tested directly, without the fixture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UIAccessibility.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UINavigationController.h"
#include "ui-library/iPad/Inspectors/TestSupport/FontInspectionObjects.h"
#include "ui-library/iPad/Inspectors/TestSupport/SliceStage.h"
#include "ui-library/iPad/Inspectors/YJIFontInspectorSlice.h"
#include "ui-library/iPad/Inspectors/YJIFontNames.h"
#include "ui-library/iPad/Inspectors/YJIInspectorTableFunctions.h"

using namespace inspector_test;

namespace {

// The slice member is initialised before the constructor body, so it can be offered there. Asking
// for its view early means the wells are there when a test reads them.
class FontSliceStage : public SliceStage {
protected:
    FontSliceStage() {
        offer({slice});
        slice->view();
    }

    // The tests call this after _showFontFamilies, which makes the family list the slice's detail
    // pane.
    YJIFontInspectorPane* families() { return cast<YJIFontInspectorPane>(slice->detailPane()); }
    // The display names of a section's items, in order, with a "*" after those marked.
    std::vector<std::string> rows(YJIFontInspectorPane* list, NSUInteger section) {
        std::vector<std::string> names;
        auto* items = cast<NSArray>(cast<NSDictionary>(list->sections()->objectAtIndex(section))->objectForKey(YJIFontInspectorItemsKey));
        for (const id& each : *items) {
            auto* item = cast<NSDictionary>(each.get());
            auto* selected = cast<NSNumber>(item->objectForKey(YJIFontInspectorSelectedKey));
            // The star lets one string comparison check both the name and the mark: a selected
            // Bold face reads "Bold*".
            names.push_back(stringOf(cast<NSString>(item->objectForKey(YJIFontInspectorDisplayNameKey))) +
                            (selected->boolValue() ? "*" : ""));
        }
        return names;
    }
    // The row of the item with that display name, or null.
    Ref<NSIndexPath> rowNamed(YJIFontInspectorPane* list, NSUInteger section, const std::string& name) {
        // Matches with or without the star, so a test can find a row without knowing whether it is
        // marked.
        std::vector<std::string> names = rows(list, section);
        for (size_t row = 0; row < names.size(); ++row)
            if (names[row] == name || names[row] == name + "*")
                return indexPathForRow_inSection(NSInteger(row), NSInteger(section));
        return nullptr;
    }
    // Compares image pointers, so it relies on the selected-state image being the same shared
    // object at each call.
    bool marked(UITableViewCell* cell) {
        return cell->imageView()->image() == YJITableViewItemSelectionImage(UIControlStateSelected).get();
    }

    Ref<YJIFontInspectorSlice> slice = YJIInspectorSlice::slice<YJIFontInspectorSlice>();
};

}  // namespace

TEST_F(FontSliceStage, TheWellsShowTheFamilyAndTheSizesOfTheSelection) {
    struct Case {
        std::vector<Ref<FontObject>> objects;
        const char* family;
        const char* sizes;
    };
    // The sizes show how a selection is summed up: 12 and 14 give a range, and 12.5 and 14 give
    // one with a tilde because its lower end is shown without its fraction. A single 12.3456 is
    // rounded to three decimals, 1000 is shown as the upper limit 128, and two families at one
    // size give just that size.
    const Case cases[] = {
        {{}, "No Selection", "none"},
        {{FontObject::in("Helvetica", 12)}, "Helvetica", "12"},
        {{FontObject::in("Helvetica", 13, true)}, "Helvetica Bold", "13"},
        // Descriptors of two sizes are two descriptors.
        {{FontObject::in("Helvetica", 12), FontObject::in("Helvetica", 14)}, "Multiple Selection", "12–14"},
        {{FontObject::in("Helvetica", 12.5), FontObject::in("Helvetica", 14)}, "Multiple Selection", "~ 12–14"},
        {{FontObject::in("Helvetica", 12.3456)}, "Helvetica", "12.346"},
        {{FontObject::in("Helvetica", 1000)}, "Helvetica", "128"},
        {{FontObject::in("Helvetica", 12), FontObject::in("Times", 12)}, "Multiple Selection", "12"},
        // An object without a font or a size adds nothing.
        {{FontObject::in("Times", 20), make<FontObject>()}, "Times", "20"},
    };
    for (const Case& c : cases) {
        // The objects are copied into a vector of plain ids, the element type the array is built
        // from.
        std::vector<id> objects(c.objects.begin(), c.objects.end());
        pane->setInspectedObjects(make<NSArray>(std::move(objects)));
        inspector->updateInterfaceFromInspectedObjects(YJIInspectorUpdateReasonDefault);
        // The pane shows no slice for nothing; the slice itself still has its texts for it.
        slice->updateInterfaceFromInspectedObjects(YJIInspectorUpdateReasonDefault);
        EXPECT_EQ(stringOf(slice->fontFamilyTextWell()->text()), c.family) << c.sizes;
        EXPECT_EQ(stringOf(slice->fontSizeTextWell()->text()), c.sizes) << c.family;
    }
    EXPECT_EQ(stringOf(slice->fontSizeTextWell()->label()), "%@ points");
    EXPECT_EQ(slice->fontSizeTextWell()->keyboardType(), UIKeyboardTypeNumberPad);
}

TEST_F(FontSliceStage, SizeChangesAreRoundedAndKeptWithinTwoTo128InOneChange) {
    // The first two call the slice's own methods; Type goes through the size well as an edit by
    // the user would.
    enum Action { Decrease, Increase, Type };
    struct Case {
        float start;
        Action action;
        const char* typed;
        float expected;
    } cases[] = {
        {2, Decrease, "", 2},         {128, Increase, "", 128},     {12, Increase, "", 13},
        {12.5, Decrease, "", 11.5},   {12, Type, "14", 14},         {12, Type, "1000", 128},
        {12, Type, "12.3456", 12.346}, {12, Type, "abc", 2},        {12, Type, "", 2},
        // Not a finite number: as any other text that is no number.
        {12, Type, "nan", 2},         {12, Type, "inf", 2},         {12, Type, "-inf", 2},
        {12, Type, "1e400", 2},
    };
    // A step keeps the fraction, so 12.5 goes down to 11.5, and a step past either limit stays at
    // it. Typed text is rounded to three decimals and then held to the range: "1000" gives 128,
    // while "abc" and the empty string give the lower limit 2.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " " << c.action << " '" << c.typed << "'");
        // Two families at one size show that a size change reaches both objects and leaves the
        // family alone.
        Ref<FontObject> first = FontObject::in("Times", c.start), second = FontObject::in("Helvetica", c.start);
        inspect({first, second});
        // Clears what inspecting the objects may have recorded, so that only the change's own
        // notices are compared below.
        notices.notices.clear();
        if (c.action == Decrease)
            slice->decreaseFontSize(nullptr);
        else if (c.action == Increase)
            slice->increaseFontSize(nullptr);
        else {
            slice->fontSizeTextWell()->setText(NSString::stringWithUTF8String(c.typed));
            // Setting the text alone is not an edit; the slice acts on the control event sent
            // after it.
            slice->fontSizeTextWell()->sendActionsForControlEvents(UIControlEventValueChanged);
        }
        EXPECT_FLOAT_EQ(first->size(), c.expected);
        EXPECT_TRUE(std::isfinite(second->size()));
        EXPECT_FLOAT_EQ(second->size(), c.expected);
        EXPECT_EQ(first->family(), "Times");
        // One pair for two objects: the change is bracketed once, not once per object.
        EXPECT_EQ(notices.notices, (std::vector<std::string>{"will", "did"}));
        // The change ended with an update, and the size is announced as the well shows it.
        ASSERT_FALSE(vorn_uikit::accessibilityJournal().empty());
        // The last entry is the one that matters, as the journal may hold earlier ones.
        const auto& announced = vorn_uikit::accessibilityJournal().back();
        EXPECT_EQ(announced.notification, UIAccessibilityAnnouncementNotification);
        EXPECT_TRUE(announced.argument->isEqual(slice->fontSizeTextWell()->accessibilityValue()));
    }

    // Without a font the object starts from the system font at the label size.
    Ref<FontObject> bare = make<FontObject>();
    inspect({bare});
    slice->increaseFontSize(nullptr);
    EXPECT_EQ(bare->family(), "Helvetica");
    EXPECT_FLOAT_EQ(bare->size(), UIFont::labelFontSize() + 1);
}

TEST(YJIFontNames, FaceNamesLoseTheirFamilyAndFamiliesHaveAPlainBaseFace) {
    // The family is taken off the start or the end of the face name. Nothing left gives "Regular",
    // and a face that does not contain the family, as "Times Bold" with Helvetica, comes back
    // whole.
    const struct {
        const char* face;
        const char* family;
        const char* shown;
    } faces[] = {
        {"Helvetica", "Helvetica", "Regular"},
        {"Helvetica Bold", "Helvetica", "Bold"},
        {"Nimbus Sans Bold Italic", "Nimbus Sans", "Bold Italic"},
        {"Light Liberation Serif", "Liberation Serif", "Light"},
        {"Times Bold", "Helvetica", "Times Bold"},
    };
    for (const auto& c : faces)
        EXPECT_EQ(stringOf(YJIFaceNameByRemovingFamily(NSString::stringWithUTF8String(c.face), NSString::stringWithUTF8String(c.family))), c.shown) << c.face;

    EXPECT_EQ(stringOf(YJIBaseFontNameForFamily(NS("Helvetica"))), "Helvetica");
    EXPECT_EQ(stringOf(YJIBaseFontNameForFamily(NS("Liberation Serif"))), "LiberationSerif");
    EXPECT_EQ(stringOf(YJIBaseFontNameForFamily(NS("Didot"))), "none") << "not installed";
    // The base face matches its own family and a bold face does not. A family that is not
    // installed has no base face, so even its own name is no match.
    EXPECT_TRUE(YJIIsBaseFontNameOfFamily(NS("Helvetica"), NS("Helvetica")));
    EXPECT_FALSE(YJIIsBaseFontNameOfFamily(NS("Helvetica-Bold"), NS("Helvetica")));
    EXPECT_FALSE(YJIIsBaseFontNameOfFamily(NS("Didot"), NS("Didot")));

    EXPECT_EQ(stringOf(YJICachedFontDisplayName(nullptr, true)), "???");
    Ref<UIFont> bold = UIFont::fontWithName_size(NS("HelveticaNeue-Bold"), 17);
    // The flag chooses between the family alone and the full name with its face.
    EXPECT_EQ(stringOf(YJICachedFontDisplayName(bold, true)), "Helvetica Neue");
    EXPECT_EQ(stringOf(YJICachedFontDisplayName(bold, false)), "Helvetica Neue Bold");
}

TEST_F(FontSliceStage, TheFamilyListOffersInstalledRecommendedFamiliesAndMarksTheSelection) {
    // Two marked families at different sizes, and one object without a font, which must add no
    // mark and must not stop the list from being built.
    Ref<FontObject> helvetica = FontObject::in("Helvetica", 12), serif = FontObject::in("Liberation Serif", 20);
    Ref<FontObject> bare = make<FontObject>();
    inspect({helvetica, serif, bare});
    slice->_showFontFamilies(nullptr);
    YJIFontInspectorPane* list = families();
    ASSERT_EQ(inspector->navigationController()->topViewController(), list);
    EXPECT_EQ(stringOf(list->title()), "Font");
    ASSERT_EQ(list->sections()->count(), 2u);
    UITableView* table = list->tableView();
    EXPECT_EQ(stringOf(list->tableView_titleForHeaderInSection(table, 0)), "Recommended Fonts");
    EXPECT_EQ(stringOf(list->tableView_titleForHeaderInSection(table, 1)), "All Fonts");
    // Neither recommended family is in the selection, so neither has a star.
    EXPECT_EQ(rows(list, 0), (std::vector<std::string>{"Helvetica Neue", "Hoefler Text"}));
    std::vector<std::string> all = rows(list, 1);
    EXPECT_NE(std::find(all.begin(), all.end(), "Helvetica*"), all.end());
    EXPECT_NE(std::find(all.begin(), all.end(), "Liberation Serif*"), all.end());
    EXPECT_NE(std::find(all.begin(), all.end(), "Nimbus Roman"), all.end());
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const std::string& name) { return name.back() == '*'; }), 2);
    std::vector<Ref<NSString>> names;
    // The star goes before the order is checked, since it is not part of the name the list is
    // sorted by.
    for (std::string name : all)
        names.push_back(NSString::stringWithUTF8String(name.back() == '*' ? name.substr(0, name.size() - 1) : name));
    // Uses the localized comparison that ignores case, as plain byte order would put capitals
    // before small letters.
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), [](const Ref<NSString>& a, const Ref<NSString>& b) {
        return a->localizedCaseInsensitiveCompare(b) == NSOrderedAscending;
    }));

    // A family of one face offers no faces; one of several does.
    Ref<UITableViewCell> single = list->tableView_cellForRowAtIndexPath(table, rowNamed(list, 1, "D050000L"));
    EXPECT_EQ(single->accessoryType(), UITableViewCellAccessoryNone);
    Ref<UITableViewCell> several = list->tableView_cellForRowAtIndexPath(table, rowNamed(list, 1, "Nimbus Roman"));
    EXPECT_EQ(several->accessoryType(), UITableViewCellAccessoryDetailDisclosureButton);
    EXPECT_EQ(stringOf(several->textLabel()->text()), "Nimbus Roman");
    EXPECT_EQ(stringOf(several->textLabel()->font()->familyName()), "Nimbus Roman");

    // Choosing a family keeps each object's size; the list's marks wait for the next reload.
    table->reloadData();
    table->layoutIfNeeded();
    // From here the notices must come from the choice of a family alone.
    notices.notices.clear();
    Ref<NSIndexPath> roman = rowNamed(list, 1, "Nimbus Roman");
    // In UIKit, selecting a row in code does not call the delegate, so the test calls it on the
    // next line.
    table->selectRowAtIndexPath_animated_scrollPosition(roman, false, UITableViewScrollPositionNone);
    list->tableView_didSelectRowAtIndexPath(table, roman);
    EXPECT_EQ(notices.notices, (std::vector<std::string>{"will", "did"}));
    for (FontObject* object : {helvetica.get(), serif.get(), bare.get()})
        EXPECT_EQ(object->family(), "Nimbus Roman");
    EXPECT_FLOAT_EQ(helvetica->size(), 12);
    EXPECT_FLOAT_EQ(serif->size(), 20);
    // The object had no size to keep, so it takes the label font size.
    EXPECT_FLOAT_EQ(bare->size(), UIFont::labelFontSize());
    EXPECT_EQ(rows(list, 1), all) << "marks left as they were";
    // The table returns null for a row that is not on screen, so the mark is checked only if the
    // row has a cell. The tapped cell is marked at once, although the list's items still hold the
    // old marks.
    if (UITableViewCell* tapped = table->cellForRowAtIndexPath(roman))
        EXPECT_TRUE(marked(tapped));
}

TEST_F(FontSliceStage, TheFacesOfAFamilyListTheBaseFaceFirstAndSetTheFaceAtEachSize) {
    // One object with a bold face and one with no font, to show both what choosing a face replaces
    // and what it falls back on.
    Ref<FontObject> bold = FontObject::in("Helvetica", 12, true), bare = make<FontObject>();
    inspect({bold, bare});
    slice->_showFontFamilies(nullptr);
    YJIFontInspectorPane* list = families();
    // The accessory button opens the faces of a family; choosing the row itself would set the
    // family.
    list->tableView_accessoryButtonTappedForRowWithIndexPath(list->tableView(),
                                                            rowNamed(list, 1, "Helvetica"));
    YJIFontInspectorPane* faces = slice->fontFacesPane();
    ASSERT_EQ(inspector->navigationController()->topViewController(), faces);
    EXPECT_EQ(stringOf(faces->title()), "Helvetica");
    ASSERT_EQ(faces->sections()->count(), 1u);
    EXPECT_EQ(stringOf(faces->tableView_titleForHeaderInSection(faces->tableView(), 0)), "none");
    // The base face leads as "Regular" and the others follow by name. Only Bold is marked, for the
    // first object; the object without a font marks nothing.
    EXPECT_EQ(rows(faces, 0), (std::vector<std::string>{"Regular", "Bold*", "Bold Italic", "Italic"}));

    Ref<NSIndexPath> italic = rowNamed(faces, 0, "Italic");
    faces->tableView_didSelectRowAtIndexPath(faces->tableView(), italic);
    for (FontObject* object : {bold.get(), bare.get()}) {
        // The PostScript name tells faces of one family apart, which the family name cannot. The
        // bold trait of the first object must be gone, because the chosen face replaces the old
        // one instead of adding to it.
        EXPECT_EQ(stringOf(object->descriptor->postscriptName()), "Helvetica-Italic");
        EXPECT_FALSE(object->descriptor->bold());
    }
    EXPECT_FLOAT_EQ(bold->size(), 12);
    EXPECT_FLOAT_EQ(bare->size(), UIFont::labelFontSize()) << "no font: the label font size";

    // An update after the change leaves the marks; one for another reason moves them.
    inspector->updateInterfaceFromInspectedObjects(YJIInspectorUpdateReasonObjectsEdited);
    EXPECT_EQ(rows(faces, 0)[1], "Bold*");
    // Called on the pane itself, with a reason other than an edit, which makes it build its items
    // afresh from the objects.
    faces->updateInterfaceFromInspectedObjects(YJIInspectorUpdateReasonDefault);
    EXPECT_EQ(rows(faces, 0), (std::vector<std::string>{"Regular", "Bold", "Bold Italic", "Italic*"}));
}

TEST_F(FontSliceStage, IndexesOutsideTheListGiveEmptyCellsAndNoRows) {
    inspect({FontObject::in("Helvetica", 12)});
    slice->_showFontFamilies(nullptr);
    YJIFontInspectorPane* list = families();
    UITableView* table = list->tableView();
    // A section past the end and a negative one both count as empty instead of reaching into the
    // array.
    EXPECT_EQ(list->tableView_numberOfRowsInSection(table, 5), 0);
    EXPECT_EQ(list->tableView_numberOfRowsInSection(table, -1), 0);
    // Three paths with no item: a row past the end, a section past the end, and a path of a single
    // index, which has no row at all.
    for (Ref<NSIndexPath> path : {indexPathForRow_inSection(100000, 1), indexPathForRow_inSection(0, 7),
                                  make<NSIndexPath>(std::vector<NSUInteger>{0})}) {
        Ref<UITableViewCell> cell = list->tableView_cellForRowAtIndexPath(table, path);
        // No reuse identifier shows that the cell is a blank one and not one of the list's own.
        EXPECT_FALSE(cell->reuseIdentifier());
        EXPECT_FALSE(cell->textLabel()->text());
        // Nothing is expected of the call except that it returns.
        list->tableView_didSelectRowAtIndexPath(table, path);
    }
    // A pane that no slice pushed builds nothing.
    Ref<YJIFontInspectorPane> orphan = make<YJIFontInspectorPane>();
    orphan->updateInterfaceFromInspectedObjects(YJIInspectorUpdateReasonDefault);
    EXPECT_FALSE(orphan->sections());
}
