// The missing-object error thrown by dereferencing a dead Ref.
#include "engine/core/Ref.h"

namespace Engine::detail {

void ThrowDeadRef(const char* typeName) {
    throw Error(ErrorKind::MissingObject,
                std::string("The object of type ") + typeName +
                    " has been destroyed but is still being accessed: test the reference before using it");
}

}  // namespace Engine::detail
