// Scene: a named set of root objects with a build index, a start order and designer settings.
// The App holds the active scene and a persistent one for objects that survive scene loads.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class Object;

/// One loaded scene.
class Scene {
public:
    Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}

    const std::string& Name() const { return name_; }
    /// Position of the scene in the build list (resources/scenes/build.json); −1 when not listed.
    int BuildIndex() const { return buildIndex_; }

    /// Root objects in sibling order.
    const std::vector<Object*>& Roots() const { return roots_; }
    /// First root (or descendant, by slash path "Root/Child") with this name, or nullptr.
    Object* Find(std::string_view path) const;

    /// Type names whose OnStart runs first in a start pass, in this order.
    const std::vector<std::string>& StartOrder() const { return startOrder_; }
    void SetStartOrder(std::vector<std::string> order) { startOrder_ = std::move(order); }
    /// Rank of a type name in the start order (lower starts first), or a large number.
    int StartRank(std::string_view typeName) const;

private:
    friend class Object;
    friend class App;
    std::string name_;
    int buildIndex_;
    std::vector<Object*> roots_;
    std::vector<std::string> startOrder_;
};

}  // namespace Engine
