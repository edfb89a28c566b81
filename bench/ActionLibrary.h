#pragma once
// A library of projects full of actions, as a long-used database holds: contexts, active
// projects at the top level and their actions, each action in one of the contexts. Inserted into
// an editing context without undo steps; the caller saves.
#include <string>
#include <vector>

#include "model/TQMEditingContext.h"
#include "model/TQMModelKeys.h"
#include "model/TQMProjectInfo.h"
#include "model/TestSupport/TQMTestObjects.h"
#include "platform/Foundation/NSUndoManager.h"

namespace vorn_bench {

struct ActionLibrary {
    int contexts = 50;
    int projects = 100;
    int actionsPerProject = 100;

    // The projects' root tasks, in rank order.
    std::vector<TQMTask*> insertInto(TQMEditingContext* context) const {
        NSUndoManager* undo = context->undoManager();
        if (undo)
            undo->disableUndoRegistration();
        std::vector<VYVObject*> madeContexts;
        for (int index = 0; index < contexts; ++index)
            madeContexts.push_back(tqm_test::insertNamedTestObject(
                context, TQMContextEntityName, ("context " + std::to_string(index)).c_str(),
                {{TQMRankKey, NSNumber::numberWithInteger(index)}}));
        std::vector<TQMTask*> roots;
        for (int project = 0; project < projects; ++project) {
            const std::string name = "project " + std::to_string(project);
            TQMTask* root = tqm_test::insertTestTask(context, name.c_str(), {{TQMRankKey, NSNumber::numberWithInteger(project)}});
            tqm_test::insertTestObject(context, TQMProjectInfoEntityName, name.c_str(),
                                       {{TQMStatusKey, TQMStatusActive}, {TQMTaskKey, root}});
            for (int action = 0; action < actionsPerProject; ++action) {
                const int number = project * actionsPerProject + action;
                tqm_test::insertTestTask(context, ("action " + std::to_string(number)).c_str(),
                                         {{TQMParentKey, root},
                                          {TQMRankKey, NSNumber::numberWithInteger(action)},
                                          {TQMContextKey, madeContexts[size_t(number % contexts)]}});
            }
            roots.push_back(root);
        }
        if (undo)
            undo->enableUndoRegistration();
        return roots;
    }
};

}  // namespace vorn_bench
