/*
 * Checks how recoveries are built into errors, chosen by index and reported to a delegate, for a
 * single recovery and for several options. Small recovery classes stand for the outcomes: one
 * repairs and counts, and one declines every error. Each test starts from the error made by
 * failure(), attaches recoveries to it, then reads the titles and the attempter back out of the
 * user information as a presenter would.
 */
#include "foundation/ErrorRecovery/TQErrorRecovery.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/Base/KZError.h"
#include "foundation/ErrorRecovery/TQMultipleOptionErrorRecovery.h"
#include "platform/Foundation/Foundation.h"

namespace {

// Repairs its cause and counts the repairs; its object is what it repaired.
class RepairRecovery : public TQErrorRecovery {
    VORN_DECLARE_CLASS(RepairRecovery)
public:
    Ref<NSString> defaultLocalizedRecoveryOption() override { return NS("Repair"); }
    bool attemptRecovery() override {
        ++repairs;
        return true;
    }
    // Shared by all instances, because recoveries are created from their class and a test need not
    // hold the instance. It is not reset between tests, so compare against a value read
    // beforehand.
    static inline int repairs = 0;
};
VORN_DEFINE_CLASS(RepairRecovery, TQErrorRecovery)

// Declines every error.
class DecliningRecovery : public RepairRecovery {
    VORN_DECLARE_CLASS(DecliningRecovery)
public:
    // The title and the repair are inherited, so only this answer keeps the recovery out of an
    // error's options.
    bool isApplicableToError(NSError*) override { return false; }
};
VORN_DEFINE_CLASS(DecliningRecovery, RepairRecovery)

// Told of the outcome through the reporting operation "didRecover:contextInfo:".
class RecoveryDelegate : public NSObject {
    VORN_DECLARE_CLASS(RecoveryDelegate)
public:
    // Reached by selector, not by a direct call: the registration below ties it to
    // "didRecover:contextInfo:" during static initialization, before the tests run.
    void didRecover_contextInfo(bool recovered, const void* context) {
        outcomes.push_back(recovered);
        contexts.push_back(context);
    }
    std::vector<bool> outcomes;
    // Kept only to compare addresses; the pointers are not dereferenced.
    std::vector<const void*> contexts;
};
VORN_DEFINE_CLASS(RecoveryDelegate, NSObject)
[[maybe_unused]] const bool delegateRegistered =
    registerMethod<&RecoveryDelegate::didRecover_contextInfo>(RecoveryDelegate::classObject(), "didRecover:contextInfo:");

// Gives "-" for null, so a missing object shows up as a failed comparison instead of a crash.
std::string text(NSObject* value) { return value ? value->description()->UTF8String() : "-"; }

Ref<NSError> failure() {
    Ref<NSError> error = NSError::errorWithDomain_code_userInfo(NSPOSIXErrorDomain, 2, nullptr);
    // Given the address of the POSIX error, it puts a new error in its place, with domain
    // com.example.sync and code 7.
    KZFillError(&error, NS("com.example.sync"), 7, {{NSLocalizedDescriptionKey, NS("The database has no root.")}});
    return error;
}

NSArray* titlesOf(NSError* error) {
    return cast<NSArray>(error->userInfo()->objectForKey(NSLocalizedRecoveryOptionsErrorKey));
}

NSErrorRecoveryAttempting* attempterOf(NSError* error) {
    // The recovery interface is a second base beside the object class, so a dynamic_cast is needed
    // to cross over to it. It gives null when the attempter does not implement the interface.
    return dynamic_cast<NSErrorRecoveryAttempting*>(error->recoveryAttempter());
}

}  // namespace

TEST(TQErrorRecovery, GathersApplicableOptionsInOrderWithTheirTitles) {
    Ref<NSError> error = failure();
    // The number and the NSString class are neither titles nor recovery classes, so they are
    // skipped and take no option index: Repair is 0 and Cancel is 1.
    Ref<NSError> recoverable = TQMultipleOptionErrorRecovery::errorRecoveryErrorWithError_object_options(
        error, NS("the database"),
        {RepairRecovery::classObject(), NSNumber::numberWithInt(1), NSString::classObject(),
         TQCancelErrorRecovery::classObject()});
    EXPECT_EQ(text(titlesOf(recoverable)), "(\n    Repair,\n    Cancel\n)");
    EXPECT_EQ(recoverable->code(), 7);
    EXPECT_TRUE(recoverable->domain()->isEqual(NS("com.example.sync")));
    // The user information is copied shallowly, so the very same objects must be found under these
    // keys.
    for (NSString* key : {NSLocalizedDescriptionKey, NSUnderlyingErrorKey, KZErrorFileLineAndNumberKey})
        EXPECT_EQ(recoverable->userInfo()->objectForKey(key), error->userInfo()->objectForKey(key)) << text(key);

    auto* attempter = dynamic_cast<TQMultipleOptionErrorRecovery*>(recoverable->recoveryAttempter());
    ASSERT_TRUE(attempter);
    EXPECT_EQ(text(cast<TQErrorRecovery>(attempter->recoveries()->objectAtIndex(0))->object()), "the database");
    // Other tests may already have repaired something, so only the difference of one is checked.
    int repairs = RepairRecovery::repairs;
    EXPECT_TRUE(attempter->attemptRecoveryFromError_optionIndex(recoverable, 0));
    EXPECT_EQ(RepairRecovery::repairs, repairs + 1);
    EXPECT_FALSE(attempter->attemptRecoveryFromError_optionIndex(recoverable, 1)) << "Cancel repairs nothing";
    // Only indexes 0 and 1 exist here, and an index past the end raises instead of answering
    // false.
    EXPECT_THROW(attempter->attemptRecoveryFromError_optionIndex(recoverable, 2), NSException);
    EXPECT_EQ(attempter->firstRecoveryOfClass(TQCancelErrorRecovery::classObject()),
              attempter->recoveries()->objectAtIndex(1));
    // A subclass of a kept recovery's class does not match; the match goes from an instance up to
    // its superclasses.
    EXPECT_FALSE(attempter->firstRecoveryOfClass(DecliningRecovery::classObject()));
}

TEST(TQErrorRecovery, TitlesNameTheClassAfterThemAndDecliningRecoveriesAreDropped) {
    Ref<NSError> error = failure();
    // "Unused" is replaced by "Fix the roots" before a class takes it. "Declined" goes with the
    // recovery that is dropped, so Cancel keeps its own title, and "Trailing" has no class after
    // it. In the description, the title with spaces is quoted.
    Ref<NSError> titled = TQMultipleOptionErrorRecovery::errorRecoveryErrorWithError_object_options(
        error, nullptr,
        {NS("Unused"), NS("Fix the roots"), RepairRecovery::classObject(), NS("Declined"),
         DecliningRecovery::classObject(), TQCancelErrorRecovery::classObject(), NS("Trailing")});
    EXPECT_EQ(text(titlesOf(titled)), "(\n    \"Fix the roots\",\n    Cancel\n)");

    // Compares pointers: the caller gets its own error back, not an equal copy without options.
    EXPECT_EQ(TQMultipleOptionErrorRecovery::errorRecoveryErrorWithError_object_options(
                  error, nullptr, {NS("Declined"), DecliningRecovery::classObject()})
                  .get(),
              error.get())
        << "with no recovery kept, the same error";
}

TEST(TQErrorRecovery, OneRecoveryIsItsErrorsOnlyOption) {
    Ref<NSError> error = failure();
    // The given title takes the place of the class's default, "Repair".
    Ref<NSError> recoverable = TQErrorRecovery::errorRecoveryErrorWithError_localizedRecoveryOption_object(
        RepairRecovery::classObject(), error, NS("Rebuild"), NS("roots"));
    EXPECT_EQ(text(titlesOf(recoverable)), "(\n    Rebuild\n)");
    auto* recovery = cast<RepairRecovery>(recoverable->recoveryAttempter());
    ASSERT_TRUE(recovery);
    EXPECT_EQ(text(recovery->object()), "roots");
    // Index 5 would be out of range for a list of options, but a single recovery ignores it and
    // repairs.
    EXPECT_TRUE(attempterOf(recoverable)->attemptRecoveryFromError_optionIndex(recoverable, 5))
        << "the index does not matter for a single recovery";
    // Asking for a superclass finds the recovery, while asking for a subclass does not.
    EXPECT_EQ(recovery->firstRecoveryOfClass(TQErrorRecovery::classObject()), recovery);
    EXPECT_FALSE(recovery->firstRecoveryOfClass(DecliningRecovery::classObject()));

    Ref<NSError> cancel = TQErrorRecovery::errorRecoveryErrorWithError(TQCancelErrorRecovery::classObject(), error);
    EXPECT_EQ(text(titlesOf(cancel)), "(\n    Cancel\n)");
    EXPECT_FALSE(attempterOf(cancel)->attemptRecoveryFromError_optionIndex(cancel, 0));
    // A null title asks the class for its default, which the base class refuses by raising.
    EXPECT_THROW(TQErrorRecovery::errorRecoveryErrorWithError(TQErrorRecovery::classObject(), error), NSException)
        << "the base class has no title of its own";
    // NSString is no recovery class, so this raises before a title is asked for.
    EXPECT_THROW(TQErrorRecovery::errorRecoveryErrorWithError(NSString::classObject(), error), NSException);
}

TEST(TQErrorRecovery, ReportsTheOutcomeToADelegateThatAnswers) {
    Ref<NSError> error = failure();
    Ref<NSError> recoverable = TQMultipleOptionErrorRecovery::errorRecoveryErrorWithError_object_options(
        error, nullptr, {RepairRecovery::classObject(), TQCancelErrorRecovery::classObject()});
    Ref<RecoveryDelegate> delegate = make<RecoveryDelegate>();
    // Only its address matters: it must reach the delegate unchanged.
    int context = 0;
    attempterOf(recoverable)
        ->attemptRecoveryFromError_optionIndex_delegate_didRecoverSelector_contextInfo(recoverable, 0, delegate,
                                                                                      "didRecover:contextInfo:", &context);
    attempterOf(recoverable)
        ->attemptRecoveryFromError_optionIndex_delegate_didRecoverSelector_contextInfo(recoverable, 1, delegate,
                                                                                      "didRecover:contextInfo:", nullptr);
    // One entry per attempt and in order: option 0 repairs and option 1, Cancel, does not.
    EXPECT_EQ(delegate->outcomes, (std::vector<bool>{true, false}));
    EXPECT_EQ(delegate->contexts, (std::vector<const void*>{&context, nullptr}));

    // A plain object has no method under the selector, so the recovery must log instead of sending
    // the message.
    Ref<NSObject> deaf = make<NSObject>();
    // Capturing has to start before the attempt, since the log line is written to standard error
    // during it.
    testing::internal::CaptureStderr();
    attempterOf(recoverable)
        ->attemptRecoveryFromError_optionIndex_delegate_didRecoverSelector_contextInfo(recoverable, 1, deaf,
                                                                                      "didRecover:contextInfo:", nullptr);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find(text(deaf) + " doesn't implement didRecover:contextInfo:; ignoring"), std::string::npos) << log;
}
