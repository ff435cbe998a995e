// Asset: base of designer-filled settings assets loaded from JSON under resources/
// (one instance per path per run, shared by every reference to that path).
#pragma once

#include <string>

namespace Engine {

/// A settings asset. Derive, describe the fields with RegisterAsset<T>, load with Assets::Load<T>.
class Asset {
public:
    virtual ~Asset() = default;
    /// The resource path it was loaded from ("Settings/GameSettings").
    const std::string& Path() const { return path_; }
    /// After its fields were read from the file.
    virtual void OnLoaded() {}
    /// Its data changed while running (--set) or a tool opened it.
    virtual void OnEdited() {}

    std::string path_;
};

}  // namespace Engine
