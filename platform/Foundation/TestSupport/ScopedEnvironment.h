#pragma once
// Sets or clears environment variables for one test and puts the old values back when it goes
// away.
#include <stdlib.h>

#include <map>
#include <optional>
#include <string>

namespace vorn_test {

class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment() {
        for (auto& [name, value] : _saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

    // A null value clears the variable.
    void set(const std::string& name, const char* value) {
        if (!_saved.count(name)) {
            const char* old = getenv(name.c_str());
            _saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            setenv(name.c_str(), value, 1);
        else
            unsetenv(name.c_str());
    }

private:
    std::map<std::string, std::optional<std::string>> _saved;
};

}  // namespace vorn_test
