/*
 * Checks the two steps that come before a window exists: reading the command line and making the
 * application with its delegate. Two small classes are registered by name so that the maker can
 * find them as it would an application's own. One test runs tables of accepted and refused
 * arguments through the parser. The other makes applications from explicit names, from the
 * bundle's principal class and from names that must fail, and sends URLs through an overridden
 * openURL.
 */
#include <gtest/gtest.h>

#include "platform/UIKit/UIApplication.h"
#include "platform/UIKitHost/TestSupport/LifecycleTrace.h"
#include "platform/UIKitHost/UIApplicationMain.h"

// The application class of the bundle: it takes mail links itself and hands the rest on.
class TestPrincipalApplication : public UIApplication {
    VORN_DECLARE_CLASS(TestPrincipalApplication)
public:
    // A mail link ends here with true and never reaches the base class, so it leaves no entry in
    // the journal of other applications.
    bool openURL(NSURL* url) override {
        if (url->scheme()->isEqualToString(NS("mailto"))) {
            tookMail = true;
            return true;
        }
        return UIApplication::openURL(url);
    }
    bool tookMail = false;
};
// Registers the class under its name, which is what lets Class::named find it from a string.
VORN_DEFINE_CLASS(TestPrincipalApplication, UIApplication)

class TestMainDelegate : public UIResponder, public UIApplicationDelegate {
    VORN_DECLARE_CLASS(TestMainDelegate)
};
VORN_DEFINE_CLASS(TestMainDelegate, UIResponder)

TEST(UIApplicationMain, ReadsALaunchForAURLOrANotificationFromTheArguments) {
    const struct {
        std::vector<const char*> arguments;
        const char* url;
        const char* source;
        NSInteger notification;
    } accepted[] = {
        {{}, nullptr, nullptr, -1},
        {{"vornix:///task/a1"}, "vornix:///task/a1", nullptr, -1},
        {{"--source-application", "com.example.mail", "vornix:add"}, "vornix:add", "com.example.mail", -1},
        {{"--notification", "2"}, nullptr, nullptr, 2},
    };
    for (const auto& c : accepted) {
        // The parser starts at index 1, so a program name has to stand first. The casts only
        // satisfy the type of argv, as the parser does not write to the words.
        std::vector<char*> argv{const_cast<char*>("vornix")};
        for (const char* argument : c.arguments)
            argv.push_back(const_cast<char*>(argument));
        std::string problem;
        auto arguments = vorn_host::parseLaunchArguments(int(argv.size()), argv.data(), &problem);
        ASSERT_TRUE(arguments) << problem;
        EXPECT_EQ(arguments->url ? arguments->url->UTF8String() : "", c.url ? c.url : "");
        EXPECT_EQ(arguments->sourceApplication ? arguments->sourceApplication->UTF8String() : "", c.source ? c.source : "");
        EXPECT_EQ(arguments->notificationIndex, c.notification);
    }
    // In order: a second URL, a negative index, a number with a letter behind it, an option
    // without its value, and an unknown option.
    for (std::vector<const char*> refused : std::vector<std::vector<const char*>>{
             {"a:", "b:"}, {"--notification", "-1"}, {"--notification", "2x"}, {"--notification"}, {"--verbose"}}) {
        std::vector<char*> argv{const_cast<char*>("vornix")};
        for (const char* argument : refused)
            argv.push_back(const_cast<char*>(argument));
        std::string problem;
        EXPECT_FALSE(vorn_host::parseLaunchArguments(int(argv.size()), argv.data(), &problem)) << refused.front();
        // A refusal must also give its reason, since the main function prints this text before it
        // exits.
        EXPECT_FALSE(problem.empty());
    }
}

TEST(UIApplicationMain, MakesThePrincipalClassOfTheBundleAndTheDelegateByName) {
    vorn_test::ApplicationSystemFixture system;
    std::string problem;
    // The fixture's bundle names no principal class: the platform's own.
    Ref<UIApplication> plain = vorn_host::makeApplication(nullptr, NS("TestMainDelegate"), &problem);
    ASSERT_TRUE(plain) << problem;
    // Compares the class itself, because a cast would also accept a subclass.
    EXPECT_EQ(plain->objectClass(), UIApplication::classObject());
    EXPECT_TRUE(cast<TestMainDelegate>(plain->delegate()));

    Ref<UIApplication> named = vorn_host::makeApplication(NS("TestPrincipalApplication"), nullptr, &problem);
    // The maker returns the base type, so only this cast shows that the named subclass was
    // created.
    auto* application = cast<TestPrincipalApplication>(named.get());
    ASSERT_TRUE(application) << problem;
    // The override sees every URL the application opens; what it hands on goes to the other applications.
    EXPECT_TRUE(application->openURL(NSURL::URLWithString(NS("mailto:ann@example.com")).get()));
    EXPECT_TRUE(application->tookMail);
    EXPECT_TRUE(application->openURL(NSURL::URLWithString(NS("http://example.com/")).get()));
    // Two URLs were opened but one entry is expected: the mail link was kept by the override, and
    // the web address was handed on.
    EXPECT_EQ(UIOtherApplications::shared().journal().size(), 1u);

    {
        // Within this block the main bundle names a principal class, so passing null for both
        // names must give that class. The block ends before the failing cases, which need nothing
        // from this bundle.
        vorn_test::ApplicationSystemFixture named("UTC", "TestPrincipalApplication");
        Ref<UIApplication> fromBundle = vorn_host::makeApplication(nullptr, nullptr, &problem);
        EXPECT_TRUE(cast<TestPrincipalApplication>(fromBundle.get())) << problem;
    }

    // The first name is a real class but no application, the second is unknown, and the third
    // makes an application and then fails on its delegate.
    for (const auto& [principal, delegate] : {std::pair{NS("NSObject"), NS("TestMainDelegate")},
                                              std::pair{NS("NoSuchApplication"), NS("TestMainDelegate")},
                                              std::pair{NS("UIApplication"), NS("NoSuchDelegate")}}) {
        // Emptied each time, so that a message left by the case before cannot pass for this one's.
        problem.clear();
        EXPECT_FALSE(vorn_host::makeApplication(principal, delegate, &problem)) << principal->UTF8String();
        EXPECT_FALSE(problem.empty());
    }
}
