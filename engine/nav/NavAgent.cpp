// NavAgent: crowd membership follows the component's enabled state; every request goes to the
// navigation world that holds the crowd.
#include "engine/nav/NavAgent.h"

#include "engine/core/App.h"
#include "engine/nav/NavWorld.h"
#include "engine/nav/internal/NavWorldImpl.h"

namespace Engine {

void NavAgent::OnEnable() {
    if (App* app = App::Current()) app->GetService<NavWorld>().AddAgent(*this);
}

void NavAgent::OnDisable() {
    if (world_) world_->RemoveAgent(*this);
}

bool NavAgent::SetDestination(Vec3 target) { return world_ && world_->impl_->AgentSetDestination(*this, target); }

bool NavAgent::SetPath(const NavPath& path) { return world_ && world_->impl_->AgentSetPath(*this, path); }

void NavAgent::ResetPath() {
    if (world_) world_->impl_->AgentResetPath(*this);
    hasPath_ = false;
}

NavPathStatus NavAgent::PathStatus() const {
    if (status_ == NavPathStatus::Complete && hasPath_ && world_ && world_->impl_->AgentReplanned(*this))
        return NavPathStatus::Partial;  // the crowd had to re-plan and could no longer reach the end
    return status_;
}

Vec3 NavAgent::Velocity() const { return world_ ? world_->impl_->AgentVelocity(*this) : Vec3{}; }

float NavAgent::RemainingDistance() const { return world_ ? world_->impl_->AgentRemainingDistance(*this) : 0.0f; }

bool NavAgent::Warp(Vec3 position) { return world_ && world_->impl_->AgentWarp(*this, position); }

}  // namespace Engine
