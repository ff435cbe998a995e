// Pointer frame semantics, pointer script parsing and scripted playback.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Component.h"
#include "engine/core/Error.h"
#include "engine/core/Object.h"
#include "engine/input/Pointer.h"
#include "engine/input/PointerScript.h"
#include "engine/input/ScriptedPointer.h"

using namespace Engine;

namespace {

// Checks the Pointer service, the parser of pointer scripts and their scripted playback by
// stepping an App by hand. Events queued on Pointer between two App::Step calls take effect in the
// next step, and ScriptedPointer feeds parsed or appended steps into that same Pointer by frame
// number. A fresh App runs frame 1 in its first step, so a script must be handed over before the
// step whose frame it names. PointerReader logs one entry per step and hook, so entry i of its
// vectors belongs to frame i + 1 when it exists from the start.
constexpr float kDt = 1 / 60.f;

// The defaulted comparison lets a whole run of frames be checked with one EXPECT_EQ. The tests
// fill it by position as down, held, up, pos; swapping two of the bools would still compile and
// silently change what the tables mean.
struct Seen {
    bool down, held, up;
    Vec2 pos;
    bool operator==(const Seen&) const = default;
};

/// Records what it reads from the pointer in its update and again in its post-update.
class PointerReader : public Component {
public:
    void OnUpdate(float) override { update.push_back(Read()); }
    void OnPostUpdate(float) override { post.push_back(Read()); }
    std::vector<Seen> update, post;

private:
    // Looks the service up through App::Current(), so it works only while an App is current, as it
    // is inside the hooks.
    static Seen Read() {
        auto& p = App::Current()->GetService<Pointer>();
        return {p.WentDown(), p.IsHeld(), p.WentUp(), p.Position()};
    }
};

// Down and up are edges that last one frame, while held and the position persist. The third step
// queues nothing and must still read held at (30, 40); the fifth must drop the up edge but keep
// (50, 60).
TEST(Pointer, PressHoldReleaseAcrossFrames) {
    App app;
    auto& pointer = app.GetService<Pointer>();
    auto& reader = app.CreateObject("Reader").AddComponent<PointerReader>();

    pointer.QueueDown(10, 20);
    app.Step(kDt, kDt);
    pointer.QueueMove(30, 40);
    app.Step(kDt, kDt);
    app.Step(kDt, kDt);
    pointer.QueueUp(50, 60);
    app.Step(kDt, kDt);
    app.Step(kDt, kDt);

    std::vector<Seen> expected{
        {true, true, false, {10, 20}},
        {false, true, false, {30, 40}},
        {false, true, false, {30, 40}},
        {false, false, true, {50, 60}},
        {false, false, false, {50, 60}},
    };
    EXPECT_EQ(reader.update, expected);
    EXPECT_EQ(reader.post, expected) << "every component sees the same state all frame";
}

TEST(Pointer, DownAndUpInOneFrameBothCount) {
    App app;
    auto& pointer = app.GetService<Pointer>();
    pointer.QueueDown(1, 2);
    pointer.QueueUp(3, 4);
    app.Step(kDt, kDt);
    EXPECT_TRUE(pointer.WentDown());
    EXPECT_TRUE(pointer.WentUp());
    // Both edges are reported, but held is the state after the last event, so a tap that begins
    // and ends in one frame never reads as held.
    EXPECT_FALSE(pointer.IsHeld());
    EXPECT_EQ(pointer.Position(), Vec2(3, 4));
    // An empty frame clears both edges; without this a tap would count again in each later frame.
    app.Step(kDt, kDt);
    EXPECT_FALSE(pointer.WentDown());
    EXPECT_FALSE(pointer.WentUp());
}

TEST(Pointer, EventsQueuedDuringAFrameWaitForTheNext) {
    App app;
    auto& pointer = app.GetService<Pointer>();
    app.Step(kDt, kDt);
    // Queueing alone must change nothing: the two checks before the next step still read the state
    // of the frame just run.
    pointer.QueueDown(5, 5);
    EXPECT_FALSE(pointer.WentDown());
    EXPECT_FALSE(pointer.IsHeld());
    app.Step(kDt, kDt);
    EXPECT_TRUE(pointer.WentDown());
}

// An edge needs a change of the held state. An up while not held gives no up edge, and a down
// while held gives no down edge, though its position is still taken over.
TEST(Pointer, StrayReleaseAndRepeatedPressAreNotEdges) {
    App app;
    auto& pointer = app.GetService<Pointer>();
    pointer.QueueUp(1, 1);  // released after a press outside the window
    app.Step(kDt, kDt);
    EXPECT_FALSE(pointer.WentUp());
    pointer.QueueDown(2, 2);
    // Makes the first press a real one and lets its edge pass, so the next frame's WentDown can
    // only come from the repeated press.
    app.Step(kDt, kDt);
    pointer.QueueDown(3, 3);  // a second device pressing while held
    app.Step(kDt, kDt);
    EXPECT_FALSE(pointer.WentDown());
    EXPECT_TRUE(pointer.IsHeld());
    EXPECT_EQ(pointer.Position(), Vec2(3, 3));
}

// ---------------------------------------------------------------- script parsing

TEST(PointerScript, ParsesScreenAndWorldLinesSkippingBlankOnes) {
    // The text mixes line ends on purpose: a plain newline, an empty line, a carriage return
    // before the newline, and a last line with no newline at all.
    auto script = PointerScript::Parse(
        "{\"frame\":1,\"type\":\"down\",\"x\":10,\"y\":20.5}\n"
        "\n"
        "{\"frame\":3,\"type\":\"move\",\"world\":[1,2,-3]}\r\n"
        "{\"frame\":3,\"type\":\"up\",\"x\":0,\"y\":0}",
        "aim.jsonl");
    ASSERT_EQ(script.steps.size(), 3u);
    EXPECT_EQ(script.steps[0].frame, 1u);
    EXPECT_EQ(script.steps[0].type, PointerEventType::Down);
    EXPECT_EQ(script.steps[0].screen, Vec2(10, 20.5f));
    EXPECT_FALSE(script.steps[0].isWorld);
    EXPECT_TRUE(script.steps[1].isWorld);
    EXPECT_EQ(script.steps[1].world, Vec3(1, 2, -3));
    EXPECT_EQ(script.steps[1].line, 3);
    EXPECT_EQ(script.steps[2].type, PointerEventType::Up);
    EXPECT_TRUE(script.HasWorldSteps());
}

// One refused script and what its message has to contain. The name also becomes the suffix of the
// generated test's name, so it must be unique and made of letters, digits or underscores.
struct BadLine {
    const char* name;
    const char* text;
    const char* where;  ///< file:line the message must name
    const char* field;  ///< field the message must name
};

// Empty because it only ties the parameter type to the TEST_P below.
class MalformedScript : public testing::TestWithParam<BadLine> {};

TEST_P(MalformedScript, NamesFileLineAndField) {
    const BadLine& c = GetParam();
    try {
        PointerScript::Parse(c.text, "taps.jsonl");
        FAIL() << "no error for " << c.name;
    } catch (const Error& e) {
        EXPECT_EQ(e.Kind(), ErrorKind::Data);
        std::string msg = e.what();
        EXPECT_NE(msg.find(c.where), std::string::npos) << msg;
        // The field is searched with its quotes, since a bare y or x would also be found in
        // unrelated words of the message.
        EXPECT_NE(msg.find(std::string("'") + c.field + "'"), std::string::npos) << msg;
    }
}

const char* kGood = "{\"frame\":1,\"type\":\"down\",\"x\":1,\"y\":1}\n";

INSTANTIATE_TEST_SUITE_P(
    Lines, MalformedScript,
    testing::Values(
        BadLine{"NotAnObject", "[1,2]", "taps.jsonl:1", "(line)"},
        BadLine{"MissingFrame", "{\"type\":\"down\",\"x\":1,\"y\":1}", "taps.jsonl:1", "frame"},
        BadLine{"NegativeFrame", "{\"frame\":-2,\"type\":\"down\",\"x\":1,\"y\":1}", "taps.jsonl:1", "frame"},
        BadLine{"FractionalFrame", "{\"frame\":1.5,\"type\":\"down\",\"x\":1,\"y\":1}", "taps.jsonl:1", "frame"},
        BadLine{"UnknownType", "{\"frame\":1,\"type\":\"tap\",\"x\":1,\"y\":1}", "taps.jsonl:1", "type"},
        BadLine{"MissingY", "{\"frame\":1,\"type\":\"down\",\"x\":1}", "taps.jsonl:1", "y"},
        BadLine{"TextX", "{\"frame\":1,\"type\":\"down\",\"x\":\"1\",\"y\":1}", "taps.jsonl:1", "x"},
        BadLine{"ShortWorld", "{\"frame\":1,\"type\":\"down\",\"world\":[1,2]}", "taps.jsonl:1", "world"},
        BadLine{"WorldAndScreen", "{\"frame\":1,\"type\":\"down\",\"world\":[1,2,3],\"x\":1}", "taps.jsonl:1", "world"},
        BadLine{"UnknownField", "{\"frame\":1,\"type\":\"down\",\"x\":1,\"y\":1,\"z\":0}", "taps.jsonl:1", "z"},
        BadLine{"FramesGoBack",
                "{\"frame\":5,\"type\":\"down\",\"x\":1,\"y\":1}\n{\"frame\":4,\"type\":\"up\",\"x\":1,\"y\":1}",
                "taps.jsonl:2", "frame"},
        BadLine{"UpWithoutDown", "{\"frame\":1,\"type\":\"up\",\"x\":1,\"y\":1}", "taps.jsonl:1", "type"},
        BadLine{"DownWhileHeld",
                "{\"frame\":1,\"type\":\"down\",\"x\":1,\"y\":1}\n\n{\"frame\":2,\"type\":\"down\",\"x\":1,\"y\":1}",
                "taps.jsonl:3", "type"}),
    [](const testing::TestParamInfo<BadLine>& info) { return std::string(info.param.name); });

TEST(PointerScript, AGarbageLineReadsFileLineNotValidJson) {
    // A cut-off object, plain text, and a complete object with one brace too many; the last would
    // pass if parsing stopped at the first whole value.
    for (const char* garbage : {"{\"frame\":1,", "tap at 10,20", "{\"frame\":1}}"}) {
        try {
            PointerScript::Parse(std::string(kGood) + "\n" + garbage, "taps.jsonl");
            ADD_FAILURE() << "no error for " << garbage;
        } catch (const Error& e) {
            EXPECT_EQ(e.Kind(), ErrorKind::Data);
            // The whole message is compared, so no detail from the JSON library may be added to
            // it.
            EXPECT_STREQ(e.what(), "taps.jsonl:3: not valid JSON");
        }
    }
}

// Each stays a data error naming the file and line, however much of it there is.
TEST(PointerScript, HostileLinesAreRefusedWithFileAndLine) {
    // The text is an owned string because the cases build it at run time. Several fragments are
    // allowed because the middle of a message may be shortened and can not be matched as one
    // piece.
    struct Hostile {
        const char* name;
        std::string text;
        std::vector<std::string> fragments;
    };
    // The sizes pick which limit answers. 600 nested arrays take 1200 bytes, under the 4096 of a
    // line, so the depth limit of 512 refuses them; 100,000 take 200,000 bytes and fail on length
    // first. 1e309 exceeds a double, while 3e38 still fits a float and is refused as a coordinate.
    // The 3000 letters stay within the line limit, so the type check is reached and has to shorten
    // its quote.
    const Hostile cases[] = {
        {"nested 600 deep", std::string(kGood) + "{\"frame\":2,\"type\":\"move\",\"x\":" + std::string(600, '[') +
                                std::string(600, ']') + ",\"y\":0}",
         {"taps.jsonl:2: field 'x[0][0]", "' is not usable: nests arrays and objects deeper than 512 levels"}},
        {"nested 100,000 deep", std::string(kGood) + "{\"frame\":2,\"type\":\"move\",\"x\":" + std::string(100000, '[') +
                                    std::string(100000, ']') + ",\"y\":0}",
         {"taps.jsonl:2: the line is longer than 4096 bytes"}},
        {"number beyond a double", "{\"frame\":1,\"type\":\"down\",\"x\":1e309,\"y\":1}", {"taps.jsonl:1: field 'x' is not usable: the number 1e309 is out of range"}},
        {"number beyond the screen", "{\"frame\":1,\"type\":\"down\",\"x\":3e38,\"y\":1}", {"taps.jsonl:1: field 'x' is 3e+38"}},
        {"world point beyond the world", "{\"frame\":1,\"type\":\"down\",\"world\":[0,-1e9,0]}", {"taps.jsonl:1: field 'world' is -1000000000"}},
        {"line of 5000 bytes", std::string(kGood) + "{\"frame\":2,\"type\":\"move\",\"x\":1,\"y\":1" + std::string(5000, ' ') + "}",
         {"taps.jsonl:2: the line is longer than 4096 bytes"}},
        {"a long text quoted in part", "{\"frame\":1,\"type\":\"" + std::string(3000, 'a') + "\",\"x\":1,\"y\":1}",
         {"taps.jsonl:1: field 'type' must be \"down\", \"move\" or \"up\", not \"aaaa", "…\""}},
    };
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            PointerScript::Parse(c.text, "taps.jsonl");
            ADD_FAILURE() << "accepted";
        } catch (const Error& e) {
            EXPECT_EQ(e.Kind(), ErrorKind::Data);
            for (const std::string& f : c.fragments) EXPECT_NE(std::string(e.what()).find(f), std::string::npos) << e.what();
            // Bounds the message itself: quoting the 3000 letters or the full path of nested
            // indices would exceed it.
            EXPECT_LT(std::string(e.what()).size(), 300u);
        }
    }
}

// The device yields zero bytes without end and never a newline, so Load has to check the length
// while it reads. Collecting a whole line first would never return.
TEST(PointerScript, AnEndlessFileStopsAtTheFirstLineOverTheLimit) {
    try {
        PointerScript::Load("/dev/zero");
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.Kind(), ErrorKind::Data);
        EXPECT_NE(std::string(e.what()).find("/dev/zero:1: the line is longer than 4096 bytes"), std::string::npos) << e.what();
    }
}

TEST(PointerScript, LoadReadsLinesAcrossItsChunksAsParseDoes) {
    std::string text;
    // Frame, x and line number all equal the same counter, so a line lost, doubled or cut at a
    // chunk border shows up in the step where it happened. The text comes to about 86 KB.
    for (int frame = 1; frame <= 2000; ++frame)
        text += "{\"frame\":" + std::to_string(frame) + ",\"type\":\"move\",\"x\":" + std::to_string(frame) + ",\"y\":2}\n";
    auto path = std::filesystem::temp_directory_path() / "orvekin_pointer_script_long.jsonl";
    // Binary mode keeps the newlines as written. The unnamed stream is destroyed at the end of the
    // statement, which flushes and closes the file before Load opens it.
    std::ofstream(path, std::ios::binary) << text;
    const PointerScript loaded = PointerScript::Load(path);
    // Removed before the first assertion, so a failing one leaves no file behind.
    std::filesystem::remove(path);
    ASSERT_EQ(loaded.steps.size(), 2000u);
    for (size_t i = 0; i < loaded.steps.size(); ++i) {
        EXPECT_EQ(loaded.steps[i].frame, i + 1);
        EXPECT_EQ(loaded.steps[i].screen, (Vec2{static_cast<float>(i + 1), 2}));
        EXPECT_EQ(loaded.steps[i].line, static_cast<int>(i + 1));
    }
}

TEST(PointerScript, LoadNamesAnUnreadableFile) {
    // A folder opens as a stream and read as an empty script, so `--script DIR` played no steps.
    const std::string folder = std::filesystem::temp_directory_path().string();
    for (const std::string& path : {std::string("/nonexistent/taps.jsonl"), folder}) {
        try {
            PointerScript::Load(path);
            FAIL() << path;
        } catch (const Error& e) {
            // A file that can not be read is an Argument error, whereas bad content inside a
            // readable one is a Data error.
            EXPECT_EQ(e.Kind(), ErrorKind::Argument);
            EXPECT_NE(std::string(e.what()).find("Pointer script '" + path + "' can not be read"), std::string::npos) << e.what();
        }
    }
}

TEST(PointerScript, LoadUsesThePathInMessages) {
    auto path = std::filesystem::temp_directory_path() / "orvekin_pointer_script_bad.jsonl";
    {
        std::ofstream(path) << kGood << "{\"frame\":2,\"type\":\"move\"}\n";
    }
    try {
        PointerScript::Load(path);
        FAIL();
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find(path.string() + ":2"), std::string::npos) << e.what();
    }
    std::filesystem::remove(path);
}

// ---------------------------------------------------------------- scripted playback

TEST(ScriptedPointer, PlaysEachStepInItsFrameAndHoldsBetweenDownAndUp) {
    App app;
    auto& reader = app.CreateObject("Reader").AddComponent<PointerReader>();
    app.GetService<ScriptedPointer>().Play(PointerScript::Parse(
        "{\"frame\":2,\"type\":\"down\",\"x\":100,\"y\":200}\n"
        "{\"frame\":4,\"type\":\"move\",\"x\":110,\"y\":210}\n"
        "{\"frame\":5,\"type\":\"up\",\"x\":120,\"y\":220}\n"
        "{\"frame\":6,\"type\":\"down\",\"x\":1,\"y\":2}\n"
        "{\"frame\":6,\"type\":\"up\",\"x\":1,\"y\":2}\n",
        "s"));
    // One step more than the last scripted frame, to see that the edges of frame 6 are gone in
    // frame 7.
    for (int i = 0; i < 7; ++i) app.Step(kDt, kDt);
    std::vector<Seen> expected{
        {false, false, false, {0, 0}},        // frame 1
        {true, true, false, {100, 200}},      // 2
        {false, true, false, {100, 200}},     // 3
        {false, true, false, {110, 210}},     // 4
        {false, false, true, {120, 220}},     // 5
        {true, false, true, {1, 2}},          // 6: down and up share the frame
        {false, false, false, {1, 2}},        // 7
    };
    EXPECT_EQ(reader.update, expected);
    EXPECT_TRUE(app.GetService<ScriptedPointer>().Finished());
}

TEST(ScriptedPointer, ProjectsWorldPointsWhenTheirStepPlays) {
    App app;
    auto& pointer = app.GetService<Pointer>();
    float cameraShift = 0;
    std::vector<Vec3> projected;
    // The projector reads cameraShift by reference, so the result tells when it was called:
    // projecting at Play would give x = 100, projecting in frame 3 gives 1 * 100 + 7 = 107.
    app.GetService<ScriptedPointer>().Play(
        PointerScript::Parse("{\"frame\":3,\"type\":\"down\",\"world\":[1,0,2]}", "w"),
        [&](Vec3 p) {
            projected.push_back(p);
            return Vec2(p.x * 100 + cameraShift, p.z * 100);
        });
    app.Step(kDt, kDt);
    cameraShift = 7;  // the camera moved before the step's frame: its pose then counts
    app.Step(kDt, kDt);
    EXPECT_TRUE(projected.empty());
    app.Step(kDt, kDt);
    // Exactly one call: the point is projected once, in its own frame, and not in the two frames
    // before.
    ASSERT_EQ(projected.size(), 1u);
    EXPECT_EQ(projected[0], Vec3(1, 0, 2));
    EXPECT_TRUE(pointer.WentDown());
    EXPECT_EQ(pointer.Position(), Vec2(107, 200));
}

TEST(ScriptedPointer, AppendedStepsPlayInTheirFrameAndNeverBeforeTheNextOne) {
    App app;
    auto& reader = app.CreateObject("Reader").AddComponent<PointerReader>();
    ScriptedPointer& scripted = app.GetService<ScriptedPointer>();
    // The script is empty, but Play also hands over the projector, which the world steps appended
    // later depend on.
    scripted.Play(PointerScript{}, [](Vec3 p) { return Vec2(p.x, p.z); });
    app.Step(kDt, kDt);  // frame 1 done: a driver reading its end may steer frame 2 on
    PointerScriptStep down;
    down.frame = 2;
    down.type = PointerEventType::Down;
    down.isWorld = true;
    down.world = {30, 0, 40};
    scripted.Append(down);
    // Copying keeps isWorld and the point, so the release projects to the same (30, 40) as the
    // press.
    PointerScriptStep up = down;
    up.frame = 3;
    up.type = PointerEventType::Up;
    scripted.Append(up);
    struct Case {
        const char* what;
        uint64_t frame;
    };
    // Frame 1 has already run, and frame 2 is still ahead but lies before the appended up of frame
    // 3. Both are refused, because steps must stay in frame order and none may be added for a past
    // frame.
    for (const Case& c : {Case{"the frame just run", 1}, Case{"before the last step", 2}}) {
        PointerScriptStep late = down;
        late.frame = c.frame;
        EXPECT_THROW(scripted.Append(late), Error) << c.what;
    }
    app.Step(kDt, kDt);
    app.Step(kDt, kDt);
    ASSERT_EQ(reader.update.size(), 3u);
    // Index 1 is frame 2. These two entries also show that the refused steps left nothing queued,
    // since another press would change the edges.
    EXPECT_EQ(reader.update[1], (Seen{true, true, false, {30, 40}}));
    EXPECT_EQ(reader.update[2], (Seen{false, false, true, {30, 40}}));
    EXPECT_TRUE(scripted.Finished());
}

// The refusal comes from Play itself, before any step runs, so a missing projector does not wait
// for the frame that needs it.
TEST(ScriptedPointer, WorldPointsWithoutAProjectorAreRefused) {
    App app;
    auto script = PointerScript::Parse("{\"frame\":1,\"type\":\"move\",\"world\":[0,0,0]}", "w.jsonl");
    try {
        app.GetService<ScriptedPointer>().Play(script);
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.Kind(), ErrorKind::Argument);
        // Play gets only the script, so the name given to Parse has to travel inside it.
        EXPECT_NE(std::string(e.what()).find("w.jsonl"), std::string::npos);
    }
}

TEST(ScriptedPointer, AFailedProjectionIsADataErrorNamingFileAndLine) {
    // The script does not fit the scene: a run must stop rather than play on without the tap.
    App app;
    CaptureLogSink logs;
    app.Logs().Attach(&logs);
    std::vector<HookError> reported;
    // Step does not throw when the projection fails; the error arrives through this event and the
    // log, which is why both are watched.
    app.OnHookError.Subscribe([&](const HookError& e) { reported.push_back(e); });
    app.GetService<ScriptedPointer>().Play(
        PointerScript::Parse("\n{\"frame\":1,\"type\":\"down\",\"world\":[0,0,0]}", "w.jsonl"),
        [](Vec3) -> Vec2 { throw Error(ErrorKind::MissingObject, "no main camera"); });
    app.Step(kDt, kDt);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].kind, ErrorKind::Data);
    EXPECT_NE(reported[0].message.find("w.jsonl:2: field 'world'"), std::string::npos) << reported[0].message;
    EXPECT_EQ(logs.Count(LogLevel::Error, "w.jsonl:2: field 'world'"), 1);
    EXPECT_FALSE(app.GetService<Pointer>().WentDown());
    app.Step(kDt, kDt);
    EXPECT_EQ(reported.size(), 1u) << "the failed step is not tried again";
    // The sink was attached by address and is declared after app, so it is destroyed first; it has
    // to be detached while it still exists.
    app.Logs().Detach(&logs);
}

TEST(ScriptedPointer, StepsForFramesAlreadyGonePlayAtOnceInOrder) {
    App app;
    auto& pointer = app.GetService<Pointer>();
    app.Step(kDt, kDt);
    app.Step(kDt, kDt);
    // Two frames are over, so frames 0 and 1 are both past and their steps share frame 3. Order
    // still matters: down at (1, 1), then move, leaves the down edge set and the position at (9,
    // 9).
    app.GetService<ScriptedPointer>().Play(PointerScript::Parse(
        "{\"frame\":0,\"type\":\"down\",\"x\":1,\"y\":1}\n{\"frame\":1,\"type\":\"move\",\"x\":9,\"y\":9}", "late"));
    app.Step(kDt, kDt);
    EXPECT_TRUE(pointer.WentDown());
    EXPECT_EQ(pointer.Position(), Vec2(9, 9));
}

}  // namespace
