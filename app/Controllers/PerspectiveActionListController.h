#pragma once
// A perspective's actions as an outline list: the tasks that pass its filters and search text,
// in groups by its grouping (by context, project, a day, the flag, or all in one), the groups
// ordered by the grouping and their tasks by the perspective's sort order. Each group is a
// top-level node; a group that keeps its key from one update to the next keeps its node, with
// its expansion state, while its title stays too; two groups of the same title stay two nodes.
#include <map>
#include <string>

#include "app/Controllers/OutlineController.h"

class TQMPerspective;

class PerspectiveActionListController : public OutlineController {
    VORN_DECLARE_CLASS(PerspectiveActionListController)
public:
    NSString* objectPropertyNameForArchiveDictionary() override { return NS("perspective"); }
    bool acceptsArchivedTarget(NSObject* value) override;

    TQMPerspective* perspective() const { return _perspective; }
    // Only kept: the list shows it on its next update.
    void setPerspective(TQMPerspective* perspective) { _perspective = perspective; }

    bool viewItemEnabled() override { return false; }
    bool plusItemEnabled() override { return true; }
    bool onlyShowAddAction() override { return true; }
    bool shouldShowAddAction() override { return false; }
    void updateOutlineNodes() override;
    void placeholderViewWillAppear() override;

private:
    Ref<TQMPerspective> _perspective;
    // The previous update's nodes by group key.
    std::map<std::string, Ref<OutlineNode>> _nodesByGroupKey;
};
