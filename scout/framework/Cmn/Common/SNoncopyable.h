#pragma once

namespace HalvernFramework {

// Base of the framework classes that must not be copied.
class SNoncopyable {
protected:
    SNoncopyable() = default;
    ~SNoncopyable() = default;

public:
    SNoncopyable(const SNoncopyable&) = delete;
    SNoncopyable& operator=(const SNoncopyable&) = delete;
};

}  // namespace HalvernFramework
