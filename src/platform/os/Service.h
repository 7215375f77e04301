#pragma once
// Process-wide services that tests replace.
//
// Each service is an interface with one current instance. The program installs the
// real implementations at start (or uses the built-in default); a test installs a
// double for its own scope with ScopedService.

namespace platform {

template <class Interface>
struct ServiceDefault;  // specialised per service: static Interface& instance();

template <class Interface>
class ServiceSlot {
public:
    static Interface& get() { return current_ ? *current_ : ServiceDefault<Interface>::instance(); }
    // Returns the instance installed before; nullptr restores the default.
    static Interface* install(Interface* service)
    {
        Interface* previous = current_;
        current_ = service;
        return previous;
    }

private:
    static inline Interface* current_ = nullptr;
};

template <class Interface>
class ScopedService {
public:
    explicit ScopedService(Interface& service) : previous_(ServiceSlot<Interface>::install(&service)) {}
    ~ScopedService() { ServiceSlot<Interface>::install(previous_); }
    ScopedService(const ScopedService&) = delete;
    ScopedService& operator=(const ScopedService&) = delete;

private:
    Interface* previous_;
};

}  // namespace platform
