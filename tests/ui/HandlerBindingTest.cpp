// Handler bindings by name: resolution, and the errors for each missing part.
#include "UiTestSupport.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/HandlerRegistry.h"
#include "engine/ui/UiImage.h"

using namespace Engine;
using UiTesting::UiTest;

namespace {

// Logs each call with its argument, in order, so a test can tell which method ran and what index
// it was given.
class Screens : public Component {
public:
    void Click() { calls.push_back("Click"); }
    void SelectLevel(int index) { calls.push_back("SelectLevel " + std::to_string(index)); }
    std::vector<std::string> calls;
};

// Shares the method name "Click" with Screens but has no SelectLevel, which lets the tests
// separate lookup by component from lookup by method.
class Other : public Component {
public:
    void Click() { ++clicks; }
    int clicks = 0;
};

class BindingTest : public UiTest {
protected:
    // Registers the methods before any test resolves a binding. Other is attached ahead of
    // Screens, and that order decides who gets a "Click" that names no component; swapping the two
    // lines would change the result of the first test.
    BindingTest() {
        RegisterHandler<Screens>("Click", &Screens::Click);
        RegisterHandler<Screens, int>("SelectLevel", &Screens::SelectLevel);
        RegisterHandler<Other>("Click", &Other::Click);
        Canvas& canvas = MakeCanvas();
        root = &canvas.GetObject();
        Object& panel = Centered("Panel", *root, {0, 0}, {100, 100});
        other = static_cast<Other*>(&panel.Attach(std::make_unique<Other>(), 0, "Test.Other"));
        screens = static_cast<Screens*>(&panel.Attach(std::make_unique<Screens>(), 0, "Test.Screens"));
    }
    Object* root = nullptr;
    // Both pointers are borrowed: the panel owns the components, so they dangle once it is
    // destroyed.
    Screens* screens = nullptr;
    Other* other = nullptr;
};

}  // namespace

TEST_F(BindingTest, BindingResolvesToTheNamedComponentOrTheFirstThatHasTheMethod) {
    // `root` is the canvas itself, and the path still starts with "Canvas": the first part of a
    // target names the root, not a child of it.
    UiHandler first = ResolveHandler(*root, {{"target", "Canvas/Panel"}, {"method", "Click"}}, "scenes/Game.json");
    first.Invoke();
    EXPECT_EQ(other->clicks, 1) << "without a component the first component with the method is taken";
    UiHandler named = ResolveHandler(*root, {{"target", "Canvas/Panel"}, {"component", "Test.Screens"}, {"method", "Click"}}, "f");
    named.Invoke();
    EXPECT_EQ(screens->calls, std::vector<std::string>{"Click"});
    // The same path also resolves from the scene. Other comes first on the panel but has no
    // SelectLevel, so the search goes past it to Screens.
    UiHandler level = ResolveHandler(app.ActiveScene(), {{"target", "Canvas/Panel"}, {"method", "SelectLevel"}}, "f");
    // An arity of 1 says the handler expects an index, which Invoke(4) supplies.
    EXPECT_EQ(level.arity, 1);
    level.Invoke(4);
    EXPECT_EQ(screens->calls.back(), "SelectLevel 4");
}

TEST_F(BindingTest, ANameTellsApartComponentsOfOneType) {
    Object& panel = *root->FindChild("Panel");
    // A second component of the same type and type name on the same object; without a name both
    // bindings below would go to the first one.
    auto* second = static_cast<Other*>(&panel.Attach(std::make_unique<Other>(), 0, "Test.Other"));
    second->SetName("Second");
    ResolveHandler(*root, {{"target", "Canvas/Panel"}, {"component", "Test.Other"}, {"name", "Second"}, {"method", "Click"}}, "f").Invoke();
    // The name is enough without the component type. With the line above that makes two clicks on
    // the second component and none on the first.
    ResolveHandler(*root, {{"target", "Canvas/Panel"}, {"name", "Second"}, {"method", "Click"}}, "f").Invoke();
    EXPECT_EQ(second->clicks, 2);
    EXPECT_EQ(other->clicks, 0);
    try {
        ResolveHandler(*root, {{"target", "Canvas/Panel"}, {"component", "Test.Other"}, {"name", "Third"}, {"method", "Click"}}, "scenes/Game.json");
        ADD_FAILURE() << "expected an error";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("scenes/Game.json: handler target 'Canvas/Panel' has no component 'Test.Other' named 'Third'"),
                  std::string::npos)
            << e.what();
    }
}

TEST_F(BindingTest, BoundHandlersRunFromButtonsAndDropdowns) {
    Object& b = Centered("Button", *root, {0, 300}, {200, 100});
    b.AddComponent<UiImage>();
    auto& button = b.AddComponent<Button>();
    button.AddHandler(ResolveHandler(*root, {{"target", "Canvas/Panel"}, {"component", "Test.Screens"}, {"method", "Click"}}, "f"));
    // The button sits 300 above the canvas centre at 960, so its middle is at y = 1260.
    Tap(540, 1260);
    EXPECT_EQ(screens->calls, std::vector<std::string>{"Click"});

    auto& dropdown = Centered("Dropdown", *root, {0, -300}, {200, 100}).AddComponent<Dropdown>();
    dropdown.SetOptions({"a", "b", "c"});
    dropdown.AddHandler(ResolveHandler(*root, {{"target", "Canvas/Panel"}, {"method", "SelectLevel"}}, "f"));
    // Setting the value from code also notifies the handlers, and the new index arrives as the
    // argument.
    dropdown.SetValue(2);
    EXPECT_EQ(screens->calls.back(), "SelectLevel 2");

    // The same binding resolved for the dropdown above, so it is AddHandler that throws: a
    // button's handler must take no argument.
    EXPECT_THROW(button.AddHandler(ResolveHandler(*root, {{"target", "Canvas/Panel"}, {"method", "SelectLevel"}}, "f")), Error)
        << "a button passes no index";

    // A destroyed target is skipped, not called.
    app.DestroyNow(screens->GetObject());
    // There is nothing left to compare; the check is that the tap neither throws nor calls into
    // the destroyed component.
    Tap(540, 1260);
}

TEST_F(BindingTest, EachMissingPartIsAnErrorNamingItAndTheFile) {
    struct Case {
        const char* name;
        nlohmann::json binding;
        ErrorKind kind;
        std::vector<std::string> mentions;
    };
    // nlohmann reads a brace list of pairs that start with text as an object, which is why the
    // last case builds its array explicitly. "Elsewhere/Panel" fails on its first part, since the
    // root is called Canvas. For a missing method on a named component the message must also offer
    // "Click", the method that Test.Other does have.
    const Case cases[] = {
        {"missing target", {{"target", "Canvas/Nope"}, {"method", "Click"}}, ErrorKind::MissingObject, {"Canvas/Nope"}},
        {"target outside the root", {{"target", "Elsewhere/Panel"}, {"method", "Click"}}, ErrorKind::MissingObject, {"Elsewhere/Panel"}},
        {"missing component", {{"target", "Canvas/Panel"}, {"component", "Test.Missing"}, {"method", "Click"}},
         ErrorKind::MissingObject, {"Test.Missing", "Canvas/Panel"}},
        {"missing method on a named component", {{"target", "Canvas/Panel"}, {"component", "Test.Other"}, {"method", "Restart"}},
         ErrorKind::NoMatch, {"Restart", "Test.Other", "Click"}},
        {"missing method", {{"target", "Canvas/Panel"}, {"method", "Restart"}}, ErrorKind::NoMatch, {"Restart", "Canvas/Panel"}},
        {"no method field", {{"target", "Canvas/Panel"}}, ErrorKind::Data, {"'method'"}},
        {"no target field", {{"method", "Click"}}, ErrorKind::Data, {"'target'"}},
        {"method is not text", {{"target", "Canvas/Panel"}, {"method", 3}}, ErrorKind::Data, {"'method'"}},
        {"unknown field", {{"target", "Canvas/Panel"}, {"method", "Click"}, {"arg", 1}}, ErrorKind::Data, {"'arg'"}},
        {"not an object", nlohmann::json::array({1, 2}), ErrorKind::Data, {"object"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            ResolveHandler(*root, c.binding, "scenes/Game.json");
            // Does not stop the loop, so one binding that is wrongly accepted does not hide the
            // cases after it.
            ADD_FAILURE() << "expected an error";
        } catch (const Error& e) {
            EXPECT_EQ(e.Kind(), c.kind);
            std::string what = e.what();
            // The origin passed to ResolveHandler must appear in each message, whatever the kind
            // of error.
            EXPECT_NE(what.find("scenes/Game.json"), std::string::npos) << what;
            for (const std::string& m : c.mentions) EXPECT_NE(what.find(m), std::string::npos) << what;
        }
    }
}
