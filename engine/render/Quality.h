// Quality levels: how much the renderer may spend — particle share and budget, outline
// smoothing and the 3D pass resolution. Loaded from Settings/Quality.json; index 0 is the lowest.
#pragma once

#include <string>
#include <vector>

#include "engine/core/App.h"

namespace Engine {

/// One quality level.
struct QualityLevel {
    std::string name = "Default";
    float particleScale = 1;     ///< share of the designed particle emission, 0..1
    int particleBudget = 4096;   ///< particles drawn per frame at most
    bool outlineSmoothing = true;  ///< hulls extruded along averaged normals (no cracks at hard edges)
    float resolutionScale = 1;   ///< 3D pass resolution relative to the screen, 0.25..1
};

/// Reads a quality file: {"levels": [{"name", "particleScale", "particleBudget",
/// "outlineSmoothing", "resolutionScale"}, …]}, lowest first. Throws a data error naming the
/// file and the field.
std::vector<QualityLevel> LoadQualityLevels(const std::string& path);

/// The project's quality levels and the one in force (the highest until set).
class QualitySettings : public Service {
public:
    explicit QualitySettings(App&) : levels_{Engine::QualityLevel{}} {}

    /// Replaces the list; the current level becomes the highest.
    void SetLevels(std::vector<Engine::QualityLevel> levels);
    /// Loads the list from a file (see LoadQualityLevels).
    void Load(const std::string& path) { SetLevels(LoadQualityLevels(path)); }
    const std::vector<Engine::QualityLevel>& Levels() const { return levels_; }

    /// Switches to a level by index; throws an out-of-range error for a bad index.
    void SetQualityLevel(int index);
    /// Index of the level in force.
    int QualityLevel() const { return current_; }
    /// The level in force.
    const Engine::QualityLevel& Current() const { return levels_[static_cast<size_t>(current_)]; }

private:
    std::vector<Engine::QualityLevel> levels_;
    int current_ = 0;
};

}  // namespace Engine
