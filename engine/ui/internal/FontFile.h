// FontFile: what a TrueType file must pass before stb_truetype reads it. stb_truetype follows
// every offset and count in a font without looking at the file's size, so these checks walk the
// same tables it walks (the table directory, character map, metrics, glyph locations, pair
// kerning and, glyph by glyph, outlines) and make sure each read lands inside the file: a
// truncated or damaged font is refused instead of read out of bounds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Engine::UiInternal {

/// The checked layout of one font file.
class FontFile {
public:
    /// Checks the file's tables; Problem() says what is wrong, empty when stb_truetype may read it.
    FontFile(const uint8_t* data, size_t size);

    const std::string& Problem() const { return problem_; }
    /// Offset of the font in the file (not 0 only inside a font collection).
    int FontStart() const { return static_cast<int>(fontStart_); }
    /// `glyph` when the font has it, else 0 (its missing-glyph box): a character map may name more.
    int Checked(int glyph) const { return glyph > 0 && glyph < numGlyphs_ ? glyph : 0; }
    /// True when the outline of `glyph`, and of every glyph it is made of, lies inside the file
    /// (checked on first use, so only the outlines drawn are read).
    bool OutlineSound(int glyph);

private:
    struct Table {
        uint64_t at = 0, size = 0;
        bool found = false;
    };
    bool Fail(std::string problem);
    bool Within(const Table& t, uint64_t at, uint64_t bytes) const { return at >= t.at && at <= t.at + t.size && bytes <= t.at + t.size - at; }
    uint16_t U16(uint64_t at) const { return static_cast<uint16_t>(data_[at] << 8 | data_[at + 1]); }
    int16_t S16(uint64_t at) const { return static_cast<int16_t>(U16(at)); }
    uint32_t U32(uint64_t at) const { return static_cast<uint32_t>(U16(at)) << 16 | U16(at + 2); }
    uint64_t GlyphOffset(int glyph) const;

    bool CheckDirectory();
    bool CheckMetrics();
    bool CheckLocations();
    bool CheckCharacterMap();
    bool CheckCharacterSubtable(uint64_t at);
    bool CheckPairPositions();
    bool CheckCoverage(uint64_t at, int& maxIndex) const;
    bool CheckClasses(uint64_t at) const;
    bool CheckKerning();
    bool CheckOutline(int glyph, int depth, int& parts) const;

    const uint8_t* data_;
    Table file_;
    uint64_t fontStart_ = 0;
    Table cmap_, head_, hhea_, hmtx_, loca_, glyf_, maxp_, kern_, gpos_;
    int numGlyphs_ = 0;
    bool longLocations_ = false;
    std::vector<uint8_t> outlines_;  ///< per glyph: 0 unchecked, 1 sound, 2 damaged
    std::string problem_;
};

}  // namespace Engine::UiInternal
