#include "foundation/Base/NSError+KZExtensions.h"

#include <atomic>

#include "foundation/Base/KZMethodReplacement.h"
#include "foundation/Base/NSObject+KZDebuggingExtensions.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSSet.h"
#include "platform/Foundation/NSURL.h"
#include "platform/Foundation/NSUserDefaults.h"

namespace {

std::atomic<IMP> replacedInitializer{nullptr};

// The URL's text with any "user:password@" left out of its authority: errors are logged, and a
// logged error must not carry a credential.
Ref<NSString> absoluteStringWithoutCredentials(NSURL* url) {
    NSString* text = url->absoluteString();
    if (!url->user() && !url->password())
        return text;
    std::u16string_view characters = text->characters();
    size_t authorityStart = characters.find(u"//");
    if (authorityStart == std::u16string_view::npos)
        return text;
    authorityStart += 2;
    size_t authorityEnd = characters.find_first_of(u"/?#", authorityStart);
    if (authorityEnd == std::u16string_view::npos)
        authorityEnd = characters.size();
    size_t at = characters.substr(authorityStart, authorityEnd - authorityStart).rfind(u'@');
    if (at == std::u16string_view::npos)
        return text;
    std::u16string stripped(characters.substr(0, authorityStart));
    stripped += characters.substr(authorityStart + at + 1);
    return NSString::stringWithUTF16(std::move(stripped));
}

bool isPropertyListValue(NSObject* value) {
    return cast<NSString>(value) || cast<NSNumber>(value) || cast<NSDate>(value) || cast<NSData>(value);
}

Ref<NSObject> propertyListValue(NSObject* value);

Ref<NSDictionary> propertyListDictionary(NSDictionary* dictionary) {
    auto converted = NSMutableDictionary::dictionary();
    for (const auto& entry : *dictionary) {
        if (entry.key->isEqual(NSRecoveryAttempterErrorKey))
            converted->setObject_forKey(shortDescription(entry.value), entry.key);
        else
            converted->setObject_forKey(propertyListValue(entry.value), entry.key);
    }
    return converted;
}

Ref<NSObject> propertyListValue(NSObject* value) {
    if (!value)
        return NS("<nil>");
    if (auto* error = cast<NSError>(value))
        return toPropertyList(error);
    if (auto* url = cast<NSURL>(value))
        return absoluteStringWithoutCredentials(url);
    if (cast<NSArray>(value) || cast<NSSet>(value)) {
        auto members = NSMutableArray::array();
        auto add = [&](NSObject* member) { members->addObject(propertyListValue(member)); };
        if (auto* array = cast<NSArray>(value)) {
            for (const id& member : *array)
                add(member);
        } else {
            for (const id& member : *cast<NSSet>(value))
                add(member);
        }
        return members;
    }
    if (auto* dictionary = cast<NSDictionary>(value))
        return propertyListDictionary(dictionary);
    if (isPropertyListValue(value))
        return value;
    return value->description();
}

}  // namespace

NSError* underlyingErrorWithDomain(NSError* self, NSString* domain) {
    for (NSError* error = self; error; error = cast<NSError>(error->userInfo()->objectForKey(NSUnderlyingErrorKey))) {
        if (error->domain() && error->domain()->isEqualToString(domain))
            return error;
    }
    return nullptr;
}

NSError* underlyingErrorWithDomain_code(NSError* self, NSString* domain, NSInteger code) {
    for (NSError* error = self; error; error = cast<NSError>(error->userInfo()->objectForKey(NSUnderlyingErrorKey))) {
        if (error->code() == code && error->domain() && error->domain()->isEqualToString(domain))
            return error;
    }
    return nullptr;
}

bool hasUnderlyingErrorDomain_code(NSError* self, NSString* domain, NSInteger code) {
    return underlyingErrorWithDomain_code(self, domain, code) != nullptr;
}

bool causedByUserCancelling(NSError* self) {
    return hasUnderlyingErrorDomain_code(self, NSCocoaErrorDomain, NSUserCancelledError);
}

Ref<NSDictionary> toPropertyList(NSError* self) {
    if (!self)
        return nullptr;
    auto form = NSMutableDictionary::dictionary();
    form->setObject_forKey(propertyListValue(self->domain()), NS("domain"));
    form->setObject_forKey(NSNumber::numberWithInteger(self->code()), NS("code"));
    if (self->userInfo()->count() > 0)
        form->setObject_forKey(propertyListDictionary(self->userInfo()), NS("userInfo"));
    return form;
}

Ref<NSError> NSError_KZExtensions::initWithPropertyList(NSDictionary* propertyList) {
    auto* domain = cast<NSString>(propertyList->objectForKey(NS("domain")));
    NSObject* codeValue = propertyList->objectForKey(NS("code"));
    NSInteger code = 0;
    if (auto* number = cast<NSNumber>(codeValue))
        code = number->integerValue();
    else if (auto* string = cast<NSString>(codeValue))
        code = string->integerValue();

    Ref<NSMutableDictionary> userInfo;
    if (auto* form = cast<NSDictionary>(propertyList->objectForKey(NS("userInfo")))) {
        userInfo = NSMutableDictionary::dictionary();
        for (const auto& entry : *form) {
            if (entry.key->isEqual(NSUnderlyingErrorKey)) {
                if (auto* underlying = cast<NSDictionary>(entry.value))
                    userInfo->setObject_forKey(initWithPropertyList(underlying), entry.key);
                else
                    userInfo->setObject_forKey(entry.value, entry.key);
            } else if (entry.key->isEqual(NSRecoveryAttempterErrorKey) && cast<NSString>(entry.value)) {
                continue;
            } else {
                userInfo->setObject_forKey(entry.value, entry.key);
            }
        }
    }
    return NSError::errorWithDomain_code_userInfo(domain, code, userInfo);
}

NSError* init_logging_WithDomain_code_userInfo(NSError* self, NSString* domain, NSInteger code,
                                               NSDictionary* userInfo) {
    IMP replaced = replacedInitializer.load(std::memory_order_acquire);
    id initialized = replaced ? callReplacedImplementation<id>(replaced, self, domain, code, userInfo)
                              : id(NSError::initWithDomain_code_userInfo(self, domain, code, userInfo));
    auto* error = cast<NSError>(initialized.get());
    if (error)
        NSLog(NS("Error created: %@"), toPropertyList(error));
    return error;
}

void NSError_KZExtensions::performPosing() {
    if (!NSUserDefaults::standardUserDefaults()->boolForKey(NS("KZLogErrorCreations")))
        return;
    Class* cls = NSError::classObject();
    registerMethod<&init_logging_WithDomain_code_userInfo>(cls, "init_logging_WithDomain:code:userInfo:");
    Method* logging = cls->ownInstanceMethod("init_logging_WithDomain:code:userInfo:");
    IMP replaced = KZReplaceInstanceMethodWithMethod(cls, "initWithDomain:code:userInfo:", logging);
    if (replaced != logging->implementation())
        replacedInitializer.store(replaced, std::memory_order_release);
}
