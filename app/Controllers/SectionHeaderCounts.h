#pragma once
// What a section header's count line says: how many actions its folder, project, context or the
// inbox holds under a view style, and how many of them are due soon and overdue.
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSString.h"

class OutlineNode;
class TQMFolder;
class TQMProjectInfo;

struct SectionHeaderCounts {
    NSInteger viewStyle = 3;
    NSInteger count = 0;
    NSInteger dueSoon = 0;
    NSInteger overdue = 0;
    // A project whose own task is due soon or overdue; it is taken out of the badges.
    bool projectDueSoon = false;
    bool projectOverdue = false;
    bool isInbox = false;
};

namespace SectionHeaderCounting {

// Adds the project's countable actions under the style; the project itself counts when asked.
void addCountsForProject(TQMProjectInfo* project, NSInteger viewStyle, NSInteger& total, bool countsProject);
// Adds every project of the folder and its sub-folders, each project counting itself.
void addCountsForFolder(TQMFolder* folder, NSInteger viewStyle, NSInteger& total);
NSInteger countForInboxItems(NSArray* actions, NSInteger viewStyle);

// The numbers for a node whose represented object is a model object, or the inbox node. The
// list's style is used for folders, projects and contexts.
SectionHeaderCounts countsForNode(OutlineNode* node, NSInteger listViewStyle);

// "3 available", "no next actions" and the like.
Ref<NSString> countText(const SectionHeaderCounts& counts);

}  // namespace SectionHeaderCounting
