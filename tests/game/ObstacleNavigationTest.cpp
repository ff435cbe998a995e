// What paths see of obstacles that buttons switch: a closed gate leaves only a partial path
// through the yard and an open one lets it through; a closing gate blocks from the start of its
// move, carving where it is as it travels; a hundred presses on the Gates level leave the tile
// cache's boxes as they began; the Gates level's zombies wait confused behind its gates until the
// button opens them, then go through.
#include <gtest/gtest.h>

#include "engine/core/App.h"
#include "engine/nav/NavWorld.h"
#include "game/gameplay/UnitsRoster.h"
#include "game/gameplay/Zombie.h"
#include "tests/game/ObstacleFixtures.h"
#include "tests/game/RoundFixtures.h"

using namespace Engine;
using namespace TestSupport;
using Orvekin::Gameplay::InteractiveObstacle;
using Orvekin::Gameplay::Zombie;

namespace {

NavWorld& Nav() { return App::Current()->GetService<NavWorld>(); }

// The button lists the gate by its id, so each press switches it from whatever state `closed` gave
// it.
nlohmann::json YardWithGate(bool closed) {
    nlohmann::json hazards = nlohmann::json::array();
    hazards.push_back(Hazard("SlidingGate", "Gate", kYardGateSpot, {{"isActive", closed}}));
    hazards.push_back(Hazard("FloorButton", "Button", {-3, 0, -3}, {{"obstacles", {"#Gate"}}}));
    return hazards;
}

// Checks both directions of the switch. Opening frees the path within one frame, long before the
// gate has finished sliding, while the closing half is checked only after 40 frames, when the move
// has had time to end.
TEST(ObstacleNavigationTest, AClosedGateLeavesOnlyAPartialPathAndOpeningItLetsThrough) {
    GameHarness game(YardGame(YardWithGate(true)));
    game.Step();
    EXPECT_EQ(PathStatus(kYardSouth, kYardNorth), NavPathStatus::Partial);
    ButtonNamed("Button").Activate();
    game.Step();
    EXPECT_EQ(PathStatus(kYardSouth, kYardNorth), NavPathStatus::Complete) << "open from the frame of the press on";
    EXPECT_GT(ObstacleNamed("Gate").Root()->LocalPosition().x, 0.0f);
    EXPECT_LT(ObstacleNamed("Gate").Root()->LocalPosition().x, 1.0f) << "while the gate has only begun to slide";
    game.Step(40);
    EXPECT_EQ(PathStatus(kYardSouth, kYardNorth), NavPathStatus::Complete);
    ButtonNamed("Button").Activate();
    game.Step(40);
    EXPECT_EQ(PathStatus(kYardSouth, kYardNorth), NavPathStatus::Partial);
}

TEST(ObstacleNavigationTest, PathsSeeAClosingGateWhileItStillTravels) {
    GameHarness game(YardGame(YardWithGate(false)));
    game.Step();
    InteractiveObstacle& gate = ObstacleNamed("Gate");
    ASSERT_EQ(PathStatus(kYardSouth, kYardNorth), NavPathStatus::Complete);
    // Just south of where the open gate stands along the wall: floor while it is open.
    const Vec3 besideTheOpenGate{3.2f, 0, -0.8f};
    // Shows first that the point is walkable. Without this, its absence after the press would
    // prove nothing about the gate's box. The small search distance of 0.05 keeps neighbouring
    // floor from answering for it.
    ASSERT_TRUE(Nav().NearestSurfacePoint(besideTheOpenGate, 0.05f).has_value());

    ButtonNamed("Button").Activate();
    game.Step();
    EXPECT_FALSE(Nav().NearestSurfacePoint(besideTheOpenGate, 0.05f).has_value()) << "the box carves from the start of the close";
    int firstBlocked = -1, carves = 0;
    float travelLeft = 0;
    // Read after the first frame of the move, so the loop counts only changes made from frame 2
    // on.
    uint32_t version = Nav().SurfaceVersion();
    for (int frame = 2; frame <= 40 && firstBlocked < 0; ++frame) {
        game.Step();
        // Adds at most 1 for each frame, however many times the version moved within it.
        carves += Nav().SurfaceVersion() != version;
        version = Nav().SurfaceVersion();
        if (PathStatus(kYardSouth, kYardNorth) == NavPathStatus::Partial) {
            firstBlocked = frame;
            // The closed gate rests at a local x of 0, so its current x is the distance it still
            // has to slide.
            travelLeft = gate.Root()->LocalPosition().x;
        }
    }
    ASSERT_GT(firstBlocked, 0) << "the closing gate never blocked the way";
    EXPECT_GT(travelLeft, 0.3f) << "blocked in frame " << firstBlocked << " with the gate still travelling";
    // The loop runs from frame 2 to the blocking frame: if the way closes in frame 10, nine frames
    // were stepped and nine carves are due.
    EXPECT_EQ(carves, firstBlocked - 1) << "a carve in every frame of the move";
}

// One press opens Gate and Barrier and closes PenBarrier, or the reverse. A hundred is an even
// number, so every obstacle must end in its starting state, and a box added or dropped along the
// way would show in the count.
TEST(ObstacleNavigationTest, AHundredPressesLeaveTheCarvedBoxesAsTheyBegan) {
    GameHarness game(FixtureGame("Gates"));
    game.Step();
    const int boxes = Nav().Stats().obstacleBoxes;
    const Vec3 zombieSide{0, 0, -6}, humanSide{0, 0, 6}, pen{-6.5f, 0, 10.5f};
    ASSERT_EQ(PathStatus(zombieSide, humanSide), NavPathStatus::Partial);
    ASSERT_EQ(PathStatus(humanSide, pen), NavPathStatus::Complete);
    for (int press = 0; press < 100; ++press) {
        ButtonNamed("Button").Activate();
        // The remainder runs 0, 1, 2, 3, so the first two presses of every four share a frame and
        // the others interrupt moves still under way. That makes 6 frames per four presses, 150 in
        // all.
        game.Step(press % 4);  // presses in one frame, and a few frames apart
    }
    // Lets the last moves finish, since boxes and paths are compared at rest.
    game.Step(60);
    EXPECT_EQ(Nav().Stats().obstacleBoxes, boxes);
    for (const char* name : {"Gate", "Barrier"}) EXPECT_TRUE(ObstacleNamed(name).IsActive()) << name;
    EXPECT_FALSE(ObstacleNamed("PenBarrier").IsActive());
    EXPECT_EQ(PathStatus(zombieSide, humanSide), NavPathStatus::Partial);
    EXPECT_EQ(PathStatus(humanSide, pen), NavPathStatus::Complete);
    EXPECT_TRUE(game.HookErrors().empty());
}

// Skips references whose zombie is gone. The plain pointers returned are not cleared when a zombie
// is destroyed, so use them only while the same zombies live.
std::vector<Zombie*> Zombies() {
    std::vector<Zombie*> out;
    for (const Ref<Zombie>& z : Orvekin::Gameplay::UnitsRoster::Instance()->Zombies())
        if (z) out.push_back(z.Get());
    return out;
}

// The zombies start south of the wall and the humans are north of it. A partial path must not
// count as a way to a target: the zombies stand still with no target until a complete path exists.
TEST(ObstacleNavigationTest, ZombiesWaitConfusedBehindClosedGatesAndGoThroughOnceTheyOpen) {
    GameHarness game(FixtureGame("Gates"));
    game.Step(2);
    const std::vector<Zombie*> zombies = Zombies();
    ASSERT_EQ(zombies.size(), 2u);
    for (Zombie* z : zombies) {
        EXPECT_EQ(z->CurrentState(), Zombie::State::Confused) << "no complete path to anyone";
        EXPECT_EQ(z->TargetHuman(), nullptr);
        EXPECT_TRUE(z->Agent().IsStopped());
    }
    // Sixty frames are one second, long enough for each zombie to search again at least once and
    // still find nothing.
    game.Step(60);
    for (Zombie* z : zombies) EXPECT_EQ(z->CurrentState(), Zombie::State::Confused) << "and it keeps looking";

    ButtonNamed("Button").Activate();
    int chasing = -1;
    for (int frame = 1; frame <= 60 && chasing < 0; ++frame) {
        game.Step();
        // Both must be chasing in the same frame; `chasing` then also ends the loop, and stays at
        // -1 if that never happens.
        if (zombies[0]->CurrentState() == Zombie::State::Chasing && zombies[1]->CurrentState() == Zombie::State::Chasing) chasing = frame;
    }
    EXPECT_GT(chasing, 0) << "both chase within their next searches (0.3 to 0.5 s apart)";
    float farthestNorth = -100;
    // Ends at the first infection or after 480 frames, 8 seconds. The roster is read again in each
    // frame instead of reusing the pointers gathered earlier.
    for (int frame = 0; frame < 480 && game.Events("infect").empty(); ++frame) {
        game.Step();
        for (const Ref<Zombie>& z : Orvekin::Gameplay::UnitsRoster::Instance()->Zombies())
            if (z) farthestNorth = std::max(farthestNorth, z->GetTransform().Position().z);
    }
    EXPECT_GT(farthestNorth, 1.0f) << "through the wall";
    EXPECT_FALSE(game.Events("infect").empty());
}

}  // namespace
