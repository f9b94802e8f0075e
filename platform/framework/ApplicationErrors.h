// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <exception>
#include <functional>
#include <string>

// The application's one error handler. Failures that reach the event loop (from a handler,
// a timer or a serial delivery) are passed here instead of crossing the loop; the program
// installs a handler that shows the message, the default writes it to standard error.
using TExceptionHandler = std::function<void(const std::string& Message)>;

void SetApplicationExceptionHandler(TExceptionHandler Handler);

// The same handler given the failure itself as well, so that it can decide from the error's
// type (a vanished device, a failed log write) instead of from its text.
using TErrorHandler = std::function<void(const std::string& Message, const std::exception_ptr& Error)>;

void SetApplicationErrorHandler(TErrorHandler Handler);

// The failure as an E, or null when it is none (or no failure). The object lives as long
// as error does.
template <typename E>
const E* ErrorAs(const std::exception_ptr& error)
{
    if (!error)
        return nullptr;
    try {
        std::rethrow_exception(error);
    } catch (const E& e) {
        return &e;
    } catch (...) {
        return nullptr;
    }
}

// Call inside a catch block: passes the exception being handled on, with its message.
void HandleApplicationException();

// Runs call and passes any failure to the handler instead of letting it escape.
void GuardedCall(const std::function<void()>& call);
