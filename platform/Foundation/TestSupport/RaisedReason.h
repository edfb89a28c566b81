#pragma once
// The reason of the NSException an operation raises, for tests of programmer errors.
#include <functional>
#include <string>

#include "platform/Foundation/NSException.h"

namespace vorn_test {

inline std::string raisedReason(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const NSException& exception) {
        return exception.reason()->UTF8String();
    }
    return "<nothing raised>";
}

}  // namespace vorn_test
