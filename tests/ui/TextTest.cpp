// Text: UTF-8 decoding, digits and Cyrillic into glyph quads, bold runs, wrapping, alignment
// and the error for a missing font file.
#include "UiTestSupport.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UiImage.h"

using namespace Engine;
using UiTesting::UiTest;

// Follows text from bytes to placed glyphs: decoding into code points, splitting into regular and
// bold runs, then the quads a label lays out. The first two tests call the decoding and styling
// functions directly and need no App, while the rest use a label on a canvas and read its Layout
// after each change of text or setting. Quad positions are relative to the centre of the label's
// rectangle, with y upwards. The last test takes the fonts away and checks what is thrown, logged
// and still drawn.
TEST(TextDecoding, Utf8DecodesDigitsCyrillicAndReplacesBrokenBytes) {
    struct Case { const char* name; std::string text; std::vector<uint32_t> codepoints; };
    // A broken sequence yields one U+FFFD and decoding carries on: the z after the stray 0x80
    // survives, and a lead byte with nothing after it still gives one replacement.
    const Case cases[] = {
        {"digits", "0129", {'0', '1', '2', '9'}},
        {"cyrillic", "Уро", {0x423, 0x440, 0x43E}},
        {"three-byte", "€", {0x20AC}},
        {"four-byte", "\xF0\x9F\x98\x80", {0x1F600}},
        {"stray continuation byte", "a\x80z", {'a', 0xFFFD, 'z'}},
        {"cut-off sequence", "a\xD0", {'a', 0xFFFD}},
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeUtf8(c.text), c.codepoints) << c.name;
}

TEST(TextDecoding, BoldTagsMarkTheirRunAndOtherTagsStayAsWritten) {
    auto chars = StyleText("a<b>bc</b>d<i>", true, false);
    std::string shown;
    std::string faces;
    for (auto& ch : chars) {
        // The cast to char loses nothing because the sample text is plain ASCII.
        shown += static_cast<char>(ch.codepoint);
        faces += ch.face == FontFace::Bold ? 'B' : 'r';
    }
    EXPECT_EQ(shown, "abcd<i>");
    EXPECT_EQ(faces, "rBBrrrr");
    // With the second argument false the tags count as text: 3 + 1 + 4 = 8 characters.
    EXPECT_EQ(StyleText("<b>x</b>", false, false).size(), 8u);
}

TEST_F(UiTest, DigitsAndCyrillicProduceOneGlyphQuadPerVisibleCharacter) {
    Canvas& canvas = MakeCanvas();
    auto& label = Centered("Label", canvas.GetObject(), {0, 0}, {1000, 200}).AddComponent<TextLabel>();
    struct Case { const char* text; size_t quads; };
    // Spaces take up room but give no quad, so the last text has 17 characters, 3 of them spaces,
    // and 14 quads.
    const Case cases[] = {{"0123456789", 10}, {"Уровень 12", 9}, {"Заражено: 7 из 10", 14}};
    for (const Case& c : cases) {
        label.SetText(c.text);
        const TextLayoutResult& layout = label.Layout();
        // This stops the test on a wrong count, since the loop below uses the quad index to read
        // the expected code points.
        ASSERT_EQ(layout.quads.size(), c.quads) << c.text;
        std::vector<uint32_t> expected;
        for (uint32_t cp : DecodeUtf8(c.text))
            if (cp != ' ') expected.push_back(cp);
        for (size_t i = 0; i < layout.quads.size(); ++i) {
            const GlyphQuad& q = layout.quads[i];
            EXPECT_EQ(q.codepoint, expected[i]) << c.text << " glyph " << i;
            EXPECT_GT(q.atlasWidth, 0);
            EXPECT_GT(q.max.x, q.min.x);
            if (i > 0) {
                // This holds only while the text stays on one line, which is why the label is 1000
                // wide.
                EXPECT_GT(q.min.x, layout.quads[i - 1].min.x) << "glyphs run left to right";
            }
        }
        EXPECT_TRUE(ui().Fonts().HasGlyph(FontFace::Regular, expected.back()));
    }
}

TEST_F(UiTest, BoldRunUsesTheBoldFace) {
    Canvas& canvas = MakeCanvas();
    auto& label = Centered("Label", canvas.GetObject(), {0, 0}, {600, 100}).AddComponent<TextLabel>();
    label.SetText("W<b>W</b>");
    auto quads = label.Layout().quads;
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_GT(quads[1].max.x - quads[1].min.x, quads[0].max.x - quads[0].min.x) << "bold W is wider";
    // The two faces have separate glyphs in the atlas, so the same letter is taken from different
    // places.
    EXPECT_NE(quads[0].atlasX, quads[1].atlasX);
    label.SetRichText(false);
    // With rich text off the seven tag characters are drawn too: W, <b>, W and </b> make 1 + 3 + 1
    // + 4 = 9 quads.
    EXPECT_EQ(label.Layout().quads.size(), 9u);
}

TEST_F(UiTest, WrappingBreaksAtSpacesInsideTheWidth) {
    Canvas& canvas = MakeCanvas();
    auto& label = Centered("Label", canvas.GetObject(), {0, 0}, {300, 600}).AddComponent<TextLabel>();
    label.SetFontSize(40);
    label.SetText("one two three four five");
    const TextLayoutResult& wrapped = label.Layout();
    EXPECT_GE(wrapped.lineCount, 2);
    EXPECT_LE(wrapped.extent.x, 300.01f);
    // The rectangle is 300 wide around its centre, so its right edge is at x 150; half a unit is
    // left as slack.
    for (const GlyphQuad& q : wrapped.quads) EXPECT_LE(q.max.x, 150.5f);
    label.SetWrap(false);
    EXPECT_EQ(label.Layout().lineCount, 1);
    EXPECT_GT(label.Layout().extent.x, 300);
    // Explicit newlines still break lines while wrapping is off.
    label.SetText("a\nb\nc");
    EXPECT_EQ(label.Layout().lineCount, 3);
}

TEST_F(UiTest, AlignmentPlacesTextInEachCornerOfTheRectangle) {
    Canvas& canvas = MakeCanvas();
    auto& label = Centered("Label", canvas.GetObject(), {0, 0}, {800, 400}).AddComponent<TextLabel>();
    label.SetText("88");
    // The expected side of the centre: col is -1 for left and 1 for right, row is -1 for lower and
    // 1 for upper, and 0 means centred.
    struct Case { TextAlign align; int col, row; };
    const Case cases[] = {
        {TextAlign::UpperLeft, -1, 1}, {TextAlign::UpperCenter, 0, 1}, {TextAlign::UpperRight, 1, 1},
        {TextAlign::MiddleLeft, -1, 0}, {TextAlign::MiddleCenter, 0, 0}, {TextAlign::MiddleRight, 1, 0},
        {TextAlign::LowerLeft, -1, -1}, {TextAlign::LowerCenter, 0, -1}, {TextAlign::LowerRight, 1, -1},
    };
    for (const Case& c : cases) {
        label.SetAlignment(c.align);
        auto quads = label.Layout().quads;
        ASSERT_EQ(quads.size(), 2u);
        float cx = (quads[0].min.x + quads[1].max.x) * 0.5f, cy = (quads[0].min.y + quads[0].max.y) * 0.5f;
        SCOPED_TRACE(static_cast<int>(c.align));
        if (c.col == 0) {
            EXPECT_NEAR(cx, 0, 4);
        } else {
            // Multiplying by the sign lets one comparison serve both sides. The edges are at 400
            // and 200, so the text centre must lie within 100 of the side edge and within 60 of
            // the top or bottom.
            EXPECT_GT(cx * static_cast<float>(c.col), 300);
        }
        if (c.row == 0) {
            EXPECT_NEAR(cy, 0, 6);
        } else {
            EXPECT_GT(cy * static_cast<float>(c.row), 140);
        }
    }
}

TEST_F(UiTest, MissingFontIsADataErrorNamingThePathAndLoggedOnce) {
    ui().SetFontPaths("/nonexistent/fonts/DejaVuSans.ttf", "/nonexistent/fonts/DejaVuSans-Bold.ttf");
    try {
        ui().Fonts();
        FAIL() << "expected an error";
    } catch (const Error& e) {
        EXPECT_EQ(e.Kind(), ErrorKind::Data);
        EXPECT_NE(std::string(e.what()).find("/nonexistent/fonts/DejaVuSans.ttf"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("fonts-dejavu-core"), std::string::npos);
    }
    // A label that can not be drawn is reported and the rest of the canvas still draws.
    Canvas& canvas = MakeCanvas();
    Centered("Label", canvas.GetObject(), {0, 0}, {100, 100}).AddComponent<TextLabel>().SetText("1");
    Centered("Plain", canvas.GetObject(), {0, 0}, {100, 100}).AddComponent<UiImage>();
    // The draw list is built twice on purpose: the failing label is met in both builds, yet the
    // log must hold a single error.
    ui().BuildDrawList();
    const UiDrawList& list = ui().BuildDrawList();
    // The one command belongs to the image; the label adds none.
    EXPECT_EQ(list.commands.size(), 1u);
    EXPECT_EQ(logs.Count(LogLevel::Error, "/nonexistent/fonts/DejaVuSans.ttf"), 1);
}
