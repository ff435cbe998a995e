// Engine::Error: the one exception type of the engine, with a kind that says what went wrong.
#pragma once

#include <stdexcept>
#include <string>

namespace Engine {

/// What kind of programming or data error an Error reports.
enum class ErrorKind {
    Argument,       ///< a call got a value it cannot work with
    OutOfRange,     ///< a value outside the range the call accepts
    MissingKey,     ///< a map has no entry for the asked key
    NoMatch,        ///< a search found no element that matches
    MissingObject,  ///< a reference to an object or component that does not exist (any more)
    Index,          ///< an index outside a sequence
    Data,           ///< a resource file or designer data is malformed
};

/// The name of an error kind, for messages.
const char* ErrorKindName(ErrorKind kind);

/// An engine error: a kind and a message that names what failed and, where it can, the fix.
class Error : public std::runtime_error {
public:
    Error(ErrorKind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
    /// What kind of error this is.
    ErrorKind Kind() const { return kind_; }

private:
    ErrorKind kind_;
};

}  // namespace Engine
