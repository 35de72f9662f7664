// Something a whole suite of tests shares and starts once (an X server, a
// compositor), as the suite starts. Starting it throws nothing: what went
// wrong is kept for each test to fail with, since an exception in a suite's
// set-up would mark its tests as skipped.
#pragma once

#include <exception>
#include <memory>
#include <string>
#include <utility>

template <typename Resource>
class SuiteResource {
public:
    template <typename... Arguments>
    void start(Arguments &&...arguments) {
        try {
            resource_ = std::make_unique<Resource>(std::forward<Arguments>(arguments)...);
        } catch (const std::exception &failure) {
            error_ = failure.what();
        }
    }
    void stop() { resource_.reset(); }

    // The resource, or null if it did not start; and why not.
    Resource *get() const { return resource_.get(); }
    const std::string &error() const { return error_; }

private:
    std::unique_ptr<Resource> resource_;
    std::string error_;
};
