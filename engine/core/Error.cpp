// Names of error kinds.
#include "engine/core/Error.h"

namespace Engine {

// Maps each error kind to a fixed lower-case phrase for messages. A value outside the enumerators
// falls past the switch to "error", so callers never get null.
const char* ErrorKindName(ErrorKind kind) {
    switch (kind) {
        case ErrorKind::Argument: return "argument";
        case ErrorKind::OutOfRange: return "out of range";
        case ErrorKind::MissingKey: return "missing key";
        case ErrorKind::NoMatch: return "no match";
        case ErrorKind::MissingObject: return "missing object";
        case ErrorKind::Index: return "index";
        case ErrorKind::Data: return "data";
    }
    return "error";
}

}  // namespace Engine
