// Parameter ids are the contract between game code and designers' files: their values must never change.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"

namespace Engine {
namespace {

// Usable in constant initialisers, as the game's static parameter fields are.
static_assert(Animator::ParamId("Walk") == 583849776);
constexpr int kRunId = Animator::ParamId("Run");

struct IdCase {
    const char* name;
    int id;
};

// Reference values of FNV-1a 32 ("" and "a" are the published test vectors 0x811c9dc5, 0xe40c292c).
const IdCase kIds[] = {
    {"", -2128831035},         {"a", -468965076},        {"CycleOffset", 1442164942},
    {"Walk", 583849776},       {"Run", -1923619222},     {"Shoot", 1506871312},
    {"SpeedMultiplier", 842167159}, {"Dance", -904942788}, {"Confused", -1739016690},
    {"Running", 1160324588},   {"Die", 1030302321},
};

TEST(ParamIdTest, NamesHashToTheirFixedValues) {
    for (const IdCase& c : kIds) EXPECT_EQ(Animator::ParamId(c.name), c.id) << c.name;
}

TEST(ParamIdTest, ConstantAndRuntimeIdsAgree) {
    std::string name = "Ru";
    name += 'n';
    EXPECT_EQ(Animator::ParamId(name), kRunId);
}

TEST(ParamIdTest, CaseAndSpellingMatter) {
    EXPECT_NE(Animator::ParamId("walk"), Animator::ParamId("Walk"));
    EXPECT_NE(Animator::ParamId("Running"), Animator::ParamId("Run"));
}

}  // namespace
}  // namespace Engine
