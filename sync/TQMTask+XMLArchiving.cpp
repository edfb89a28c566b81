// Tasks and the project element inside a project's task.
#include "foundation/XML/TQXMLCursor.h"
#include "foundation/XML/TQXMLDocument.h"
#include "model/TQMModelKeys.h"
#include "model/TQMFolder.h"
#include "model/TQMProjectInfo.h"
#include "model/TQMRepetitionInterval.h"
#include "model/TQMRepetitionRule.h"
#include "model/TQMTask.h"
#include "object-database/VYVEditingContext.h"
#include "object-database/VYVEntity+VYVEditingContext.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSNumber.h"
#include "sync/TQMModel+XMLArchiving.h"
#include "sync/XMLData/VYVObject+XMLArchiving.h"
#include "sync/XMLData/XMLDocumentWriting.h"
#include "sync/XMLData/XMLExporter.h"
#include "sync/XMLData/XMLImporter.h"

XML_ARCHIVING(TQMTask, TQMTaskXMLArchiving)
XML_ARCHIVING(TQMProjectInfo, TQMProjectInfoXMLArchiving)

namespace {

bool boolForKey(NSObject* object, NSString* key) {
    Ref<NSNumber> number = cast<NSNumber>(object->valueForKey(key));
    return number && number->boolValue();
}

void appendEmptyElementIf(bool condition, TQXMLDocument* document, NSString* name) {
    if (condition)
        XMLDocumentAppendEmptyElement(document, name);
}

// Reads the "project" element the cursor just took into the task's project info, made when the
// task has none yet.
bool readProject(TQMTask* task, TQXMLCursor* cursor, XMLImporter* importer, Ref<NSError>* outError) {
    TQMProjectInfo* project = task->projectInfo();
    if (project) {
        // A project that is already there is set back to its defaults first, so an element absent
        // from the XML means the default and not a value left from an earlier read.
        project->setDefaultAttributeValues();
    } else {
        // The project info takes the task's own identifier as its primary key, so the two objects
        // of one project share it and the XML needs only the task's id.
        Ref<VYVObject> inserted =
            VYVEntity_VYVEditingContext::insertNewObjectForEntityForName_inEditingContext_primaryKey(
                TQMProjectInfoEntityName, task->editingContext(), task->persistentIdentifier());
        VYVObjectSetPrimitiveValueIfChanged(task, TQMProjectInfoKey, inserted, nullptr);
        importer->recordInsertedObject(inserted);
        project = static_cast<TQMProjectInfo*>(inserted.get());
    }
    cursor->openElement();
    bool read = readXML_importer_error(project, cursor, importer, outError);
    // Runs after a failed read as well, so the cursor is back at the level of the task's elements
    // whatever the result.
    cursor->closeElement();
    return read;
}

// A project that arrives without its "project" element has become an action.
bool dropProject(TQMTask* task, Ref<NSError>* outError) {
    TQMProjectInfo* project = task->projectInfo();
    if (!project)
        return true;
    // This reference keeps the project alive once its link to the task is cut. The link goes
    // first, so the object being deleted no longer points at a task that stays.
    Ref<TQMProjectInfo> held = project;
    VYVObjectSetPrimitiveValueIfChanged(held, TQMTaskKey, nullptr, nullptr);
    return task->editingContext()->deleteObject_error(held, outError);
}

// The older repetition text, used only when the task has no rule of its own.
void readLegacyRepetition(TQMTask* task, NSString* repeat) {
    if (!repeat || repeat->length() == 0 || cast<NSString>(task->valueForKey(TQMRepetitionRuleStringKey)))
        return;
    TQMRepetitionInterval interval;
    // Text that does not parse, or an interval that has no rule form, leaves the task without a
    // repetition; the import goes on.
    if (!TQMParseRepetitionString(repeat, &interval))
        return;
    Ref<NSString> rule;
    int32_t method = 0;
    if (!TQMRepetitionRuleFromLegacyRepetition(interval.unit, static_cast<uint32_t>(interval.count), interval.fixed,
                                               interval.qualifier, &rule, &method))
        return;
    XMLObjectSetValueIfGiven(task, TQMRepetitionMethodStringKey, TQMRepetitionMethodName(method));
    XMLObjectSetValueIfGiven(task, TQMRepetitionRuleStringKey, rule);
}

// Works back from the stored rule and method to the older text for the repeat element. Null when
// there is no rule or the rule cannot be put in the older form; the element is then left out.
Ref<NSString> legacyRepetitionOf(TQMTask* task) {
    Ref<NSString> rule = cast<NSString>(task->valueForKey(TQMRepetitionRuleStringKey));
    if (!rule)
        return nullptr;
    int32_t unit = 0;
    uint32_t count = 0;
    bool fixed = false;
    uint8_t qualifier = 0;
    int32_t method = TQMRepetitionMethodFromName(cast<NSString>(task->valueForKey(TQMRepetitionMethodStringKey)));
    if (!TQMRepetitionRuleGetLegacyRepetition(rule, method, &unit, &count, &fixed, &qualifier))
        return nullptr;
    return TQMFormatRepetitionString(unit, count, TQMRepetitionFlags(fixed, qualifier));
}

// An older review interval: a "type" and a "count" attribute on an empty element.
Ref<NSString> reviewIntervalFromAttributes(TQXMLElement* element) {
    // Neither attribute present gives null, so no interval is made up. With one of them the other
    // gets a default: type week alone becomes every 1 week, count 3 alone every 3 days. An
    // unlisted type counts as days too.
    NSString* type = element->attributeNamed(NS("type"));
    NSString* countText = element->attributeNamed(NS("count"));
    if (!type && !countText)
        return nullptr;
    int32_t unit = TQMRepetitionUnitDay;
    if (type && type->isEqualToString(NS("week")))
        unit = TQMRepetitionUnitWeek;
    else if (type && type->isEqualToString(NS("month")))
        unit = TQMRepetitionUnitMonth;
    else if (type && type->isEqualToString(NS("year")))
        unit = TQMRepetitionUnitYear;
    int32_t count = countText ? XMLSaturatedIntegerFromText(countText) : 1;
    // Counts below 1 are raised to 1, so a count of 0 or -2 gives 1 and the cast to unsigned never
    // sees a negative number.
    return TQMFormatRepetitionString(unit, count > 1 ? static_cast<uint32_t>(count) : 1u,
                                     TQMRepetitionFlags(true, 0));
}

}  // namespace

NSString* TQMTaskXMLArchiving::xmlElementName(Class*) { return NS("task"); }

// Takes the elements in the order in which writeContentsXML_exporter_error writes them, so a new
// element needs the same place in both. The project step comes first and settles whether the task
// is a project or an action before the rest is read. A false return stops the read at once and may
// leave the task partly filled.
bool TQMTaskXMLArchiving::readXML_importer_error(VYVObject* object, TQXMLCursor* cursor, XMLImporter* importer,
                                                 Ref<NSError>* outError) {
    auto* task = static_cast<TQMTask*>(object);
    if (XMLCursorTakeNextElementNamed(cursor, NS("project"))) {
        if (!readProject(task, cursor, importer, outError))
            return false;
    } else {
        if (!dropProject(task, outError))
            return false;
        // The inbox element is looked for only when there was no project element, matching the
        // writer, which gives a project no inbox element. A missing element stores nothing here.
        if (XMLCursorTakeNextElementNamed(cursor, NS("inbox")))
            XMLObjectSetValueIfGiven(task, TQMInInboxKey, NSNumber::numberWithBool(true));
    }
    if (!TQMTreeObjectXMLArchiving::readXML_importer_error(task, cursor, importer, outError) ||
        !readRelationship_fromCursor_importer_error(task, TQMContextKey, cursor, importer, outError))
        return false;
    readDateStoringWithKey_fromCursor_elementName_importer_foundElement(task, TQMDateToStartKey, cursor, NS("start"),
                                                                       importer, nullptr);
    readDateStoringWithKey_fromCursor_elementName_importer_foundElement(task, TQMDateDueKey, cursor, NS("due"),
                                                                       importer, nullptr);
    readDateStoringWithKey_fromCursor_elementName_importer_foundElement(task, TQMDateCompletedKey, cursor,
                                                                       NS("completed"), importer, nullptr);
    readIntegerNumber_fromCursor_elementName_importer(task, TQMEstimatedMinutesKey, cursor, NS("estimated-minutes"),
                                                      importer);
    // With a null key the value is read past and not stored on the task; the element is still
    // taken here, in its place before the order element.
    readIntegerNumber_fromCursor_elementName_importer(task, nullptr, cursor, NS("actual-minutes"), importer);
    id order = readStringStoringWithKey_fromCursor_elementName_importer(task, nullptr, cursor, NS("order"), importer);
    // Any text but parallel, and also a missing element, makes the task sequential. The value is
    // stored in both cases, so reading a task again can turn a parallel one back.
    bool parallel = order && static_cast<NSString*>(order.get())->isEqualToString(NS("parallel"));
    XMLObjectSetValueIfGiven(task, TQMSequentialKey, NSNumber::numberWithBool(!parallel));
    readBoolStoringWithKey_fromCursor_elementName_importer(task, TQMFlaggedKey, cursor, NS("flagged"), importer);
    id repeat = readStringStoringWithKey_fromCursor_elementName_importer(task, nullptr, cursor, NS("repeat"), importer);
    // Stored either way: the attribute has no model default, and a task must save without it.
    bool completeWithChildren = readBoolStoringWithKey_fromCursor_elementName_importer(
        task, TQMCompleteWhenChildrenCompleteKey, cursor, NS("completed-by-children"), importer);
    XMLObjectSetValueIfGiven(task, TQMCompleteWhenChildrenCompleteKey, NSNumber::numberWithBool(completeWithChildren));
    readStringStoringWithKey_fromCursor_elementName_importer(task, TQMRepetitionRuleStringKey, cursor,
                                                             NS("repetition-rule"), importer);
    readStringStoringWithKey_fromCursor_elementName_importer(task, TQMRepetitionMethodStringKey, cursor,
                                                             NS("repetition-method"), importer);
    // This has to come last: the repeat element stands before repetition-rule in the XML, and
    // readLegacyRepetition can tell whether the task has a rule of its own only once that one has
    // been read. That is why the text is held in a local until here.
    readLegacyRepetition(task, cast<NSString>(repeat));
    return true;
}

bool TQMTaskXMLArchiving::writeContentsXML_exporter_error(VYVObject* object, TQXMLDocument* document,
                                                          XMLExporter* exporter, Ref<NSError>* outError) {
    auto* task = static_cast<TQMTask*>(object);
    // The project element comes first and holds the project info's own contents, since a project
    // is written inside its task; see replacementObjectForWritingToXML.
    if (TQMProjectInfo* project = task->projectInfo()) {
        if (!writeXML_exporter_error(project, document, exporter, outError))
            return false;
    } else if (task->ownInInbox()) {
        XMLDocumentAppendEmptyElement(document, NS("inbox"));
    }
    if (!TQMTreeObjectXMLArchiving::writeContentsXML_exporter_error(task, document, exporter, outError))
        return false;
    writeRelationship_document_exporter(task, TQMContextKey, document, exporter);
    writeDate_document_elementName_exporter(task, TQMDateToStartKey, document, NS("start"), exporter);
    writeDate_document_elementName_exporter(task, TQMDateDueKey, document, NS("due"), exporter);
    writeDate_document_elementName_exporter(task, TQMDateCompletedKey, document, NS("completed"), exporter);
    writeOptionalIntegerNumber_document_elementName_exporter(task, TQMEstimatedMinutesKey, document,
                                                             NS("estimated-minutes"), exporter);
    if (!boolForKey(task, TQMSequentialKey))
        XMLDocumentAppendElementWithString(document, NS("order"), NS("parallel"));
    writeBool_document_elementName_exporter(task, TQMFlaggedKey, document, NS("flagged"), exporter);
    // Written along with the rule and method below. Where both are read back the rule wins, so the
    // older text matters only to a reader that does not take repetition-rule.
    if (Ref<NSString> repeat = legacyRepetitionOf(task))
        XMLDocumentAppendElementWithString(document, NS("repeat"), repeat);
    writeBool_document_elementName_exporter(task, TQMCompleteWhenChildrenCompleteKey, document,
                                            NS("completed-by-children"), exporter);
    writeString_document_elementName_exporter(task, TQMRepetitionRuleStringKey, document, NS("repetition-rule"),
                                              exporter);
    writeString_document_elementName_exporter(task, TQMRepetitionMethodStringKey, document, NS("repetition-method"),
                                              exporter);
    return true;
}

// Adds values that follow from other objects or from the task's state, such as counts and
// effective dates. The steps of readXML_importer_error here take none of these elements, so
// changing one in the XML does not change the task.
bool TQMTaskXMLArchiving::writeSummaryContentsXML_exporter_error(VYVObject* object, TQXMLDocument* document,
                                                                 XMLExporter* exporter, Ref<NSError>* outError) {
    if (!TQMTreeObjectXMLArchiving::writeSummaryContentsXML_exporter_error(object, document, exporter, outError))
        return false;
    auto* task = static_cast<TQMTask*>(object);
    writeOptionalIntegerNumber_document_elementName_exporter(task, TQMChildrenCountCompletedKey, document,
                                                             NS("completed-children-count"), exporter);
    Ref<TQMProjectInfo> containing = cast<TQMProjectInfo>(task->valueForKey(TQMContainingProjectInfoKey));
    // The project is named by its task's identifier, because the task's element stands for it in
    // the XML. A project info without a task writes nothing.
    if (TQMTask* projectTask = containing ? containing->task() : nullptr)
        XMLDocumentAppendElementWithAttribute(document, NS("containing-project"), NS("idref"),
                                              exporter->identifierStringForObject(projectTask));
    appendEmptyElementIf(boolForKey(task, TQMBlockedKey), document, NS("blocked"));
    appendEmptyElementIf(boolForKey(task, TQMBlockedByFutureStartDateKey), document, NS("future"));
    appendEmptyElementIf(task->valueForKey(TQMNextTaskOfProjectInfoKey) != nullptr, document, NS("next"));
    appendEmptyElementIf(boolForKey(task, TQMEffectiveFlaggedKey), document, NS("effective-flagged"));
    if (!task->completed() && !TQMTask::inInbox(task)) {
        writeDate_document_elementName_exporter(task, TQMEffectiveDateToStartKey, document, NS("effective-start"),
                                                exporter);
        writeDate_document_elementName_exporter(task, TQMEffectiveDateDueKey, document, NS("effective-due"), exporter);
    }
    return true;
}

void TQMTaskXMLArchiving::applyFunctionToReferencedObjects_withContext(VYVObject* object, XMLObjectFunction function,
                                                                       void* context) {
    TQMTreeObjectXMLArchiving::applyFunctionToReferencedObjects_withContext(object, function, context);
    auto* task = static_cast<TQMTask*>(object);
    function(task, task->valueForKey(TQMContextKey), context);
    // The project's references are reported with the task's, since its element lies inside the
    // task's own. The leading :: picks the free function; without it the member of the same name
    // would hide it.
    if (TQMProjectInfo* project = task->projectInfo())
        ::applyFunctionToReferencedObjects_withContext(project, function, context);
}

void TQMTaskXMLArchiving::awakeFromUnarchiveInXMLImporter(VYVObject* object, XMLImporter* importer) {
    TQMTreeObjectXMLArchiving::awakeFromUnarchiveInXMLImporter(object, importer);
    auto* task = static_cast<TQMTask*>(object);
    // A blocked task cannot be the one to do next, so a next-task link that contradicts the
    // blocked state is cut.
    if (task->valueForKey(TQMNextTaskOfProjectInfoKey) && boolForKey(task, TQMBlockedKey))
        VYVObjectSetPrimitiveValueIfChanged(task, TQMNextTaskOfProjectInfoKey, nullptr, nullptr);
    // The flag is the task's own copy of a setting of the containing project. It is stored as
    // false when there is no such project; otherwise a task that left a project of single actions
    // would keep the old true.
    Ref<TQMProjectInfo> containing = cast<TQMProjectInfo>(task->valueForKey(TQMContainingProjectInfoKey));
    bool singletons = containing && boolForKey(containing, TQMContainsSingletonActionsKey);
    VYVObjectSetPrimitiveValueIfChanged(task, TQMContainingProjectContainsSingletonsKey,
                                        NSNumber::numberWithBool(singletons), nullptr);
    // The project takes its folder's state, which the folder's own step may have announced
    // before the project was read.
    if (TQMProjectInfo* project = task->projectInfo())
        project->folderChanged(cast<TQMFolder>(project->valueForKey(TQMFolderKey).get()));
}

NSString* TQMProjectInfoXMLArchiving::xmlElementName(Class*) { return NS("project"); }

// The review steps depend on each other: last-review and review-interval must both be read before
// a missing next review date can be calculated. So next-review is held in a local until the end,
// although it stands between them in the XML.
bool TQMProjectInfoXMLArchiving::readXML_importer_error(VYVObject* object, TQXMLCursor* cursor,
                                                        XMLImporter* importer, Ref<NSError>* outError) {
    auto* project = static_cast<TQMProjectInfo*>(object);
    if (!readRelationship_fromCursor_importer_error(project, TQMFolderKey, cursor, importer, outError))
        return false;
    readBoolStoringWithKey_fromCursor_elementName_importer(project, TQMContainsSingletonActionsKey, cursor,
                                                           NS("singleton"), importer);
    id lastReview = readDateStoringWithKey_fromCursor_elementName_importer_foundElement(
        project, TQMLastReviewDateKey, cursor, NS("last-review"), importer, nullptr);
    id nextReview = readDateStoringWithKey_fromCursor_elementName_importer_foundElement(
        project, nullptr, cursor, NS("next-review"), importer, nullptr);
    // Character data wins; the attributes are the older form and are looked at only when the
    // element has no text. An empty element with type week and count 2 becomes an interval of 2
    // weeks.
    if (Ref<TQXMLElement> interval = XMLCursorTakeNextElementNamed(cursor, NS("review-interval"))) {
        Ref<NSString> text = TQXMLCharacterDataOfElement(interval);
        XMLObjectSetValueIfGiven(project, TQMReviewRepetitionStringKey,
                                 text->length() > 0 ? Ref<NSString>(text) : reviewIntervalFromAttributes(interval));
    }
    readStringStoringWithKey_fromCursor_elementName_importer(project, TQMStatusKey, cursor, NS("status"), importer);
    // A missing date is calculated from the last review, or from now when there is none, after the
    // interval has been stored. The calendar comes from the importer.
    if (!nextReview) {
        Ref<NSDate> from = lastReview ? Ref<NSDate>(cast<NSDate>(lastReview)) : Ref<NSDate>(make<NSDate>());
        nextReview = id(project->calculatedNextReviewDateAfterDate_calendar(from, importer->calendar()));
    }
    XMLObjectSetValueIfGiven(project, TQMNextReviewDateKey, nextReview);
    return true;
}

bool TQMProjectInfoXMLArchiving::writeContentsXML_exporter_error(VYVObject* object, TQXMLDocument* document,
                                                                 XMLExporter* exporter, Ref<NSError>*) {
    auto* project = static_cast<TQMProjectInfo*>(object);
    // A container link, not a plain one: a project copied by itself leaves out the folder it stood
    // in, while a copied task still names its context.
    writeContainerRelationship_document_exporter(project, TQMFolderKey, document, exporter);
    writeBool_document_elementName_exporter(project, TQMContainsSingletonActionsKey, document, NS("singleton"),
                                            exporter);
    writeDate_document_elementName_exporter(project, TQMLastReviewDateKey, document, NS("last-review"), exporter);
    id nextReview = project->valueForKey(TQMNextReviewDateKey);
    // A date equal to the one calculated from the start of the document's today is left out,
    // because the reader calculates one when the element is missing. Only a date that departs from
    // this schedule, such as one set by hand, takes up an element.
    if (nextReview &&
        !VYVValuesAreEqual(nextReview, project->calculatedNextReviewDateAfterStartOfDay_calendar(
                                           exporter->documentStartOfToday(), exporter->documentCalendar())))
        writeDate_document_elementName_exporter(project, TQMNextReviewDateKey, document, NS("next-review"), exporter);
    writeString_document_elementName_exporter(project, TQMReviewRepetitionStringKey, document, NS("review-interval"),
                                              exporter);
    NSString* status = project->status();
    // Only a status other than active is written; null and empty ones are left out as well.
    if (status && status->length() > 0 && !status->isEqualToString(TQMStatusActive))
        XMLDocumentAppendElementWithString(document, NS("status"), status);
    return true;
}

bool TQMProjectInfoXMLArchiving::writeSummaryContentsXML_exporter_error(VYVObject* object, TQXMLDocument* document,
                                                                        XMLExporter* exporter, Ref<NSError>*) {
    writeDate_document_elementName_exporter(object, TQMTaskDateToStartKey, document, NS("task-start"), exporter);
    writeBool_document_elementName_exporter(object, TQMTaskBlockedByFutureStartDateKey, document, NS("task-future"),
                                            exporter);
    writeDate_document_elementName_exporter(object, TQMMinimumDueDateKey, document, NS("due-minimum"), exporter);
    return true;
}

id TQMProjectInfoXMLArchiving::xmlContainer(VYVObject* object) { return object->valueForKey(TQMFolderKey); }

// Puts the task in the project's place, and the task then writes the project inside its own
// element. The deleted check comes first, so the task is not asked of a project that is gone; such
// a project gives null.
VYVObject* TQMProjectInfoXMLArchiving::replacementObjectForWritingToXML(VYVObject* object) {
    auto* project = static_cast<TQMProjectInfo*>(object);
    return project->hasBeenDeletedOrInvalidated() ? nullptr : project->task();
}

void TQMProjectInfoXMLArchiving::applyFunctionToReferencedObjects_withContext(VYVObject* object,
                                                                              XMLObjectFunction function,
                                                                              void* context) {
    function(object, object->valueForKey(TQMFolderKey), context);
}

// Adds no step of its own: the folder's state is taken up in the task's
// awakeFromUnarchiveInXMLImporter, which reaches the project through its task.
void TQMProjectInfoXMLArchiving::awakeFromUnarchive(VYVObject* object) { XMLArchiving::awakeFromUnarchive(object); }
