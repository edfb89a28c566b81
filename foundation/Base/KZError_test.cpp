#include "foundation/Base/KZError.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "foundation/Base/KZObject.h"
#include "foundation/Base/NSError+KZExtensions.h"
#include "foundation/Base/NSException+KZExtensions.h"
#include "platform/Foundation/Foundation.h"

namespace {

NSString* const D1 = NS("com.example.D1");
NSString* const D2 = NS("com.example.D2");

std::string text(NSObject* object) { return object ? object->description()->UTF8String() : "<null>"; }

class Attempter : public KZObject {};

}  // namespace

TEST(KZMakeErrorWithUserInfoPairs, SkipsNullValuesAndStopsAtNullKey) {
    Ref<NSError> error = KZMakeErrorWithUserInfoPairs(
        nullptr, D1, 3, nullptr, 0,
        {{NSLocalizedDescriptionKey, NS("Unable to save.")},
         {NSLocalizedFailureReasonErrorKey, nullptr},
         {NSLocalizedRecoverySuggestionErrorKey, NS("Try again.")},
         {nullptr, NS("ignored")},
         {NS("after"), NS("ignored")}});
    NSDictionary* info = error->userInfo();
    EXPECT_EQ(info->count(), 2u);
    EXPECT_EQ(text(info->objectForKey(NSLocalizedDescriptionKey)), "Unable to save.");
    EXPECT_FALSE(info->objectForKey(NSLocalizedFailureReasonErrorKey));
    EXPECT_EQ(text(info->objectForKey(NSLocalizedRecoverySuggestionErrorKey)), "Try again.");
    EXPECT_FALSE(info->objectForKey(KZErrorFileLineAndNumberKey));
    EXPECT_EQ(error->domain(), D1);
    EXPECT_EQ(error->code(), 3);
}

TEST(KZMakeErrorWithUserInfoPairs, PreviousErrorWinsAndFileLineIsRecorded) {
    Ref<NSError> cause = NSError::errorWithDomain_code_userInfo(D2, 5, nullptr);
    Ref<NSError> decoy = NSError::errorWithDomain_code_userInfo(D2, 6, nullptr);
    Ref<NSError> error =
        KZMakeErrorWithUserInfoPairs(cause, D1, 1, "/src/Store.cpp", 42, {{NSUnderlyingErrorKey, decoy}});
    EXPECT_EQ(error->userInfo()->objectForKey(NSUnderlyingErrorKey), cause.get());
    EXPECT_EQ(text(error->userInfo()->objectForKey(KZErrorFileLineAndNumberKey)), "/src/Store.cpp:42");
}

TEST(KZFillError, ChainsWhatTheOutParameterHoldsAndIgnoresANullOne) {
    Ref<NSError> error = NSError::errorWithDomain_code_userInfo(D2, 5, nullptr);
    Ref<NSError>* out = &error;
    KZFillError(out, D1, 9, {{NSLocalizedDescriptionKey, NS("outer")}});
    EXPECT_EQ(error->code(), 9);
    EXPECT_EQ(cast<NSError>(error->userInfo()->objectForKey(NSUnderlyingErrorKey))->code(), 5);
    Ref<NSError>* none = nullptr;
    KZFillError(none, D1, 9, {});
}

TEST(NSErrorKZExtensions, SearchesTheChain) {
    Ref<NSError> c = NSError::errorWithDomain_code_userInfo(NSCocoaErrorDomain, NSUserCancelledError, nullptr);
    Ref<NSError> b = KZMakeErrorWithUserInfoPairs(c, D2, 5, nullptr, 0);
    Ref<NSError> a = KZMakeErrorWithUserInfoPairs(b, D1, 1, nullptr, 0);
    EXPECT_EQ(underlyingErrorWithDomain(a, D2), b.get());
    EXPECT_EQ(underlyingErrorWithDomain(a, D1), a.get());
    EXPECT_EQ(underlyingErrorWithDomain_code(a, D2, 5), b.get());
    EXPECT_FALSE(hasUnderlyingErrorDomain_code(a, D2, 6));
    EXPECT_TRUE(causedByUserCancelling(a));
    EXPECT_FALSE(causedByUserCancelling(b->code() == 5 ? KZMakeErrorWithUserInfoPairs(nullptr, D2, 5, nullptr, 0).get() : nullptr));
    EXPECT_EQ(underlyingErrorWithDomain(nullptr, D1), nullptr);
    EXPECT_FALSE(hasUnderlyingErrorDomain_code(nullptr, D1, 1));
    EXPECT_FALSE(causedByUserCancelling(nullptr));
}

TEST(NSErrorKZExtensions, PropertyListOfABareErrorHasDomainAndCodeOnly) {
    Ref<NSDictionary> form = toPropertyList(NSError::errorWithDomain_code_userInfo(D1, 4, nullptr));
    EXPECT_EQ(form->count(), 2u);
    EXPECT_EQ(text(form->objectForKey(NS("domain"))), "com.example.D1");
    EXPECT_TRUE(cast<NSNumber>(form->objectForKey(NS("code")))->isEqual(NSNumber::numberWithInt(4)));
}

TEST(NSErrorKZExtensions, PropertyListRoundTrip) {
    Ref<NSError> cause = NSError::errorWithDomain_code_userInfo(D2, 5, nullptr);
    Ref<NSError> error = KZMakeErrorWithUserInfoPairs(
        cause, D1, 1, nullptr, 0,
        {{NSURLErrorKey, NSURL::URLWithString(NS("https://dav.example.com/db/"))},
         {NS("names"), NSSet::setWithObjects({NS("x"), NS("y")})},
         {NS("when"), NSDate::dateWithTimeIntervalSinceReferenceDate(5)},
         {NS("other"), make<NSObject>()}});
    Ref<NSDictionary> form = toPropertyList(error);
    auto* info = cast<NSDictionary>(form->objectForKey(NS("userInfo")));
    ASSERT_TRUE(info);
    EXPECT_TRUE(cast<NSString>(info->objectForKey(NS("other"))));

    Ref<NSError> rebuilt = NSError_KZExtensions::initWithPropertyList(form);
    EXPECT_EQ(text(rebuilt->domain()), "com.example.D1");
    EXPECT_EQ(rebuilt->code(), 1);
    auto* underlying = cast<NSError>(rebuilt->userInfo()->objectForKey(NSUnderlyingErrorKey));
    ASSERT_TRUE(underlying);
    EXPECT_EQ(text(underlying->domain()), "com.example.D2");
    EXPECT_EQ(underlying->code(), 5);
    EXPECT_EQ(text(rebuilt->userInfo()->objectForKey(NSURLErrorKey)), "https://dav.example.com/db/");
    auto* names = cast<NSArray>(rebuilt->userInfo()->objectForKey(NS("names")));
    ASSERT_TRUE(names);
    EXPECT_TRUE(names->isEqual(NSArray::arrayWithObjects({NS("x"), NS("y")})));
    EXPECT_TRUE(cast<NSDate>(rebuilt->userInfo()->objectForKey(NS("when"))));
}

TEST(NSErrorKZExtensions, PropertyListLeavesCredentialsOutOfURLs) {
    Ref<NSError> error = KZMakeErrorWithUserInfoPairs(
        nullptr, D1, 1, nullptr, 0, {{NSURLErrorKey, NSURL::URLWithString(NS("https://ann:secret@dav.example.com:8443/db?x#f"))}});
    Ref<NSDictionary> form = toPropertyList(error);
    auto* info = cast<NSDictionary>(form->objectForKey(NS("userInfo")));
    EXPECT_EQ(text(info->objectForKey(NSURLErrorKey)), "https://dav.example.com:8443/db?x#f");
}

TEST(NSErrorKZExtensions, RecoveryAttempterBecomesItsShortDescriptionAndIsDroppedOnRebuild) {
    Ref<Attempter> attempter = make<Attempter>();
    Ref<NSError> error =
        KZMakeErrorWithUserInfoPairs(nullptr, D1, 1, nullptr, 0, {{NSRecoveryAttempterErrorKey, attempter}});
    Ref<NSDictionary> form = toPropertyList(error);
    auto* info = cast<NSDictionary>(form->objectForKey(NS("userInfo")));
    EXPECT_EQ(text(info->objectForKey(NSRecoveryAttempterErrorKey)), attempter->shortDescription()->UTF8String());
    EXPECT_FALSE(NSError_KZExtensions::initWithPropertyList(form)->recoveryAttempter());
}

TEST(KZErrorWithErrnoObjectsAndKeys, BuildsThePOSIXError) {
    Ref<NSError> error = KZErrorWithErrnoObjectsAndKeys(ENOENT, "open", NS("/tmp/missing"), nullptr,
                                                        {NS("v1"), NS("k1")});
    EXPECT_EQ(error->domain(), NSPOSIXErrorDomain);
    EXPECT_EQ(error->code(), ENOENT);
    EXPECT_EQ(text(error->localizedFailureReason()), std::string("open: /tmp/missing: ") + std::strerror(ENOENT));
    EXPECT_FALSE(error->userInfo()->objectForKey(NSLocalizedDescriptionKey));
    EXPECT_FALSE(error->userInfo()->objectForKey(NSUnderlyingErrorKey));
    EXPECT_FALSE(error->userInfo()->objectForKey(KZErrorFileLineAndNumberKey));
    EXPECT_EQ(text(error->userInfo()->objectForKey(NS("k1"))), "v1");
}

TEST(KZErrorWithErrnoObjectsAndKeys, OddItemsAreReportedAndTheLoneValueDropped) {
    testing::internal::CaptureStderr();
    Ref<NSError> error = KZErrorWithErrnoObjectsAndKeys(EACCES, "mkdir", nullptr, NS("Cannot create."),
                                                        {NS("v1"), NS("k1"), NS("v2")});
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("*** KZErrorWithErrnoObjectsAndKeys(..., mkdir, Cannot create., ...) called with an odd number of varargs!"),
              std::string::npos);
    EXPECT_EQ(error->userInfo()->count(), 3u);  // reason, description and k1
    EXPECT_EQ(text(error->localizedFailureReason()), std::string("mkdir: ") + std::strerror(EACCES));
}

TEST(NSExceptionKZExtensions, CarriesThePOSIXErrorNumber) {
    NSException exception =
        NSException_KZExtensions::exceptionWithName_posixErrorNumber_format(NS("IOError"), 28, NS("disk %s"), "full");
    EXPECT_EQ(text(exception.reason()), "disk full");
    EXPECT_EQ(posixErrorNumber(exception), 28);
    EXPECT_EQ(posixErrorNumber(NSException(NS("Plain"), NS("r"), nullptr)), 0);
    try {
        NSException_KZExtensions::raise_posixErrorNumber_format(NS("IOError"), 5, NS("failed"));
    } catch (const NSException& raised) {
        EXPECT_EQ(posixErrorNumber(raised), 5);
        EXPECT_EQ(text(raised.name()), "IOError");
    }
}

TEST(NSErrorKZExtensions, PerformPosingLogsErrorCreationWhenThePreferenceIsOn) {
    NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
    NSError_KZExtensions::performPosing();  // preference off: nothing changes
    testing::internal::CaptureStderr();
    (void)NSError::errorWithDomain_code_userInfo(D1, 1, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    Method* initializer = NSError::classObject()->instanceMethod("initWithDomain:code:userInfo:");
    IMP original = initializer->implementation();
    defaults->setBool_forKey(true, NS("KZLogErrorCreations"));
    NSError_KZExtensions::performPosing();
    testing::internal::CaptureStderr();
    Ref<NSError> logged = NSError::errorWithDomain_code_userInfo(D1, 77, nullptr);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(logged->code(), 77);
    EXPECT_NE(log.find("Error created: {"), std::string::npos);
    EXPECT_NE(log.find("code = 77;"), std::string::npos);

    initializer->setImplementation(original);
    defaults->removeObjectForKey(NS("KZLogErrorCreations"));
}
