#pragma once
// The names of the task model: its entities, the properties of the model file "Vornix.xvyv", the
// keys the model's classes answer besides, the status words and the settings the model reads.
// One constant per name, shared by every entity that has a property of that name. The loading
// of the model interns the property names first, so that the model's own names are these
// string objects (TQMModelPropertyNames).
#include <span>

#include "platform/Foundation/NSString.h"

// Entity names.
inline NSString* const TQMTaskEntityName = NS("Task");
inline NSString* const TQMProjectInfoEntityName = NS("ProjectInfo");
inline NSString* const TQMContextEntityName = NS("Context");
inline NSString* const TQMFolderEntityName = NS("Folder");
inline NSString* const TQMAttachmentEntityName = NS("Attachment");
inline NSString* const TQMSettingEntityName = NS("Setting");
inline NSString* const TQMPerspectiveEntityName = NS("Perspective");

// Properties of the dated objects (every entity but "ProjectInfo").
inline NSString* const TQMPersistentIdentifierKey = NS("persistentIdentifier");
inline NSString* const TQMDateAddedKey = NS("dateAdded");
inline NSString* const TQMDateModifiedKey = NS("dateModified");
inline NSString* const TQMCreationOrdinalKey = NS("creationOrdinal");

// Properties of named and tree objects (tasks, contexts and folders).
inline NSString* const TQMNameKey = NS("name");
inline NSString* const TQMNoteXMLDataKey = NS("noteXMLData");
inline NSString* const TQMRankKey = NS("rank");
inline NSString* const TQMRankPathKey = NS("rankPath");
inline NSString* const TQMHierarchicalNameKey = NS("hierarchicalName");
inline NSString* const TQMChildrenCountKey = NS("childrenCount");
inline NSString* const TQMParentKey = NS("parent");
inline NSString* const TQMChildrenKey = NS("children");
inline NSString* const TQMAttachmentsKey = NS("attachments");

// Properties of active objects (contexts and folders).
inline NSString* const TQMActiveKey = NS("active");
inline NSString* const TQMEffectiveActiveKey = NS("effectiveActive");

// Properties of tasks.
inline NSString* const TQMInInboxKey = NS("inInbox");
inline NSString* const TQMDateToStartKey = NS("dateToStart");
inline NSString* const TQMDateDueKey = NS("dateDue");
inline NSString* const TQMDateCompletedKey = NS("dateCompleted");
inline NSString* const TQMFlaggedKey = NS("flagged");
inline NSString* const TQMEstimatedMinutesKey = NS("estimatedMinutes");
inline NSString* const TQMSequentialKey = NS("sequential");
inline NSString* const TQMCompleteWhenChildrenCompleteKey = NS("completeWhenChildrenComplete");
inline NSString* const TQMRepetitionRuleStringKey = NS("repetitionRuleString");
inline NSString* const TQMRepetitionMethodStringKey = NS("repetitionMethodString");
// The older interval form of a task's repetition, validated on its way in.
inline NSString* const TQMRepetitionStringKey = NS("repetitionString");
inline NSString* const TQMCompletedPopulationKey = NS("completedPopulation");
inline NSString* const TQMContextKey = NS("context");
inline NSString* const TQMProjectInfoKey = NS("projectInfo");
inline NSString* const TQMContainingProjectInfoKey = NS("containingProjectInfo");
inline NSString* const TQMNextTaskOfProjectInfoKey = NS("nextTaskOfProjectInfo");
inline NSString* const TQMChildrenCountAvailableKey = NS("childrenCountAvailable");
inline NSString* const TQMChildrenCountCompletedKey = NS("childrenCountCompleted");
inline NSString* const TQMHasCompletedDescendantKey = NS("hasCompletedDescendant");
inline NSString* const TQMHasFlaggedTaskInTreeKey = NS("hasFlaggedTaskInTree");
inline NSString* const TQMMinimumEstimateInTreeKey = NS("minimumEstimateInTree");
inline NSString* const TQMMaximumEstimateInTreeKey = NS("maximumEstimateInTree");
inline NSString* const TQMHasUnestimatedLeafTaskInTreeKey = NS("hasUnestimatedLeafTaskInTree");
inline NSString* const TQMBlockedKey = NS("blocked");
inline NSString* const TQMBlockedByFutureStartDateKey = NS("blockedByFutureStartDate");
inline NSString* const TQMIsDueSoonKey = NS("isDueSoon");
inline NSString* const TQMIsOverdueKey = NS("isOverdue");
inline NSString* const TQMContainsNextTaskKey = NS("containsNextTask");
inline NSString* const TQMContainingProjectContainsSingletonsKey = NS("containingProjectContainsSingletons");
inline NSString* const TQMEffectiveDateToStartKey = NS("effectiveDateToStart");
inline NSString* const TQMEffectiveDateDueKey = NS("effectiveDateDue");
inline NSString* const TQMEffectiveFlaggedKey = NS("effectiveFlagged");
inline NSString* const TQMEffectiveInInboxKey = NS("effectiveInInbox");
inline NSString* const TQMEffectiveContainingProjectInfoActiveKey = NS("effectiveContainingProjectInfoActive");
inline NSString* const TQMEffectiveContainingProjectInfoRemainingKey = NS("effectiveContainingProjectInfoRemaining");

// Properties of project infos.
inline NSString* const TQMPKKey = NS("pk");
inline NSString* const TQMTaskKey = NS("task");
inline NSString* const TQMFolderKey = NS("folder");
inline NSString* const TQMStatusKey = NS("status");
inline NSString* const TQMContainsSingletonActionsKey = NS("containsSingletonActions");
inline NSString* const TQMLastReviewDateKey = NS("lastReviewDate");
inline NSString* const TQMNextReviewDateKey = NS("nextReviewDate");
inline NSString* const TQMReviewRepetitionStringKey = NS("reviewRepetitionString");
inline NSString* const TQMNextTaskKey = NS("nextTask");
inline NSString* const TQMContainedTasksKey = NS("containedTasks");
inline NSString* const TQMMinimumDueDateKey = NS("minimumDueDate");
inline NSString* const TQMNumberOfOverdueTasksKey = NS("numberOfOverdueTasks");
inline NSString* const TQMNumberOfDueSoonTasksKey = NS("numberOfDueSoonTasks");
inline NSString* const TQMNumberOfAvailableTasksKey = NS("numberOfAvailableTasks");
inline NSString* const TQMNumberOfRemainingTasksKey = NS("numberOfRemainingTasks");
inline NSString* const TQMFolderEffectiveActiveKey = NS("folderEffectiveActive");
inline NSString* const TQMTaskDateToStartKey = NS("taskDateToStart");
inline NSString* const TQMTaskBlockedKey = NS("taskBlocked");
inline NSString* const TQMTaskBlockedByFutureStartDateKey = NS("taskBlockedByFutureStartDate");

// Properties of contexts.
inline NSString* const TQMAllowsNextActionKey = NS("allowsNextAction");
inline NSString* const TQMLocationNameKey = NS("locationName");
inline NSString* const TQMLatitudeKey = NS("latitude");
inline NSString* const TQMLongitudeKey = NS("longitude");
inline NSString* const TQMAltitudeKey = NS("altitude");
inline NSString* const TQMRadiusKey = NS("radius");
inline NSString* const TQMNotificationFlagsKey = NS("notificationFlags");
inline NSString* const TQMTasksKey = NS("tasks");
inline NSString* const TQMRemainingTaskCountKey = NS("remainingTaskCount");
inline NSString* const TQMAvailableTaskCountKey = NS("availableTaskCount");
inline NSString* const TQMLocalNumberOfDueSoonTasksKey = NS("localNumberOfDueSoonTasks");
inline NSString* const TQMLocalNumberOfOverdueTasksKey = NS("localNumberOfOverdueTasks");
inline NSString* const TQMTotalNumberOfDueSoonTasksKey = NS("totalNumberOfDueSoonTasks");
inline NSString* const TQMTotalNumberOfOverdueTasksKey = NS("totalNumberOfOverdueTasks");

// Properties of folders (their counts share the project infos' names).
inline NSString* const TQMProjectInfosKey = NS("projectInfos");

// Properties of attachments.
inline NSString* const TQMPreviewPNGDataKey = NS("previewPNGData");
inline NSString* const TQMContainingTransactionHintKey = NS("containingTransactionHint");
inline NSString* const TQMRootMembersKey = NS("rootMembers");
inline NSString* const TQMOriginalFileWrapperKey = NS("originalFileWrapper");
inline NSString* const TQMPerspectiveKey = NS("perspective");

// Properties of settings and perspectives.
inline NSString* const TQMValueDataKey = NS("valueData");

// Keys that contexts and folders answer from "active" and "effectiveActive".
inline NSString* const TQMHiddenKey = NS("hidden");
inline NSString* const TQMEffectiveHiddenKey = NS("effectiveHidden");

// Keys that objects answer without a property of the model.
inline NSString* const TQMNoteXMLElementKey = NS("noteXMLElement");
inline NSString* const TQMPlainTextNoteKey = NS("plainTextNote");
inline NSString* const TQMNoteExistsKey = NS("noteExists");
inline NSString* const TQMEstimatedTimeSpanKey = NS("estimatedTimeSpan");
inline NSString* const TQMFlaggedEffectiveBooleanStateKey = NS("flaggedEffectiveBooleanState");
inline NSString* const TQMRepeatsKey = NS("repeats");

// The status words of projects, contexts and folders.
inline NSString* const TQMStatusActive = NS("active");
inline NSString* const TQMStatusInactive = NS("inactive");
inline NSString* const TQMStatusDone = NS("done");
inline NSString* const TQMStatusDropped = NS("dropped");

// The settings that the model reads.
inline NSString* const TQMTaskDefaultSequentialSetting = NS("TQMTaskDefaultSequential");
inline NSString* const TQMCompleteWhenLastItemCompleteSetting = NS("TQMCompleteWhenLastItemComplete");
inline NSString* const TQMProjectInfoReviewRepetitionStringSetting = NS("ProjectInfoReviewRepetitionString");
inline NSString* const TQMDueSoonIntervalSetting = NS("DueSoonInterval");
inline NSString* const TQMInboxIsActiveSetting = NS("InboxIsActive");
inline NSString* const TQMDefaultDueTimeSetting = NS("DefaultDueTime");
inline NSString* const TQMNamedObjectHierarchicalNameSeparatorSetting = NS("TQMNamedObjectHierarchicalNameSeparator");
inline NSString* const TQMProcessCompletedInboxItemsSetting = NS("TQMProcessCompletedInboxItems");
inline NSString* const TQMRequiredRelationshipToProcessInboxItemSetting =
    NS("TQMRequiredRelationshipToProcessInboxItem");
inline NSString* const TQMDefaultSingletonProjectPersistentIdentifierSetting =
    NS("TQMDefaultSingletonProjectPersistentIdentifier");

// Every property name of the model, with "hidden", "effectiveHidden" and the status key: the
// names the loading of the model interns.
inline std::span<NSString* const> TQMModelPropertyNames() {
    static NSString* const names[] = {
        TQMPersistentIdentifierKey, TQMDateAddedKey, TQMDateModifiedKey, TQMCreationOrdinalKey, TQMNameKey,
        TQMNoteXMLDataKey, TQMRankKey, TQMRankPathKey, TQMHierarchicalNameKey, TQMChildrenCountKey, TQMParentKey,
        TQMChildrenKey, TQMAttachmentsKey, TQMActiveKey, TQMEffectiveActiveKey, TQMInInboxKey, TQMDateToStartKey,
        TQMDateDueKey, TQMDateCompletedKey, TQMFlaggedKey, TQMEstimatedMinutesKey, TQMSequentialKey,
        TQMCompleteWhenChildrenCompleteKey, TQMRepetitionRuleStringKey, TQMRepetitionMethodStringKey,
        TQMContextKey, TQMProjectInfoKey, TQMContainingProjectInfoKey, TQMNextTaskOfProjectInfoKey,
        TQMChildrenCountAvailableKey, TQMChildrenCountCompletedKey, TQMHasCompletedDescendantKey,
        TQMHasFlaggedTaskInTreeKey, TQMMinimumEstimateInTreeKey, TQMMaximumEstimateInTreeKey,
        TQMHasUnestimatedLeafTaskInTreeKey, TQMBlockedKey, TQMBlockedByFutureStartDateKey, TQMIsDueSoonKey,
        TQMIsOverdueKey, TQMContainsNextTaskKey, TQMContainingProjectContainsSingletonsKey,
        TQMEffectiveDateToStartKey, TQMEffectiveDateDueKey, TQMEffectiveFlaggedKey, TQMEffectiveInInboxKey,
        TQMEffectiveContainingProjectInfoActiveKey, TQMEffectiveContainingProjectInfoRemainingKey, TQMPKKey,
        TQMTaskKey, TQMFolderKey, TQMStatusKey, TQMContainsSingletonActionsKey, TQMLastReviewDateKey,
        TQMNextReviewDateKey, TQMReviewRepetitionStringKey, TQMNextTaskKey, TQMContainedTasksKey,
        TQMMinimumDueDateKey, TQMNumberOfOverdueTasksKey, TQMNumberOfDueSoonTasksKey, TQMNumberOfAvailableTasksKey,
        TQMNumberOfRemainingTasksKey, TQMFolderEffectiveActiveKey, TQMTaskDateToStartKey, TQMTaskBlockedKey,
        TQMTaskBlockedByFutureStartDateKey, TQMAllowsNextActionKey, TQMLocationNameKey, TQMLatitudeKey,
        TQMLongitudeKey, TQMAltitudeKey, TQMRadiusKey, TQMNotificationFlagsKey, TQMTasksKey,
        TQMRemainingTaskCountKey, TQMAvailableTaskCountKey, TQMLocalNumberOfDueSoonTasksKey,
        TQMLocalNumberOfOverdueTasksKey, TQMTotalNumberOfDueSoonTasksKey, TQMTotalNumberOfOverdueTasksKey,
        TQMProjectInfosKey, TQMPreviewPNGDataKey, TQMContainingTransactionHintKey, TQMRootMembersKey,
        TQMOriginalFileWrapperKey, TQMPerspectiveKey, TQMValueDataKey, TQMHiddenKey, TQMEffectiveHiddenKey,
    };
    return names;
}
