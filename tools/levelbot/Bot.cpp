// Bot: group choice, gates between zombies and humans, and the waiting rules.
#include "tools/levelbot/Bot.h"

#include <cmath>
#include <limits>

namespace LevelBot {

using Engine::Vec3;

namespace {

// Humans measured a little inside the burst's edge: they keep walking while the flask falls.
constexpr float kEdgeMargin = 0.3f;
// Agents keep this far from a wall, so a gate blocks a path that passes this close to it.
constexpr float kAgentRadius = 0.35f;

float FlatDistanceSq(Vec3 a, Vec3 b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

// The humans within `radius` of `centre` (flat distance), and their mean.
int CountWithin(const std::vector<Vec3>& humans, Vec3 centre, float radius, Vec3* mean = nullptr) {
    int count = 0;
    Vec3 sum;
    for (Vec3 h : humans) {
        if (FlatDistanceSq(h, centre) > radius * radius) continue;
        ++count;
        sum = sum + h;
    }
    if (mean && count > 0) *mean = sum / static_cast<float>(count);
    return count;
}

// Does the flat segment a→b cross the obstacle's box (grown by an agent's radius)?
bool SegmentCrossesBox(Vec3 a, Vec3 b, const Obstacle& o) {
    const float yaw = o.yaw * 3.14159265f / 180.0f;
    const float c = std::cos(yaw), s = std::sin(yaw);
    auto local = [&](Vec3 p) {  // into the box's frame: its +x is (cos, -sin), its +z (sin, cos)
        const float dx = p.x - o.center.x, dz = p.z - o.center.z;
        return Engine::Vec2(dx * c - dz * s, dx * s + dz * c);
    };
    const Engine::Vec2 p = local(a), q = local(b), d = q - p;
    const float half[2] = {o.size.x * 0.5f + kAgentRadius, o.size.z * 0.5f + kAgentRadius};
    const float from[2] = {p.x, p.y}, dir[2] = {d.x, d.y};
    float t0 = 0, t1 = 1;
    for (int axis = 0; axis < 2; ++axis) {  // slabs
        if (std::fabs(dir[axis]) < 1e-6f) {
            if (std::fabs(from[axis]) > half[axis]) return false;
            continue;
        }
        float near = (-half[axis] - from[axis]) / dir[axis], far = (half[axis] - from[axis]) / dir[axis];
        if (near > far) std::swap(near, far);
        t0 = std::max(t0, near);
        t1 = std::min(t1, far);
        if (t0 > t1) return false;
    }
    return true;
}

}  // namespace

Group DensestGroup(const std::vector<Vec3>& humans, float radius) {
    const float reach = std::max(radius - kEdgeMargin, radius * 0.5f);
    Group best;
    for (Vec3 seed : humans) {
        // Slide the circle to the mean of what it holds a few times: it settles on the group's middle.
        Vec3 centre = seed;
        for (int i = 0; i < 4; ++i) {
            Vec3 mean = centre;
            CountWithin(humans, centre, reach, &mean);
            centre = mean;
        }
        const int count = CountWithin(humans, centre, reach);
        const int atSeed = CountWithin(humans, seed, reach);
        if (atSeed > count) {  // the slide lost someone on the far side: stay on the human
            if (atSeed > best.count) best = {seed, atSeed};
        } else if (count > best.count) {
            best = {centre, count};
        }
    }
    return best;
}

Group LoneHuman(const std::vector<Vec3>& humans, float radius) {
    Group best;
    int fewest = std::numeric_limits<int>::max();
    for (Vec3 h : humans) {
        const int near = CountWithin(humans, h, radius + kEdgeMargin);
        if (near < fewest) {
            fewest = near;
            best = {h, CountWithin(humans, h, radius)};
        }
    }
    return best;
}

const Button* GateButton(const World& world) {
    std::vector<Vec3> humans, zombies;
    for (const Unit& u : world.units) (u.zombie ? zombies : humans).push_back(u.position);
    if (humans.empty() || zombies.empty()) return nullptr;
    for (const Button& button : world.buttons) {
        for (const std::string& name : button.obstacles) {
            for (const Obstacle& o : world.obstacles) {
                if (o.name != name || !o.active || !o.hasBox) continue;
                for (Vec3 z : zombies) {
                    Vec3 nearest = humans.front();
                    for (Vec3 h : humans)
                        if (FlatDistanceSq(h, z) < FlatDistanceSq(nearest, z)) nearest = h;
                    if (SegmentCrossesBox(z, nearest, o)) return &button;
                }
            }
        }
    }
    return nullptr;
}

Vec3 PressPointFor(Vec3 target, const World& world) { return target - world.aimOffset; }

void Bot::Track(const World& world, uint64_t, double gameTime) {
    lastRead_ = gameTime;
    std::vector<int> signature = {world.Humans(), world.Zombies(), 0, 0};
    for (const Unit& u : world.units) signature[2] += u.health;
    for (const Obstacle& o : world.obstacles) signature[3] = signature[3] * 2 + (o.active ? 1 : 0);
    if (signature != signature_) {
        signature_ = std::move(signature);
        lastChange_ = gameTime;
    }
    std::map<std::string, Seen> seen;
    for (const Unit& u : world.units) {
        if (u.zombie) continue;
        Seen now{u.position, {}, gameTime};
        if (auto it = seen_.find(u.id); it != seen_.end() && gameTime > it->second.time)
            now.velocity = (u.position - it->second.position) / static_cast<float>(gameTime - it->second.time);
        seen.emplace(u.id, now);
    }
    seen_ = std::move(seen);
    // The fall of the last flask, from its first frame in the air to the frame it burst.
    if (releaseTime_ >= 0) {
        if (world.flasks > 0 && !flaskSeen_) {
            flaskSeen_ = true;
            releaseTime_ = gameTime;
        } else if (world.flasks == 0 && flaskSeen_) {
            tuning_.leadSeconds = static_cast<float>(gameTime - releaseTime_);
            releaseTime_ = -1;
        }
    }
}

std::vector<Vec3> Bot::PredictedHumans(const World& world) const {
    std::vector<Vec3> humans;
    for (const Unit& u : world.units) {
        if (u.zombie || u.immune) continue;
        auto it = seen_.find(u.id);
        const Vec3 velocity = it == seen_.end() ? Vec3{} : it->second.velocity;
        humans.push_back(u.position + velocity * tuning_.leadSeconds);
    }
    return humans;
}

std::optional<Decision> Bot::Throw(const World& world, uint64_t frame) {
    const std::vector<Vec3> humans = PredictedHumans(world);
    const Group group = style_ == Style::Densest ? DensestGroup(humans, world.infectionRadius) : LoneHuman(humans, world.infectionRadius);
    if (group.count == 0) return std::nullopt;
    Decision d;
    d.kind = Decision::Kind::Throw;
    d.target = group.centre;
    d.target.y = 0;
    d.expected = group.count;
    const Vec3 press = PressPointFor(d.target, world);
    d.steps = {{frame + 1, "down", press}, {frame + 2, "up", press}};
    return d;
}

std::optional<Decision> Bot::Decide(const World& world, uint64_t frame, double gameTime) {
    Track(world, frame, gameTime);
    if (world.round != "InProgress" || frame < busyUntil_) return std::nullopt;
    if (world.flasks > 0 || world.marker || world.aiming) return std::nullopt;
    const double quiet = gameTime - lastChange_;
    bool chasing = false;
    for (const Unit& u : world.units) chasing = chasing || (u.zombie && u.chasing);

    std::optional<Decision> decision;
    if (!chasing && quiet >= tuning_.quietSeconds * 0.5 && gameTime - lastPress_ >= tuning_.buttonPause) {
        if (const Button* button = GateButton(world)) {
            Decision d;
            d.kind = Decision::Kind::Button;
            d.target = button->position;
            d.button = button->name;
            d.steps = {{frame + 1, "down", button->position}, {frame + 1, "up", button->position}};
            lastPress_ = gameTime;
            lastChange_ = gameTime;  // let the obstacles travel and the zombies find their way
            decision = std::move(d);
        }
    }
    const bool settled = (!chasing && quiet >= tuning_.quietSeconds) || quiet >= tuning_.patienceSeconds;
    if (!decision && settled && world.charges > 0) {
        decision = Throw(world, frame);
        if (decision) {
            releaseTime_ = gameTime;
            flaskSeen_ = false;
        }
    }
    if (decision) busyUntil_ = decision->steps.back().frame + 1;
    return decision;
}

}  // namespace LevelBot
