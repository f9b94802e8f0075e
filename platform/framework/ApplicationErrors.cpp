// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/framework/ApplicationErrors.h"

#include <cstdio>
#include <exception>
#include <mutex>

namespace {

// Function-local statics are built on first use, so the mutex and the handler exist even when an
// error is reported before or during other static initialisation.
std::mutex& HandlerMutex()
{
    static std::mutex mutex;
    return mutex;
}

TErrorHandler& Handler()
{
    static TErrorHandler handler;
    return handler;
}

}  // namespace

void SetApplicationExceptionHandler(TExceptionHandler Handler_)
{
    // An empty handler clears the installed one, so failures go back to standard error instead of
    // being routed into an empty function.
    if (!Handler_) {
        SetApplicationErrorHandler(nullptr);
        return;
    }
    SetApplicationErrorHandler(
        [handler = std::move(Handler_)](const std::string& message, const std::exception_ptr&) { handler(message); });
}

void SetApplicationErrorHandler(TErrorHandler Handler_)
{
    std::lock_guard lock(HandlerMutex());
    Handler() = std::move(Handler_);
}

void HandleApplicationException()
{
    std::string message;
    try {
        // Rethrows the exception now being handled, so this must run inside a catch block.
        throw;
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
        message = "Unknown error";
    }
    // The handler is copied under the lock and called outside it, so a handler that reports again
    // or installs another handler does not block on this non-recursive mutex.
    TErrorHandler handler;
    {
        std::lock_guard lock(HandlerMutex());
        handler = Handler();
    }
    if (handler)
        handler(message, std::current_exception());
    else
        std::fprintf(stderr, "%s\n", message.c_str());
}

void GuardedCall(const std::function<void()>& call)
{
    try {
        call();
    } catch (...) {
        HandleApplicationException();
    }
}
