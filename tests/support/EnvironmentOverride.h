// EnvironmentOverride: sets (or unsets, with nullopt) an environment variable for one scope and
// puts back what was there, for tests of code that reads the environment (XDG folders, HOME).
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace testing_support {

class EnvironmentOverride {
public:
    EnvironmentOverride(const char* name, std::optional<std::string> value) : _name(name) {
        if (const char* old = std::getenv(name)) _old = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~EnvironmentOverride() {
        if (_old)
            ::setenv(_name, _old->c_str(), 1);
        else
            ::unsetenv(_name);
    }
    EnvironmentOverride(const EnvironmentOverride&) = delete;
    EnvironmentOverride& operator=(const EnvironmentOverride&) = delete;

private:
    const char* _name;
    std::optional<std::string> _old;
};

} // namespace testing_support
