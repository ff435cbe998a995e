// PlayerProgress: the one gateway between the game and the preference store. It maps the five
// SaveKey values to fixed text keys, writes first-launch defaults, and raises the save signal at
// the moments when components holding progress in memory must write it out.
#pragma once

#include <map>
#include <string>

#include "engine/core/App.h"
#include "engine/core/Signal.h"
#include "engine/services/PreferenceStore.h"
#include "game/enums/SaveKey.h"

namespace Orvekin::System {

/// Typed, keyed access to the saved progress; a component only for its pause reaction.
class PlayerProgress : public Engine::Component {
public:
    /// Raised by SaveProgress; lives for the whole process (scene-bound subscribers unsubscribe).
    static inline Engine::Signal<> OnSave;
    /// Raised by DeleteProgress once the store is empty, before the defaults are written:
    /// components holding progress in memory drop it, so no later save writes it back.
    static inline Engine::Signal<> OnProgressDeleted;

    /// The text key of each SaveKey, built on first use.
    static const std::map<Enums::SaveKey, std::string>& KeysDictionary();

    /// Stores `value` under the text key of `key`.
    template <class T>
    static void SaveValue(Enums::SaveKey key, const T& value) {
        Store().Set(GetKeyID(key), value);
    }
    /// The value stored under `key`, or `defaultValue` when none is.
    template <class T>
    static T LoadValue(Enums::SaveKey key, const T& defaultValue) {
        return Store().Get(GetKeyID(key), defaultValue);
    }
    /// Writes the first-launch defaults whose keys hold nothing yet, in one save (on a first
    /// launch all of them; later only those a killed first launch left out).
    static void CheckForProgressFile();
    /// Raises OnSave; writes nothing itself.
    static void SaveProgress();
    /// Leaves the store as a fresh install finds it: deletes every value of the preference store,
    /// raises OnProgressDeleted, then writes the first-launch defaults of the platform. Files kept
    /// apart from the store (the device identifier) stay.
    static void DeleteProgress();

    void OnPause(bool paused) override;

private:
    static Engine::PreferenceStore& Store();
    static const std::string& GetKeyID(Enums::SaveKey key);
    static void InitializeDefaults();
};

}  // namespace Orvekin::System
