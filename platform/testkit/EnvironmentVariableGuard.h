#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace testkit {

// Sets an environment variable for as long as it lives and puts back what was there before, set or not,
// however the test ends, so that one test's setting never leaks into the tests after it.
class EnvironmentVariableGuard {
public:
    explicit EnvironmentVariableGuard(std::string name) : m_name(std::move(name)) {
        if (const char* value = std::getenv(m_name.c_str())) m_previous = value;
    }
    EnvironmentVariableGuard(std::string name, const std::string& value)
        : EnvironmentVariableGuard(std::move(name)) {
        set(value);
    }
    ~EnvironmentVariableGuard() {
        if (m_previous)
            ::setenv(m_name.c_str(), m_previous->c_str(), 1);
        else
            ::unsetenv(m_name.c_str());
    }
    EnvironmentVariableGuard(const EnvironmentVariableGuard&) = delete;
    EnvironmentVariableGuard& operator=(const EnvironmentVariableGuard&) = delete;

    void set(const std::string& value) { ::setenv(m_name.c_str(), value.c_str(), 1); }

private:
    std::string m_name;
    std::optional<std::string> m_previous;
};

} // namespace testkit
