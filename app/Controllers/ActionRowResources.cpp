/*
 * Fills the row resources in one function-local static, so the lookups by name run in the first
 * call of shared() and later calls return the same constant set.
 */
#include "app/Controllers/ActionRowResources.h"

namespace {

// ActionView also passes this size as the minimum when measuring titles, bold or not, so both
// title fonts must keep it for long titles to truncate instead of shrinking.
constexpr CGFloat TitleFontSize = 18;
constexpr CGFloat SmallFontSize = 14;
constexpr NSInteger BackgroundLeftCap = 50;

// The cap keeps the left 50 points unstretched and the next point fills the extra width. A
// 60-point image in a 320-point row keeps 50 + 9 points and stretches one across 261.
Ref<UIImage> stretchable(NSString* name) {
    Ref<UIImage> image = UIImage::imageNamed(name);
    return image ? image->stretchableImageWithLeftCapWidth_topCapHeight(BackgroundLeftCap, 0) : nullptr;
}

}  // namespace

const ActionRowResources& ActionRowResources::shared() {
    // The lambda fills the fields one by one while the finished set stays const.
    static const ActionRowResources loaded = [] {
        ActionRowResources r;
        r.titleFont = UIFont::fontWithName_size(NS("HelveticaNeue"), TitleFontSize);
        r.boldTitleFont = UIFont::fontWithName_size(NS("HelveticaNeue-Bold"), TitleFontSize);
        r.containerFont = UIFont::fontWithName_size(NS("HelveticaNeue"), SmallFontSize);
        r.dateFont = UIFont::fontWithName_size(NS("HelveticaNeue"), SmallFontSize);
        r.noteFont = UIFont::fontWithName_size(NS("HelveticaNeue"), SmallFontSize);
        r.note = UIImage::imageNamed(NS("Note.png"));
        r.noteSelected = UIImage::imageNamed(NS("NoteSelected.png"));
        r.attachment = UIImage::imageNamed(NS("Attachment.png"));
        r.attachmentSelected = UIImage::imageNamed(NS("AttachmentSelected.png"));
        r.rowBackground = stretchable(NS("ActionCellBackground.png"));
        r.subtaskBackground = stretchable(NS("ActionCellSubTaskBackground.png"));
        r.selectedBackground = stretchable(NS("SelectedActionBackground.png"));
        r.flag = UIImage::imageNamed(NS("DanglingFlag.png"));
        r.inheritedFlag = UIImage::imageNamed(NS("DanglingFlagInherited.png"));
        r.unchecked = UIImage::imageNamed(NS("Unchecked.png"));
        r.checking = UIImage::imageNamed(NS("Checking.png"));
        r.checked = UIImage::imageNamed(NS("Checked.png"));
        return r;
    }();
    return loaded;
}
