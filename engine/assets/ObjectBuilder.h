// ObjectBuilder: turns expanded object JSON into objects and components (no hooks run here: the
// caller's construction batch runs them once the whole tree exists and its references resolve).
#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/assets/LoadContext.h"

namespace Engine {

class Object;

/// Handles an extra key of object nodes (the UI layer registers "rect").
using ObjectKeyHandler = std::function<void(Object& obj, const nlohmann::json& value, LoadContext& ctx)>;

/// Registers a handler for an extra object key; it runs right after the object is created,
/// before its components are added (process-wide).
void RegisterObjectKey(const std::string& key, ObjectKeyHandler handler);

/// Builds one object node (and its children) under `parent`; errors name file, object, component, field.
Object& BuildObject(const nlohmann::json& node, Object* parent, LoadContext& ctx);

}  // namespace Engine
