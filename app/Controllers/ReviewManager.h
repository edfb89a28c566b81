#pragma once
// The one review session of the program: which projects it walks through (those due for review,
// in library order), which one is in review, and which screens show it. The review list in the
// sidebar (the master) gets the list and the project in review; the review screen (the detail)
// gets the project. A session keeps every project it has shown, so a project just marked
// reviewed stays listed (with a check mark) until the session ends, which happens on the run
// loop pass after both screens have gone.
//
// Main thread only; only the application delegate's editing context is followed.
#include "foundation/Base/TQObject.h"
#include "platform/Foundation/NSSet.h"

class NSNotification;
class NSPredicate;
class TQMProjectInfo;

// The project's persistent identifier, by which sessions, rows and archives name it; null for null.
Ref<NSString> ReviewProjectIdentifier(NSObject* project);

class ReviewDetailController {
public:
    virtual ~ReviewDetailController() = default;
    virtual void setReviewProject(TQMProjectInfo* project) = 0;
};

class ReviewMasterController {
public:
    virtual ~ReviewMasterController() = default;
    virtual void setReviewProjects(NSArray* projects) = 0;
    virtual void selectReviewProject(TQMProjectInfo* project) = 0;
};

class ReviewManager : public TQObject {
    VORN_DECLARE_CLASS(ReviewManager)
public:
    ReviewManager();
    ~ReviewManager() override;

    static ReviewManager* sharedReviewManager();
    // Evaluated when called: in an effectively active folder and due before tomorrow begins.
    static Ref<NSPredicate> _needsReviewPredicate();
    // The same, for projects that are active or on hold.
    static Ref<NSPredicate> _activeNeedsReviewPredicate();
    // Whatever the status: NO for a deleted or invalidated project.
    static bool projectNeedsReview(TQMProjectInfo* project);

    bool isReviewSessionActive() const { return _reviewSessionActive; }
    void beginReviewSessionIfNecessary();
    void beginReviewSession() { beginReviewSessionWithProjectIdentifier(nullptr); }
    void beginReviewSessionWithProjectIdentifier(NSString* identifier);
    // Rebuilds the list from the database; nothing outside a session.
    void updateReviewSession();
    void updateReviewSessionWithProjectIdentifier(NSString* identifier);
    void selectProjectForReview(TQMProjectInfo* project);
    // Only a project of the session's list.
    void selectProjectForReviewWithProjectIdentifier(NSString* identifier);
    void selectNextUnreviewedProjectForReview();
    NSUInteger countOfProjectsNeedingReview();
    // Last reviewed now, saved, named "Mark Reviewed" for undo; then the next due project.
    void markProjectReviewed(TQMProjectInfo* project);

    NSArray* projects() const { return _projects.get(); }
    void setProjects(NSArray* projects);
    TQMProjectInfo* projectInReview() const { return _projectInReview.get(); }
    void setProjectInReview(TQMProjectInfo* project);
    NSSet* seenProjectIdentifiers() const { return _seenProjectIdentifiers.get(); }
    ReviewDetailController* currentReviewDetailController() const { return _currentReviewDetailController; }
    void setCurrentReviewDetailController(ReviewDetailController* controller);
    ReviewMasterController* currentReviewMasterController() const { return _currentReviewMasterController; }
    void setCurrentReviewMasterController(ReviewMasterController* controller);

    void _beginReviewSession();
    void _endReviewSession();
    void _propagateReviewSession();
    void _scheduleConditionalEndReviewSession();
    void _endReviewSessionIfNecessary();
    TQMProjectInfo* _projectWithIdentifier(NSString* identifier);
    void _editingContextObjectsDidChange(NSNotification* notification);

private:
    // Holds the screen registered under either role while it is registered.
    void retainScreen(NSObject* screen, Ref<NSObject>& slot);

    bool _reviewSessionActive = false;
    Ref<NSArray> _projects;
    Ref<NSMutableSet> _seenProjectIdentifiers;
    ReviewDetailController* _currentReviewDetailController = nullptr;
    Ref<NSObject> _detailHold;
    ReviewMasterController* _currentReviewMasterController = nullptr;
    Ref<NSObject> _masterHold;
    Ref<TQMProjectInfo> _projectInReview;
};
