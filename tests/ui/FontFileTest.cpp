// Damaged fonts: copies of the real face, truncated or with one table, offset or outline spoiled,
// are data errors naming the file (under AddressSanitizer, nothing is read out of bounds).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "engine/core/Error.h"
#include "engine/ui/FontAtlas.h"

using namespace Engine;

namespace {

using Bytes = std::vector<uint8_t>;

// Reads `size` bytes at `at` as one big-endian number, the byte order of TrueType files: bytes 01
// 02 with size 2 give 0x0102, or 258. The result holds 32 bits, so `size` is at most 4, and
// nothing checks `at` against the end of the vector.
uint32_t Get(const Bytes& b, size_t at, int size) {
    uint32_t v = 0;
    for (int i = 0; i < size; ++i) v = v << 8 | b[at + i];
    return v;
}
// The inverse of Get: it fills the field from its last byte backwards, shifting `v` down by 8 bits
// each time. Bits that do not fit in `size` bytes are dropped.
void Put(Bytes& b, size_t at, int size, uint32_t v) {
    for (int i = size - 1; i >= 0; --i, v >>= 8) b[at + i] = static_cast<uint8_t>(v);
}
/// The directory record of table `tag` (its offset is at +8, its length at +12).
size_t Record(const Bytes& b, const char* tag) {
    // The table count is the 2-byte number at byte 4. Records are 16 bytes each and start after
    // the 12-byte header, so the third one (i = 2) begins at 44.
    for (uint32_t i = 0, n = Get(b, 4, 2); i < n; ++i)
        if (std::equal(tag, tag + 4, b.begin() + 12 + 16 * i)) return 12 + 16 * i;
    // ADD_FAILURE marks the test failed but does not leave it; the caller goes on with offset 0.
    ADD_FAILURE() << "no table " << tag;
    return 0;
}
// Looks the offset up in the bytes it is given, so it follows a directory that a test has already
// changed.
size_t TableAt(const Bytes& b, const char* tag) { return Get(b, Record(b, tag) + 8, 4); }

class DamagedFont : public ::testing::Test {
protected:
    void SetUp() override {
        std::ifstream in(FontAtlas::kRegularPath, std::ios::binary);
        // A skip in SetUp also keeps the test body from running, so no test works on an empty
        // `font_`.
        if (!in) GTEST_SKIP() << "no DejaVu Sans (fonts-dejavu-core) on this machine";
        font_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Runs after a skipped SetUp too; remove() just returns false when no file was written.
    void TearDown() override { std::filesystem::remove(path_); }

    /// Writes `bytes` as the regular face and opens an atlas with it.
    std::unique_ptr<FontAtlas> Open(const Bytes& bytes) {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the atlas opens it.
        std::ofstream(path_, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return std::make_unique<FontAtlas>(path_.string(), FontAtlas::kBoldPath);
    }
    // An empty `fragment` is found in any text, so such a call checks just the error kind and the
    // prefix with the path.
    void ExpectRefused(const Bytes& bytes, const std::string& fragment) {
        try {
            Open(bytes);
            ADD_FAILURE() << "accepted";
        } catch (const Error& e) {
            EXPECT_EQ(e.Kind(), ErrorKind::Data);
            EXPECT_NE(std::string(e.what()).find("Font file '" + path_.string() + "' can not be used: "), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(fragment), std::string::npos) << e.what();
        }
    }

    Bytes font_;
    // One file per test: CTest runs them side by side.
    std::filesystem::path path_ = std::filesystem::temp_directory_path() /
                                  (std::string("orvekin-damaged-font-") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".ttf");
};

TEST_F(DamagedFont, EveryTruncationIsRefused) {
    // 11 and 12 lie on either side of the header's length, and the last size drops a single byte.
    // The copy ends at begin() + size, so the face must be longer than 100000 bytes.
    for (size_t size : {size_t{0}, size_t{11}, size_t{12}, size_t{100}, size_t{1000}, size_t{100000}, font_.size() / 2, font_.size() - 1}) {
        SCOPED_TRACE(size);
        ExpectRefused(Bytes(font_.begin(), font_.begin() + static_cast<std::ptrdiff_t>(size)), size < 12 ? "shorter than a font's header" : "");
    }
    // The control: the same bytes uncut are accepted, so the refusals above come from the
    // truncation.
    EXPECT_NO_THROW(Open(font_));
}

TEST_F(DamagedFont, ASpoiledTableOrOffsetIsRefusedNamingWhatIsWrong) {
    const struct {
        const char* name;
        std::function<void(Bytes&)> spoil;
        const char* fragment;
    } cases[] = {
        {"table past the end", [](Bytes& b) { Put(b, Record(b, "glyf") + 12, 4, 0xFFFFFFF0u); }, "table 'glyf'"},
        {"table count past the end", [](Bytes& b) { Put(b, 4, 2, 0xFFFF); }, "table directory runs past the end"},
        {"character map missing", [](Bytes& b) { b[Record(b, "cmap") + 3] = 'q'; }, "lacks the 'cmap' table"},
        {"no horizontal metrics", [](Bytes& b) { Put(b, TableAt(b, "hhea") + 34, 2, 0); }, "no horizontal metrics"},
        {"units per em of 0", [](Bytes& b) { Put(b, TableAt(b, "head") + 18, 2, 0); }, "units per em"},
        {"glyph location past its table", [](Bytes& b) { Put(b, TableAt(b, "loca") + 20, 2, 0xFFFF); }, "location of glyph"},
        {"more glyphs than metrics", [](Bytes& b) { Put(b, TableAt(b, "maxp") + 4, 2, 0xFFFF); }, "shorter than its glyphs need"},
        {"character map groups past the map", [](Bytes& b) {
             // DejaVu Sans's last Unicode record, the one read, points at a format-12 map.
             const size_t cmap = TableAt(b, "cmap");
             // The map's record count is at +2 and its 8-byte records start at +4, each with the
             // offset of its subtable in the last 4 bytes. For i = 1 that offset is read at cmap +
             // 16; it counts from the start of the cmap table, not of the file.
             for (uint32_t i = 0, n = Get(b, cmap + 2, 2); i < n; ++i) {
                 const size_t sub = cmap + Get(b, cmap + 4 + 8 * i + 4, 4);
                 // Format 12 keeps its group count at +12 and uses 12 bytes a group. 0x0FFFFFFF
                 // groups need 3221225460 bytes, which still fits in 32 bits, so the size is
                 // refused for its length and not hidden by wrapping round.
                 if (Get(b, sub, 2) == 12) Put(b, sub + 12, 4, 0x0FFFFFFF);
             }
         },
         "groups run past"},
        {"character map of an unread format", [](Bytes& b) {
             const size_t cmap = TableAt(b, "cmap");
             // Each subtable starts with its format number. All of them are changed, so the result
             // does not depend on which record the reader picks.
             for (uint32_t i = 0, n = Get(b, cmap + 2, 2); i < n; ++i) Put(b, cmap + Get(b, cmap + 4 + 8 * i + 4, 4), 2, 2);
         },
         "format 2"},
        {"pair kerning offsets", [](Bytes& b) { Put(b, TableAt(b, "GPOS") + 8, 2, 0xFFFF); }, "GPOS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy per case keeps one case's damage out of the next.
        Bytes spoiled = font_;
        c.spoil(spoiled);
        ExpectRefused(spoiled, c.fragment);
    }
}

TEST_F(DamagedFont, ADamagedOutlineIsRefusedWhenItsGlyphIsFirstDrawn) {
    // Every simple glyph claims 65535 bytes of instructions, far past its end.
    Bytes spoiled = font_;
    const size_t head = TableAt(spoiled, "head"), loca = TableAt(spoiled, "loca"), glyf = TableAt(spoiled, "glyf");
    // With the long format `loca` holds 4-byte offsets; with the short one it holds 2-byte halves,
    // so a stored 150 means byte 300.
    const bool longLoca = Get(spoiled, head + 50, 2) == 1;
    auto location = [&](uint32_t g) { return longLoca ? Get(spoiled, loca + 4 * g, 4) : 2 * Get(spoiled, loca + 2 * g, 2); };
    // `loca` has one entry more than there are glyphs, so location(g + 1) can be read for the last
    // glyph as well.
    for (uint32_t g = 0, n = Get(spoiled, TableAt(spoiled, "maxp") + 4, 2); g < n; ++g) {
        const size_t at = glyf + location(g);
        // The cast makes the count signed: a composite glyph stores a negative one, and 0xFFFF
        // must become -1 to fail the test below.
        const int16_t contours = static_cast<int16_t>(Get(spoiled, at, 2));
        // Equal neighbouring locations mean a glyph without outline, whose bytes would belong to
        // something else. The instruction length follows the 10-byte header and 2 bytes per
        // contour: at +14 for two contours.
        if (location(g + 1) > location(g) && contours > 0) Put(spoiled, at + 10 + 2 * contours, 2, 0xFFFF);
    }
    std::unique_ptr<FontAtlas> atlas = Open(spoiled);  // outlines are read only when drawn
    EXPECT_GT(atlas->Advance(FontFace::Regular, 32, 'A'), 0);
    try {
        atlas->Glyph(FontFace::Regular, 32, 'A');
        FAIL() << "drew a damaged outline";
    } catch (const Error& e) {
        EXPECT_EQ(e.Kind(), ErrorKind::Data);
        EXPECT_NE(std::string(e.what()).find(path_.string()), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("(code point 65) is damaged"), std::string::npos) << e.what();
    }
    // The loop above left the space alone because its outline is empty, so the result is a null
    // glyph and no error.
    EXPECT_EQ(atlas->Glyph(FontFace::Regular, 32, ' '), nullptr);  // a glyph without outline still lays out
}

TEST_F(DamagedFont, GlyphsTheCharacterMapNamesBeyondTheFontAreTheMissingGlyph) {
    Bytes fewer = font_;
    // Three glyphs leave the indices 0 to 2, so the index the map gives for 'A' is out of range.
    Put(fewer, TableAt(fewer, "maxp") + 4, 2, 3);  // the character map still names thousands
    std::unique_ptr<FontAtlas> atlas = Open(fewer);
    EXPECT_FALSE(atlas->HasGlyph(FontFace::Regular, 'A'));
    EXPECT_GT(atlas->Advance(FontFace::Regular, 32, 'A'), 0);  // the missing-glyph box's advance
    EXPECT_EQ(atlas->Kern(FontFace::Regular, 32, 'A', 'V'), 0);
    // The bold face comes from its own, unchanged file.
    EXPECT_TRUE(atlas->HasGlyph(FontFace::Bold, 'A'));
}

}  // namespace
