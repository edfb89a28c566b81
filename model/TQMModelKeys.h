/*
 * Consists of inline constants, which have one definition across the whole program, so a name has
 * the same address wherever the header is included. That address matters: the loading of the model
 * interns the strings handed out by TQMModelPropertyNames, and a property's name can then be
 * compared with a constant by pointer. A new property of the model therefore needs both a constant
 * and a place in that array. Status words, settings and the computed note and task keys stay
 * outside the array.
 */
#pragma once
// The names of the task model: its entities, the properties of the model file "Vornix.xvyv", the
// keys the model's classes answer besides, the status words and the settings the model reads.
// One constant per name, shared by every entity that has a property of that name. The loading
// of the model interns the property names first, so that the model's own names are these
// string objects (TQMModelPropertyNames).
#include <span>

#include "platform/Foundation/NSString.h"

// Entity names.
inline constexpr NSString* TQMTaskEntityName = NS("Task");
// The entity whose primary key is pk; the other six use persistentIdentifier. A project info and
// its task are deleted together, since the delete rule cascades in both directions.
inline constexpr NSString* TQMProjectInfoEntityName = NS("ProjectInfo");
// Deleting a context clears the context of its tasks and the parent of its child contexts, since
// both relationships nullify; the objects it held stay.
inline constexpr NSString* TQMContextEntityName = NS("Context");
// Deletion nullifies here too: subfolders and project infos outlive the folder that held them.
inline constexpr NSString* TQMFolderEntityName = NS("Folder");
inline constexpr NSString* TQMAttachmentEntityName = NS("Attachment");
// A setting's primary key is its own name, for example DueSoonInterval, so a second object of the
// same name in one database fails when it is saved.
inline constexpr NSString* TQMSettingEntityName = NS("Setting");
inline constexpr NSString* TQMPerspectiveEntityName = NS("Perspective");

// Properties of the dated objects (every entity but "ProjectInfo").
inline constexpr NSString* TQMPersistentIdentifierKey = NS("persistentIdentifier");
// A save accepts null for this date, for dateModified and for creationOrdinal.
inline constexpr NSString* TQMDateAddedKey = NS("dateAdded");
inline constexpr NSString* TQMDateModifiedKey = NS("dateModified");
inline constexpr NSString* TQMCreationOrdinalKey = NS("creationOrdinal");

// Properties of named and tree objects (tasks, contexts and folders).
inline constexpr NSString* TQMNameKey = NS("name");
// The note as a property of the model, unlike noteXMLElement, plainTextNote and noteExists, which
// objects answer by code.
inline constexpr NSString* TQMNoteXMLDataKey = NS("noteXMLData");
// A signed 32-bit number, 0 in a new object, that orders the object within its rankContainer. A
// change leaves the object's own modification date alone and gives the container the save date
// instead.
inline constexpr NSString* TQMRankKey = NS("rank");
// Derived: the ranks from the outermost container down to the object, with 2147483648 added to
// make them unsigned. Rank 1 inside a top container of rank 0 gives the path 2147483648,
// 2147483649.
inline constexpr NSString* TQMRankPathKey = NS("rankPath");
// Derived and read-only, put together from the container names on request and not kept in the
// object.
inline constexpr NSString* TQMHierarchicalNameKey = NS("hierarchicalName");
inline constexpr NSString* TQMChildrenCountKey = NS("childrenCount");
// A move to another parent does not touch the child's modification date, but it does count as a
// change of the parent that gains the child.
inline constexpr NSString* TQMParentKey = NS("parent");
// Derived, yet it counts for the modification date, unlike the other derived names of tasks and
// contexts. Deleting a task cascades to its children, while contexts and folders nullify theirs.
inline constexpr NSString* TQMChildrenKey = NS("children");
inline constexpr NSString* TQMAttachmentsKey = NS("attachments");

// Properties of active objects (contexts and folders).
inline constexpr NSString* TQMActiveKey = NS("active");
inline constexpr NSString* TQMEffectiveActiveKey = NS("effectiveActive");

// Properties of tasks.
inline constexpr NSString* TQMInInboxKey = NS("inInbox");
inline constexpr NSString* TQMDateToStartKey = NS("dateToStart");
inline constexpr NSString* TQMDateDueKey = NS("dateDue");
inline constexpr NSString* TQMDateCompletedKey = NS("dateCompleted");
inline constexpr NSString* TQMFlaggedKey = NS("flagged");
inline constexpr NSString* TQMEstimatedMinutesKey = NS("estimatedMinutes");
inline constexpr NSString* TQMSequentialKey = NS("sequential");
inline constexpr NSString* TQMCompleteWhenChildrenCompleteKey = NS("completeWhenChildrenComplete");
inline constexpr NSString* TQMRepetitionRuleStringKey = NS("repetitionRuleString");
inline constexpr NSString* TQMRepetitionMethodStringKey = NS("repetitionMethodString");
// The older interval form of a task's repetition, validated on its way in.
inline constexpr NSString* TQMRepetitionStringKey = NS("repetitionString");
inline constexpr NSString* TQMCompletedPopulationKey = NS("completedPopulation");
inline constexpr NSString* TQMContextKey = NS("context");
inline constexpr NSString* TQMProjectInfoKey = NS("projectInfo");
// From here to effectiveContainingProjectInfoRemaining the names are derived, 21 in all, and a
// change to them leaves the modification date alone. The model test lists the same 21 in
// kTaskDerived, so a name added to this run has to be added there as well.
inline constexpr NSString* TQMContainingProjectInfoKey = NS("containingProjectInfo");
inline constexpr NSString* TQMNextTaskOfProjectInfoKey = NS("nextTaskOfProjectInfo");
inline constexpr NSString* TQMChildrenCountAvailableKey = NS("childrenCountAvailable");
inline constexpr NSString* TQMChildrenCountCompletedKey = NS("childrenCountCompleted");
inline constexpr NSString* TQMHasCompletedDescendantKey = NS("hasCompletedDescendant");
inline constexpr NSString* TQMHasFlaggedTaskInTreeKey = NS("hasFlaggedTaskInTree");
inline constexpr NSString* TQMMinimumEstimateInTreeKey = NS("minimumEstimateInTree");
inline constexpr NSString* TQMMaximumEstimateInTreeKey = NS("maximumEstimateInTree");
inline constexpr NSString* TQMHasUnestimatedLeafTaskInTreeKey = NS("hasUnestimatedLeafTaskInTree");
inline constexpr NSString* TQMBlockedKey = NS("blocked");
inline constexpr NSString* TQMBlockedByFutureStartDateKey = NS("blockedByFutureStartDate");
inline constexpr NSString* TQMIsDueSoonKey = NS("isDueSoon");
inline constexpr NSString* TQMIsOverdueKey = NS("isOverdue");
inline constexpr NSString* TQMContainsNextTaskKey = NS("containsNextTask");
inline constexpr NSString* TQMContainingProjectContainsSingletonsKey = NS("containingProjectContainsSingletons");
inline constexpr NSString* TQMEffectiveDateToStartKey = NS("effectiveDateToStart");
inline constexpr NSString* TQMEffectiveDateDueKey = NS("effectiveDateDue");
inline constexpr NSString* TQMEffectiveFlaggedKey = NS("effectiveFlagged");
inline constexpr NSString* TQMEffectiveInInboxKey = NS("effectiveInInbox");
inline constexpr NSString* TQMEffectiveContainingProjectInfoActiveKey = NS("effectiveContainingProjectInfoActive");
inline constexpr NSString* TQMEffectiveContainingProjectInfoRemainingKey = NS("effectiveContainingProjectInfoRemaining");

// Properties of project infos.
inline constexpr NSString* TQMPKKey = NS("pk");
// Deleting a project info cascades to this task. The info also answers the task's attribute names
// by reading and writing it.
inline constexpr NSString* TQMTaskKey = NS("task");
// Moving a project info to another folder leaves its own modification date alone, while the folder
// it leaves and the folder it joins both count as changed.
inline constexpr NSString* TQMFolderKey = NS("folder");
// The accepted words depend on the class: project infos take four, contexts leave out done, and
// folders leave out both done and inactive.
inline constexpr NSString* TQMStatusKey = NS("status");
inline constexpr NSString* TQMContainsSingletonActionsKey = NS("containsSingletonActions");
inline constexpr NSString* TQMLastReviewDateKey = NS("lastReviewDate");
inline constexpr NSString* TQMNextReviewDateKey = NS("nextReviewDate");
inline constexpr NSString* TQMReviewRepetitionStringKey = NS("reviewRepetitionString");
// This name and those after it, down to taskBlockedByFutureStartDate, are derived, eleven in all,
// and do not move the modification date.
inline constexpr NSString* TQMNextTaskKey = NS("nextTask");
inline constexpr NSString* TQMContainedTasksKey = NS("containedTasks");
inline constexpr NSString* TQMMinimumDueDateKey = NS("minimumDueDate");
// This name and the next two also serve folders as derived counts; numberOfRemainingTasks does
// not.
inline constexpr NSString* TQMNumberOfOverdueTasksKey = NS("numberOfOverdueTasks");
inline constexpr NSString* TQMNumberOfDueSoonTasksKey = NS("numberOfDueSoonTasks");
inline constexpr NSString* TQMNumberOfAvailableTasksKey = NS("numberOfAvailableTasks");
inline constexpr NSString* TQMNumberOfRemainingTasksKey = NS("numberOfRemainingTasks");
inline constexpr NSString* TQMFolderEffectiveActiveKey = NS("folderEffectiveActive");
inline constexpr NSString* TQMTaskDateToStartKey = NS("taskDateToStart");
inline constexpr NSString* TQMTaskBlockedKey = NS("taskBlocked");
inline constexpr NSString* TQMTaskBlockedByFutureStartDateKey = NS("taskBlockedByFutureStartDate");

// Properties of contexts.
inline constexpr NSString* TQMAllowsNextActionKey = NS("allowsNextAction");
inline constexpr NSString* TQMLocationNameKey = NS("locationName");
inline constexpr NSString* TQMLatitudeKey = NS("latitude");
inline constexpr NSString* TQMLongitudeKey = NS("longitude");
inline constexpr NSString* TQMAltitudeKey = NS("altitude");
inline constexpr NSString* TQMRadiusKey = NS("radius");
inline constexpr NSString* TQMNotificationFlagsKey = NS("notificationFlags");
// Derived, and nullified on deletion, so that a task survives its context.
inline constexpr NSString* TQMTasksKey = NS("tasks");
inline constexpr NSString* TQMRemainingTaskCountKey = NS("remainingTaskCount");
inline constexpr NSString* TQMAvailableTaskCountKey = NS("availableTaskCount");
inline constexpr NSString* TQMLocalNumberOfDueSoonTasksKey = NS("localNumberOfDueSoonTasks");
inline constexpr NSString* TQMLocalNumberOfOverdueTasksKey = NS("localNumberOfOverdueTasks");
inline constexpr NSString* TQMTotalNumberOfDueSoonTasksKey = NS("totalNumberOfDueSoonTasks");
inline constexpr NSString* TQMTotalNumberOfOverdueTasksKey = NS("totalNumberOfOverdueTasks");

// Properties of folders (their counts share the project infos' names).
inline constexpr NSString* TQMProjectInfosKey = NS("projectInfos");

// Properties of attachments.
inline constexpr NSString* TQMPreviewPNGDataKey = NS("previewPNGData");
// The one derived property of an attachment.
inline constexpr NSString* TQMContainingTransactionHintKey = NS("containingTransactionHint");
inline constexpr NSString* TQMRootMembersKey = NS("rootMembers");
inline constexpr NSString* TQMOriginalFileWrapperKey = NS("originalFileWrapper");
inline constexpr NSString* TQMPerspectiveKey = NS("perspective");

// Properties of settings and perspectives.
inline constexpr NSString* TQMValueDataKey = NS("valueData");

// Keys that contexts and folders answer from "active" and "effectiveActive".
inline constexpr NSString* TQMHiddenKey = NS("hidden");
// Interned with the model's names, although effectiveActive is the property behind it.
inline constexpr NSString* TQMEffectiveHiddenKey = NS("effectiveHidden");

// Keys that objects answer without a property of the model.
inline constexpr NSString* TQMNoteXMLElementKey = NS("noteXMLElement");
inline constexpr NSString* TQMPlainTextNoteKey = NS("plainTextNote");
inline constexpr NSString* TQMNoteExistsKey = NS("noteExists");
inline constexpr NSString* TQMEstimatedTimeSpanKey = NS("estimatedTimeSpan");
inline constexpr NSString* TQMFlaggedEffectiveBooleanStateKey = NS("flaggedEffectiveBooleanState");
inline constexpr NSString* TQMRepeatsKey = NS("repeats");

// The status words of projects, contexts and folders.
inline constexpr NSString* TQMStatusActive = NS("active");
// Allowed for project infos and contexts, but not for folders.
inline constexpr NSString* TQMStatusInactive = NS("inactive");
// Not among the allowed words of contexts or folders.
inline constexpr NSString* TQMStatusDone = NS("done");
inline constexpr NSString* TQMStatusDropped = NS("dropped");

// The settings that the model reads.
inline constexpr NSString* TQMTaskDefaultSequentialSetting = NS("TQMTaskDefaultSequential");
inline constexpr NSString* TQMCompleteWhenLastItemCompleteSetting = NS("TQMCompleteWhenLastItemComplete");
inline constexpr NSString* TQMProjectInfoReviewRepetitionStringSetting = NS("ProjectInfoReviewRepetitionString");
inline constexpr NSString* TQMDueSoonIntervalSetting = NS("DueSoonInterval");
inline constexpr NSString* TQMInboxIsActiveSetting = NS("InboxIsActive");
inline constexpr NSString* TQMDefaultDueTimeSetting = NS("DefaultDueTime");
// Put after each container name when a hierarchical name is built. If the setting holds no text,
// the names are joined directly: Home and Garden give HomeGarden.
inline constexpr NSString* TQMNamedObjectHierarchicalNameSeparatorSetting = NS("TQMNamedObjectHierarchicalNameSeparator");
inline constexpr NSString* TQMProcessCompletedInboxItemsSetting = NS("TQMProcessCompletedInboxItems");
inline constexpr NSString* TQMRequiredRelationshipToProcessInboxItemSetting =
    NS("TQMRequiredRelationshipToProcessInboxItem");
inline constexpr NSString* TQMDefaultSingletonProjectPersistentIdentifierSetting =
    NS("TQMDefaultSingletonProjectPersistentIdentifier");

// Every property name of the model, with "hidden", "effectiveHidden" and the status key: the
// names the loading of the model interns.
inline std::span<NSString* const> TQMModelPropertyNames() {
    // Static, so the span handed out stays valid for the life of the process.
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
