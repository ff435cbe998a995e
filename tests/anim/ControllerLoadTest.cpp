// Loading animator controllers: the shipped files load, and every malformed file names file and entry.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/Motions.h"
#include "engine/core/Error.h"

namespace Engine {
namespace {

using nlohmann::json;

// Checks that controller files load into the expected states, parameters and transitions, or fail
// with an error that points at the faulty place. Shipped files are read from the resources folder
// through LoadShipped(), while small inline JSON texts cover the defaults and the table of
// malformed cases. The last tests go through FromFile() for faults that arise in reading: a file
// nested too deeply and one that cannot be opened. In each failure the error must be of kind Data
// and carry the name given as the second argument, not the path on disk.
std::shared_ptr<const AnimatorController> LoadShipped(const std::string& name) {
    std::string rel = "animators/" + name + ".json";
    return AnimatorController::FromFile(std::string(ORVEKIN_SOURCE_DIR) + "/resources/" + rel, rel);
}

// Names that the game depends on. A file may hold further states and parameters without failing
// the test.
struct ShippedCase {
    const char* file;
    const char* defaultState;
    std::vector<const char*> states;
    std::vector<const char*> parameters;
};

TEST(ControllerLoadTest, ShippedControllersCarryTheGameParameters) {
    const ShippedCase cases[] = {
        {"Human", "Idle", {"Idle", "Walk", "Run"}, {"CycleOffset", "Walk", "Run"}},
        {"Gunner", "Idle", {"Idle", "Walk", "Run", "Shoot"}, {"CycleOffset", "Walk", "Run", "Shoot"}},
        {"Zombie", "Run", {"Run", "Confused", "Dance", "Die"},
         {"CycleOffset", "SpeedMultiplier", "Running", "Confused", "Dance", "Die"}},
    };
    for (const ShippedCase& c : cases) {
        SCOPED_TRACE(c.file);
        auto ctrl = LoadShipped(c.file);
        // DefaultState() is an index into States(), cast because the vector's index is unsigned.
        EXPECT_EQ(ctrl->States()[static_cast<size_t>(ctrl->DefaultState())].name, c.defaultState);
        // The lookup gives an index, and a negative one when the name is absent; 0 is a valid
        // find, hence the comparison with >= 0.
        for (const char* s : c.states) EXPECT_GE(ctrl->FindState(s), 0) << s;
        for (const char* p : c.parameters) EXPECT_GE(ctrl->FindParameter(Animator::ParamId(p)), 0) << p;
    }
}

// The text leaves out whatever may be omitted, so a changed default in the loader shows up here.
// Files that rely on it would otherwise change their behaviour without an error.
TEST(ControllerLoadTest, OmittedFieldsTakeTheirDefaults) {
    auto ctrl = AnimatorController::FromJson(json::parse(R"({
        "parameters": [{"name": "Go", "type": "bool"}],
        "states": [{"name": "A", "motion": "Idle"}, {"name": "B", "motion": "Walk"}],
        "transitions": [{"from": "A", "to": "B", "conditions": [{"parameter": "Go", "mode": "if"}]},
                        {"from": "B", "to": "A", "exitTime": 0.5}]
    })"), "t.json");
    EXPECT_EQ(ctrl->DefaultState(), 0);  // the first state
    const AnimState& a = ctrl->States()[0];
    EXPECT_EQ(a.speed, 1);
    EXPECT_TRUE(a.loop);
    // -1 stands for no parameter, since 0 would mean the first one declared.
    EXPECT_EQ(a.speedParameter, -1);
    // Compares pointers: the state refers to the very entry that FindMotion() returns, not to a
    // copy.
    EXPECT_EQ(a.motion, FindMotion("Idle"));
    const AnimTransition& ab = ctrl->Transitions()[0];
    EXPECT_FALSE(ab.hasExitTime);
    EXPECT_EQ(ab.duration, 0);
    EXPECT_TRUE(ctrl->Transitions()[1].hasExitTime);  // an exit time given means it is used
    // The lists per source state hold indices into Transitions(), so state 0 has just transition
    // 0.
    EXPECT_EQ(ctrl->TransitionsFrom(0), std::vector<int>{0});
    EXPECT_TRUE(ctrl->AnyStateTransitions().empty());
}

struct BadCase {
    const char* what;
    const char* text;
    std::vector<const char*> fragments;  // besides the file name
};

// Apart from the fault it is named after, each text is meant to be valid, so that no other check
// answers first. For this reason the transitions carry an exit time or a condition, except in the
// case that tests for having neither. Where a name is declared twice, the second entry, index 1,
// is the one reported. The unknown motion case also expects "Walk", which its text does not
// contain, so the message has to offer known motions. To cover a new loader check, add a row here.
const BadCase kBad[] = {
    {"unknown target state",
     R"({"states": [{"name": "A", "motion": "Idle"}],
         "transitions": [{"from": "A", "to": "Bee", "exitTime": 1}]})",
     {"transitions[0]", "unknown state 'Bee'"}},
    {"unknown source state",
     R"({"states": [{"name": "A", "motion": "Idle"}],
         "transitions": [{"from": "Zed", "to": "A", "exitTime": 1}]})",
     {"transitions[0]", "unknown state 'Zed'"}},
    {"unknown default state",
     R"({"states": [{"name": "A", "motion": "Idle"}], "defaultState": "Nope"})",
     {"defaultState", "'Nope'"}},
    {"unknown parameter type",
     R"({"parameters": [{"name": "Speed", "type": "int"}], "states": [{"name": "A", "motion": "Idle"}]})",
     {"parameters[0] 'Speed'", "unknown parameter type 'int'"}},
    {"unknown motion",
     R"({"states": [{"name": "A", "motion": "Idle"}, {"name": "B", "motion": "Moonwalk"}]})",
     {"states[1] 'B'", "unknown motion 'Moonwalk'", "Walk"}},
    {"unknown condition parameter",
     R"({"states": [{"name": "A", "motion": "Idle"}, {"name": "B", "motion": "Run"}],
         "transitions": [{"from": "A", "to": "B", "conditions": [{"parameter": "Rn", "mode": "if"}]}]})",
     {"transitions[0] (A -> B) conditions[0]", "unknown parameter 'Rn'"}},
    {"speed parameter that is not a float",
     R"({"parameters": [{"name": "Fast", "type": "bool"}],
         "states": [{"name": "A", "motion": "Run", "speedParameter": "Fast"}]})",
     {"states[0] 'A'", "'Fast' is a bool"}},
    {"cycle offset parameter not declared",
     R"({"states": [{"name": "A", "motion": "Run", "cycleOffsetParameter": "Phase"}]})",
     {"states[0] 'A'", "unknown parameter 'Phase'"}},
    {"trigger compared with ifNot",
     R"({"parameters": [{"name": "Go", "type": "trigger"}],
         "states": [{"name": "A", "motion": "Idle"}, {"name": "B", "motion": "Run"}],
         "transitions": [{"from": "A", "to": "B", "conditions": [{"parameter": "Go", "mode": "ifNot"}]}]})",
     {"conditions[0]", "mode 'ifNot' does not apply to trigger parameter 'Go'"}},
    {"float compared without threshold",
     R"({"parameters": [{"name": "Speed", "type": "float"}],
         "states": [{"name": "A", "motion": "Idle"}, {"name": "B", "motion": "Run"}],
         "transitions": [{"from": "A", "to": "B", "conditions": [{"parameter": "Speed", "mode": "greater"}]}]})",
     {"conditions[0]", "\"threshold\" is missing"}},
    {"unknown mode",
     R"({"parameters": [{"name": "Speed", "type": "float"}],
         "states": [{"name": "A", "motion": "Idle"}, {"name": "B", "motion": "Run"}],
         "transitions": [{"from": "A", "to": "B",
                          "conditions": [{"parameter": "Speed", "mode": "above", "threshold": 1}]}]})",
     {"conditions[0]", "unknown mode 'above'"}},
    {"transition that would fire every frame",
     R"({"states": [{"name": "A", "motion": "Idle"}, {"name": "B", "motion": "Run"}],
         "transitions": [{"from": "A", "to": "B"}]})",
     {"transitions[0] (A -> B)", "neither conditions nor an exit time"}},
    {"self transition flag on a state's transition",
     R"({"states": [{"name": "A", "motion": "Idle"}, {"name": "B", "motion": "Run"}],
         "transitions": [{"from": "A", "to": "B", "exitTime": 1, "canTransitionToSelf": true}]})",
     {"transitions[0] (A -> B)", "only applies to transitions from \"any\""}},
    {"transition out of a final state",
     R"({"states": [{"name": "Dead", "motion": "Die", "final": true}, {"name": "A", "motion": "Idle"}],
         "transitions": [{"from": "Dead", "to": "A", "exitTime": 1}]})",
     {"transitions[0] (Dead -> A)", "leaves a final state"}},
    {"misspelt field",
     R"({"states": [{"name": "A", "motion": "Idle", "lop": false}]})",
     {"states[0] 'A'", "unknown field \"lop\""}},
    {"duplicate state",
     R"({"states": [{"name": "A", "motion": "Idle"}, {"name": "A", "motion": "Run"}]})",
     {"states[1] 'A'", "declared twice"}},
    {"duplicate parameter",
     R"({"parameters": [{"name": "Go", "type": "bool"}, {"name": "Go", "type": "trigger"}],
         "states": [{"name": "A", "motion": "Idle"}]})",
     {"parameters[1] 'Go'", "declared twice"}},
    {"no states", R"({"states": []})", {"\"states\" is empty"}},
    {"negative duration",
     R"({"states": [{"name": "A", "motion": "Idle"}, {"name": "B", "motion": "Run"}],
         "transitions": [{"from": "A", "to": "B", "exitTime": 1, "duration": -0.2}]})",
     {"transitions[0] (A -> B)", "\"duration\" is -0.2"}},
    {"default of the wrong kind",
     R"({"parameters": [{"name": "Go", "type": "bool", "default": 1}], "states": [{"name": "A", "motion": "Idle"}]})",
     {"parameters[0] 'Go'", "\"default\" must be true or false"}},
};

TEST(ControllerLoadTest, MalformedFilesNameFileAndEntry) {
    for (const BadCase& c : kBad) {
        SCOPED_TRACE(c.what);
        // Only Engine's Error is caught. A syntax slip in one of the texts would make json::parse
        // throw another type, which leaves the test and fails it instead of passing as an expected
        // error.
        try {
            AnimatorController::FromJson(json::parse(c.text), "animators/Broken.json");
            // Records a failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "loaded without error";
        } catch (const Error& e) {
            EXPECT_EQ(e.Kind(), ErrorKind::Data);
            std::string msg = e.what();
            // Searching backwards from position 0 can match only at the very start, so this tests
            // that the message begins with the file name.
            EXPECT_EQ(msg.rfind("animators/Broken.json: ", 0), 0u) << msg;
            for (const char* f : c.fragments) EXPECT_NE(msg.find(f), std::string::npos) << f << " not in: " << msg;
        }
    }
}

// Deeply nested input has to be refused with an ordinary data error, before it can exhaust the
// stack of a recursive reader.
TEST(ControllerLoadTest, FilesAreReadWithinTheDataLimits) {
    const auto path = std::filesystem::temp_directory_path() / "orvekin-deep-controller.json";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the file is read below.
    std::ofstream(path) << "{\"parameters\": " << std::string(1000, '[') << std::string(1000, ']') << "}";
    try {
        AnimatorController::FromFile(path.string(), "animators/Deep.json");
        ADD_FAILURE() << "read a file nested 1000 deep";
    } catch (const Error& e) {
        EXPECT_EQ(e.Kind(), ErrorKind::Data);
        // The fragment stops before a closing quote, which leaves room for the message to continue
        // the field's path into the nested arrays. The 1 is the line number; the whole text is on
        // one line.
        EXPECT_NE(std::string(e.what()).find("animators/Deep.json:1: field 'parameters"), std::string::npos) << e.what();
    }
    // Reached whether or not the load threw the expected error, since ADD_FAILURE does not end the
    // test; no file is left for the next run.
    std::filesystem::remove(path);
}

// A file that cannot be opened counts as a data error too, so callers can handle it like a
// malformed one.
TEST(ControllerLoadTest, UnreadableFilesNameTheFile) {
    try {
        // The path and the label differ, so the check below passes only if the message uses the
        // label.
        AnimatorController::FromFile("/nonexistent/Zombie.json", "animators/Zombie.json");
        ADD_FAILURE() << "opened a missing file";
    } catch (const Error& e) {
        EXPECT_EQ(e.Kind(), ErrorKind::Data);
        EXPECT_NE(std::string(e.what()).find("animators/Zombie.json"), std::string::npos);
    }
}

}  // namespace
}  // namespace Engine
