// Font checks that follow stb_truetype's own reads: each table it uses, each offset it follows
// and each count it loops over is held to the bounds of the table it belongs to.
#include "engine/ui/internal/FontFile.h"

#include <algorithm>

#include "engine/core/Format.h"

namespace Engine::UiInternal {

namespace {
// Checks a font's tables once when it is opened and its glyph outlines on demand, so that
// stb_truetype can later read it without leaving the data. The constructor runs the table checks
// in order, each relying on offsets and counts that the earlier ones established, and the first
// failure leaves its reason in problem_. OutlineSound then walks single glyphs and remembers each
// verdict. Tags are packed with the first letter in the highest byte, so they compare directly
// with the numbers read from the table directory.
constexpr uint32_t Tag(const char (&t)[5]) {
    return static_cast<uint32_t>(t[0]) << 24 | static_cast<uint32_t>(t[1]) << 16 | static_cast<uint32_t>(t[2]) << 8 |
           static_cast<uint32_t>(t[3]);
}
// Composite glyphs made of composite glyphs: deeper than this is a loop in a damaged file.
constexpr int kMaxCompositeDepth = 8;
// Glyphs one outline may be made of, all levels together (real ones use a handful).
constexpr int kMaxCompositeParts = 256;
}  // namespace

// Keeps the data pointer without copying, so the buffer must outlive this object. The order of the
// checks matters: CheckDirectory finds the tables, CheckMetrics sets numGlyphs_, and
// CheckLocations sets the offset width that GlyphOffset needs. outlines_ is sized only when all of
// them pass.
FontFile::FontFile(const uint8_t* data, size_t size) : data_(data) {
    file_ = {0, size, true};
    if (CheckDirectory() && CheckMetrics() && CheckLocations() && CheckCharacterMap() && CheckPairPositions() && CheckKerning())
        outlines_.assign(static_cast<size_t>(numGlyphs_), 0);
}

// Returns false so that a check can fail and record its reason in one statement. A non-empty
// problem_ also serves as the failed state that OutlineSound tests.
bool FontFile::Fail(std::string problem) {
    problem_ = std::move(problem);
    return false;
}

bool FontFile::CheckDirectory() {
    if (!Within(file_, 0, 12)) return Fail("it is shorter than a font's header");
    const uint32_t version = U32(0);
    if (version == Tag("ttcf")) {
        // A collection: stb_truetype reads its first font.
        if (!Within(file_, 0, 16) || (U32(4) != 0x00010000 && U32(4) != 0x00020000) || U32(8) == 0)
            return Fail("its font collection header is damaged");
        fontStart_ = U32(12);
        if (!Within(file_, fontStart_, 12)) return Fail("its first font lies outside the file");
    } else if (version != 0x00010000 && version != Tag("true") && version != Tag("typ1") && version != 0x31000000) {
        return Fail(version == Tag("OTTO") ? "it holds PostScript outlines; use a TrueType font" : "it is not a TrueType font");
    }
    const uint32_t count = U16(fontStart_ + 4);
    const uint64_t directory = fontStart_ + 12;
    // Records take 16 bytes each, so 10 tables need 160 bytes after the 12-byte header. The
    // product is formed in 64 bits and can not wrap.
    if (!Within(file_, directory, uint64_t{16} * count)) return Fail("its table directory runs past the end of the file (truncated?)");
    struct Wanted {
        uint32_t tag;
        Table* table;
    };
    const Wanted wanted[] = {{Tag("cmap"), &cmap_}, {Tag("head"), &head_}, {Tag("hhea"), &hhea_}, {Tag("hmtx"), &hmtx_},
                             {Tag("loca"), &loca_}, {Tag("glyf"), &glyf_}, {Tag("maxp"), &maxp_}, {Tag("kern"), &kern_},
                             {Tag("GPOS"), &gpos_}};
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t record = directory + uint64_t{16} * i;
        const uint32_t tag = U32(record), at = U32(record + 8), bytes = U32(record + 12);
        // Applies to every record, including tables that are not used here, so a truncated file is
        // noticed whichever table was cut.
        if (!Within(file_, at, bytes)) {
            const char name[5] = {static_cast<char>(tag >> 24), static_cast<char>(tag >> 16), static_cast<char>(tag >> 8),
                                  static_cast<char>(tag), 0};
            return Fail(Format("its table '{0}' ({1} bytes at {2}) lies outside the file of {3} bytes (truncated?)", name,
                               std::to_string(bytes), std::to_string(at), std::to_string(file_.size)));
        }
        for (const Wanted& w : wanted)  // the first table of a name is the one stb_truetype reads
            if (w.tag == tag && !w.table->found) *w.table = {at, bytes, true};
    }
    // kern and GPOS are left out of this list because a font may have no kerning; their checks
    // accept a missing table.
    for (const auto& [name, table] : {std::pair{"cmap", &cmap_}, std::pair{"head", &head_}, std::pair{"hhea", &hhea_},
                                      std::pair{"hmtx", &hmtx_}, std::pair{"loca", &loca_}, std::pair{"glyf", &glyf_},
                                      std::pair{"maxp", &maxp_}})
        if (!table->found) return Fail(Format("it lacks the '{0}' table every TrueType font has", name));
    return true;
}

bool FontFile::CheckMetrics() {
    // These sizes cover every fixed field read from the three tables below and in CheckLocations.
    if (head_.size < 54 || hhea_.size < 36 || maxp_.size < 6) return Fail("its head, hhea or maxp table is too short");
    numGlyphs_ = U16(maxp_.at + 4);
    if (numGlyphs_ == 0) return Fail("it has no glyphs");
    if (U16(head_.at + 18) == 0) return Fail("its units per em are 0");
    // stb_truetype divides by this difference when it scales a font to a pixel height, so zero
    // must not get through.
    if (S16(hhea_.at + 4) - S16(hhea_.at + 6) <= 0) return Fail("its ascender does not lie above its descender");
    const int longMetrics = U16(hhea_.at + 34);
    if (longMetrics == 0) return Fail("it has no horizontal metrics");
    // The first glyphs have 4-byte entries and the rest 2-byte ones. With 100 glyphs and 98 long
    // metrics that is 4 × 98 + 2 × 2 = 396 bytes.
    const uint64_t needed = uint64_t{4} * longMetrics + (numGlyphs_ > longMetrics ? uint64_t{2} * (numGlyphs_ - longMetrics) : 0);
    if (hmtx_.size < needed) return Fail("its hmtx table is shorter than its glyphs need");
    return true;
}

// Short entries store half the offset, so a stored 50 means byte 100. The index numGlyphs_ is
// valid too: it gives the end of the last glyph.
uint64_t FontFile::GlyphOffset(int glyph) const {
    return longLocations_ ? U32(loca_.at + uint64_t{4} * glyph) : uint64_t{2} * U16(loca_.at + uint64_t{2} * glyph);
}

bool FontFile::CheckLocations() {
    const int16_t format = S16(head_.at + 50);
    if (format != 0 && format != 1) return Fail("its glyph location format is unknown");
    longLocations_ = format == 1;
    // One entry more than there are glyphs, since each glyph ends where the next begins: 100
    // glyphs need 202 bytes in the short form and 404 in the long one.
    if (loca_.size < uint64_t{longLocations_ ? 4u : 2u} * (numGlyphs_ + 1)) return Fail("its loca table is shorter than its glyphs need");
    uint64_t previous = 0;
    for (int g = 0; g <= numGlyphs_; ++g) {
        const uint64_t at = GlyphOffset(g);
        // Offsets may repeat, which marks an empty glyph, but must not go back. CheckOutline
        // relies on this when it subtracts begin from end in unsigned arithmetic.
        if (at < previous || at > glyf_.size) return Fail(Format("the location of glyph {0} lies outside its glyf table", g));
        previous = at;
    }
    return true;
}

bool FontFile::CheckCharacterMap() {
    if (cmap_.size < 4) return Fail("its cmap table is too short");
    const uint32_t count = U16(cmap_.at + 2);
    if (!Within(cmap_, cmap_.at + 4, uint64_t{8} * count)) return Fail("its cmap records run past the table");
    // The subtable stb_truetype picks: the last Unicode one.
    uint64_t chosen = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t record = cmap_.at + 4 + uint64_t{8} * i;
        const uint16_t platform = U16(record), encoding = U16(record + 2);
        // The loop does not stop at a match, so a later matching record replaces an earlier one.
        if ((platform == 3 && (encoding == 1 || encoding == 10)) || platform == 0) chosen = cmap_.at + U32(record + 4);
    }
    if (chosen == 0) return Fail("it has no Unicode character map");
    return CheckCharacterSubtable(chosen);
}

bool FontFile::CheckCharacterSubtable(uint64_t at) {
    if (!Within(cmap_, at, 8)) return Fail("its character map lies outside the cmap table");
    const uint16_t format = U16(at);
    const bool wide = format == 12 || format == 13;
    // Formats 12 and 13 keep a 32-bit length at byte 4, the others a 16-bit one at byte 2. The 8
    // bytes tested above cover both places.
    const Table sub{at, wide ? U32(at + 4) : U16(at + 2), true};
    if (!Within(cmap_, sub.at, sub.size)) return Fail("its character map runs past the cmap table");
    switch (format) {
        case 0: return true;  // a byte per code up to its own length
        case 6:
            if (!Within(sub, at + 10, uint64_t{2} * U16(at + 8))) return Fail("its character map (format 6) runs past its length");
            return true;
        case 12:
        case 13:
            if (!Within(sub, at + 4, 12) || !Within(sub, at + 16, uint64_t{12} * U32(at + 12)))
                return Fail("its character map groups run past their length");
            return true;
        case 4: {
            if (!Within(sub, at, 14)) return Fail("its character map (format 4) is too short");
            const uint32_t segments = U16(at + 6) >> 1;
            // Each segment has one 2-byte value in each of four arrays, plus 2 bytes of padding in
            // between: 3 segments need 26 bytes after the 14-byte header.
            if (segments == 0 || !Within(sub, at + 14, uint64_t{8} * segments + 2)) return Fail("its character map segments run past their length");
            // The binary search stb_truetype runs stays among the segments only with the standard
            // search values.
            uint32_t power = 1, log2 = 0;
            while (power * 2 <= segments) power *= 2, ++log2;
            // With 10 segments the largest power of two is 8 and its logarithm 3, so the three
            // stored values must be 16, 3 and 4.
            if (U16(at + 8) != 2 * power || U16(at + 10) != log2 || U16(at + 12) != 2 * (segments - power))
                return Fail("its character map search values are damaged");
            // The end codes come first, then the padding, the start codes, the deltas and the
            // range offsets. For 3 segments the starts begin at byte 22 and the range offsets at
            // byte 34.
            const uint64_t ends = at + 14, starts = ends + 2 * segments + 2, rangeOffsets = starts + 4 * segments;
            for (uint32_t s = 0; s < segments; ++s) {
                const uint16_t end = U16(ends + 2 * s), start = U16(starts + 2 * s), offset = U16(rangeOffsets + 2 * s);
                // A zero offset means the glyph comes from the delta alone, with no array read,
                // and a segment that ends before it starts covers no codes.
                if (offset == 0 || end < start) continue;
                // The offset counts from its own slot in the array. Testing the last code's entry
                // is enough, because the entries before it lie between that slot and this address.
                const uint64_t last = rangeOffsets + 2 * s + offset + uint64_t{2} * (end - start);
                if (!Within(sub, last, 2)) return Fail("its character map points at glyph ids outside it");
            }
            return true;
        }
        default: return Fail(Format("its character map has format {0}, which is not read", format));
    }
}

// Returns false only when the table runs out of bounds. A maxIndex of -1 with a true result means
// that no glyph is covered.
bool FontFile::CheckCoverage(uint64_t at, int& maxIndex) const {
    maxIndex = -1;
    if (!Within(gpos_, at, 4)) return false;
    const uint16_t format = U16(at), count = U16(at + 2);
    if (format == 1) {
        if (!Within(gpos_, at + 4, uint64_t{2} * count)) return false;
        maxIndex = count - 1;
    } else if (format == 2) {
        if (!Within(gpos_, at + 4, uint64_t{6} * count)) return false;
        for (uint32_t r = 0; r < count; ++r) {
            const uint64_t range = at + 4 + uint64_t{6} * r;
            const int first = U16(range), last = U16(range + 2), index = U16(range + 4);
            // A range of glyphs 10 to 14 whose first index is 3 reaches index 7.
            if (last >= first) maxIndex = std::max(maxIndex, index + last - first);
        }
    }
    return true;  // other formats cover nothing
}

bool FontFile::CheckClasses(uint64_t at) const {
    if (!Within(gpos_, at, 2)) return false;
    const uint16_t format = U16(at);
    if (format == 1) return Within(gpos_, at, 6) && Within(gpos_, at + 6, uint64_t{2} * U16(at + 4));
    if (format == 2) return Within(gpos_, at, 4) && Within(gpos_, at + 4, uint64_t{6} * U16(at + 2));
    return true;  // read as no class
}

bool FontFile::CheckPairPositions() {
    if (!gpos_.found) return true;
    const Table& t = gpos_;
    if (!Within(t, t.at, 10)) return Fail("its GPOS table is too short");
    if (U16(t.at) != 1 || U16(t.at + 2) != 0) return true;  // a version stb_truetype does not read
    // Offsets nest: the lookup list counts from the table, a lookup from the list, and a subtable
    // from its lookup. Each level is tested before the next is read.
    const uint64_t lookups = t.at + U16(t.at + 8);
    if (!Within(t, lookups, 2) || !Within(t, lookups + 2, uint64_t{2} * U16(lookups))) return Fail("its GPOS lookup list is damaged");
    for (uint32_t i = 0, n = U16(lookups); i < n; ++i) {
        const uint64_t lookup = lookups + U16(lookups + 2 + 2 * i);
        if (!Within(t, lookup, 6)) return Fail("a GPOS lookup lies outside the table");
        if (U16(lookup) != 2) continue;  // only pair positioning is read
        const uint32_t subtables = U16(lookup + 4);
        if (!Within(t, lookup + 6, uint64_t{2} * subtables)) return Fail("a GPOS lookup's subtables run past the table");
        for (uint32_t s = 0; s < subtables; ++s) {
            const uint64_t sub = lookup + U16(lookup + 6 + 2 * s);
            int maxCovered = -1;
            if (!Within(t, sub, 8) || !CheckCoverage(sub + U16(sub + 2), maxCovered)) return Fail("a GPOS pair table is damaged");
            if (maxCovered < 0 || U16(sub + 4) != 4 || U16(sub + 6) != 0) continue;  // nothing read past the coverage
            if (U16(sub) == 1) {
                // Pair sets are looked up by coverage index before their count is compared.
                const uint32_t sets = Within(t, sub, 10) ? U16(sub + 8) : 0;
                // Sized by the highest coverage index and not by the stored set count: a
                // maxCovered of 4 needs 5 offsets, 10 bytes. Sets past the stored count need only
                // their first 2 bytes to be readable.
                if (!Within(t, sub + 10, uint64_t{2} * (maxCovered + 1))) return Fail("a GPOS pair table is damaged");
                for (int c = 0; c <= maxCovered; ++c) {
                    const uint64_t set = sub + U16(sub + 10 + 2 * c);
                    if (!Within(t, set, 2) || (static_cast<uint32_t>(c) < sets && !Within(t, set + 2, uint64_t{4} * U16(set))))
                        return Fail("a GPOS pair set is damaged");
                }
            } else if (U16(sub) == 2) {
                // The values form a grid with a 2-byte cell for each pair of classes, so 3 by 4
                // classes take 24 bytes.
                if (!Within(t, sub, 16) || !CheckClasses(sub + U16(sub + 8)) || !CheckClasses(sub + U16(sub + 10)) ||
                    !Within(t, sub + 16, uint64_t{2} * U16(sub + 12) * U16(sub + 14)))
                    return Fail("a GPOS class pair table is damaged");
            }
        }
    }
    return true;
}

bool FontFile::CheckKerning() {
    if (!kern_.found || gpos_.found) return true;  // stb_truetype kerns from GPOS when a font has both
    if (kern_.size < 12) return Fail("its kern table is too short");
    // The pair list is measured only when both header tests pass; otherwise the table is accepted
    // without looking at its pairs.
    if (U16(kern_.at + 2) >= 1 && U16(kern_.at + 8) == 1 && !Within(kern_, kern_.at + 18, uint64_t{6} * U16(kern_.at + 10)))
        return Fail("its kerning pairs run past the kern table");
    return true;
}

// Each entry of outlines_ is 0 before its first check, then 1 for sound or 2 for not, so a glyph
// is walked once as a starting point. The problem_ test must come first, because outlines_ is
// empty when the constructor's checks failed.
bool FontFile::OutlineSound(int glyph) {
    if (!problem_.empty()) return false;
    glyph = Checked(glyph);
    uint8_t& state = outlines_[static_cast<size_t>(glyph)];
    int parts = kMaxCompositeParts;
    if (state == 0) state = CheckOutline(glyph, 0, parts) ? 1 : 2;
    return state == 1;
}

bool FontFile::CheckOutline(int glyph, int depth, int& parts) const {
    // parts is shared by reference across the whole walk and counts the starting glyph as well.
    // The depth limit alone would not be enough: 3 parts per glyph over 8 levels already make 6561
    // outlines. The glyph range is tested before GlyphOffset reads its entry.
    if (glyph < 0 || glyph >= numGlyphs_ || depth > kMaxCompositeDepth || --parts < 0) return false;
    const uint64_t begin = glyf_.at + GlyphOffset(glyph), end = glyf_.at + GlyphOffset(glyph + 1);
    if (begin == end) return true;  // no outline (a space)
    const Table g{begin, end - begin, true};
    if (g.size < 10) return false;
    const int contours = S16(begin);
    if (contours > 0) {
        const uint64_t endPoints = begin + 10;
        // The extra 2 bytes hold the length of the instructions, which is read below.
        if (!Within(g, endPoints, uint64_t{2} * contours + 2)) return false;
        for (int c = 1; c < contours; ++c)
            if (U16(endPoints + 2 * c) <= U16(endPoints + 2 * (c - 1))) return false;  // contours must end in order
        // End points rise strictly, so the last one is the highest: ends of 3 and 7 mean 8 points.
        const uint32_t points = U16(endPoints + 2 * (contours - 1)) + 1u;
        uint64_t at = endPoints + 2 * contours + 2 + U16(endPoints + 2 * contours);  // past the instructions
        uint64_t coordinateBytes = 0;
        for (uint32_t p = 0; p < points;) {
            if (!Within(g, at, 1)) return false;
            const uint8_t flags = data_[at++];
            uint32_t repeat = 1;
            if (flags & 8) {
                if (!Within(g, at, 1)) return false;
                // The repeat byte counts further points with the same flags, so a 3 here means 4
                // points in all.
                repeat += data_[at++];
            }
            // Keeps a repeat count from running past the last point, so that p ends exactly at
            // points.
            repeat = std::min(repeat, points - p);
            // A coordinate takes 1 byte when its short bit is set, none when it repeats the
            // previous value, and otherwise 2. Flags of 0 repeated over 4 points therefore add 16
            // bytes.
            const uint32_t xBytes = (flags & 2) ? 1 : (flags & 16) ? 0 : 2, yBytes = (flags & 4) ? 1 : (flags & 32) ? 0 : 2;
            coordinateBytes += uint64_t{repeat} * (xBytes + yBytes);
            p += repeat;
        }
        // The coordinates follow the complete flag list, so their total size can be tested only
        // once every flag has been read.
        return Within(g, at, coordinateBytes);
    }
    if (contours < 0) {
        // A composite: glyphs placed by offsets (stb_truetype reads no other kind of placement).
        uint64_t at = begin + 10;
        for (bool more = true; more;) {
            if (!Within(g, at, 4)) return false;
            const uint16_t flags = U16(at), part = U16(at + 2);
            at += 4;
            if (!(flags & 2)) return false;
            at += (flags & 1) ? 4 : 2;
            // The transform after the offsets is one scale, separate x and y scales, or a full 2
            // by 2 matrix, at 2 bytes per value.
            at += (flags & 8) ? 2 : (flags & 0x40) ? 4 : (flags & 0x80) ? 8 : 0;
            // Tests that the whole part record lies inside the glyph before descending, and one
            // unsound part makes the entire composite unsound.
            if (!Within(g, begin, at - begin) || !CheckOutline(part, depth + 1, parts)) return false;
            more = flags & 0x20;
        }
    }
    return true;
}

}  // namespace Engine::UiInternal
