// Singleton<T>: a scene component of which one instance per type is registered and reachable
// from everywhere. A second instance logs a warning and its whole object is destroyed at once;
// the registered one stays. The registry holds a generation-checked reference, so an instance
// whose object died (a scene reload) reads as absent and the next one registers itself.
#pragma once

#include <string>

#include "engine/assets/TypeRegistry.h"
#include "engine/core/App.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"

namespace Orvekin::Utilities {

/// Base of one-instance components; T is the deriving class.
template <class T>
class Singleton : public Engine::Component {
public:
    /// The registered instance, or nullptr. Never creates or searches for one.
    static T* Instance() { return instance_.Get(); }
    /// True while a registered instance is alive.
    static bool Exists() { return static_cast<bool>(instance_); }

    /// Runs the registration; a class with creation steps of its own calls this first and
    /// stops when it returns false (its object is gone).
    void OnCreate() override { RegisterSingleton(); }

    /// Designer flag: the registered instance's object survives scene loads.
    bool dontDestroyOnLoad = false;

    static void Describe(Engine::TypeBuilder<T>& t) { t.Field("dontDestroyOnLoad", &Singleton::dontDestroyOnLoad); }

protected:
    /// Registers this component, or destroys a duplicate's object. True when this one registered.
    bool RegisterSingleton() {
        Engine::App* app = Engine::App::Current();
        if (!instance_) {
            instance_ = Engine::Ref<T>(static_cast<T*>(this));
            if (dontDestroyOnLoad && app && app->IsPlaying()) app->KeepAcrossLoads(GetObject());
            return true;
        }
        if (app && app->IsPlaying()) {
            Engine::Log::Warning(Engine::Format("Синглтон {0} уже существует. Уничтожаем {1}...", TypeName(), GetObject().Name()));
            app->DestroyNow(GetObject());
        }
        return false;
    }

private:
    static inline Engine::Ref<T> instance_;
};

}  // namespace Orvekin::Utilities
