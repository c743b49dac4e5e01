// SPDX-License-Identifier: GPL-3.0-or-later
// TCanvas::TextOut: Shift_JIS text drawn with an installed face.
//
// The game names its faces "ＭＳ ゴシック" and "ＭＳ 明朝"; they are mapped
// to the IPA faces here, because the desktop's font configuration has no
// such alias, and then looked up through
// fontconfig with the Japanese language set. Glyphs are rendered by FreeType
// in the font colour, one bit per pixel; a bold font on a face without a bold
// weight is drawn twice, one pixel apart, as the desktop's synthetic bold
// did. The background of the text's cells is filled with the brush colour
// first (opaque text out).
//
// A face that cannot be found draws the background only.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/Encoding.h"

namespace {

// Hinted outlines rendered to one bit per pixel: crisp cells at the small
// sizes the game uses, as its desktop drew them.
constexpr FT_Int32 kLoadFlags = FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO;

struct FaceEntry {
    std::string Name;
    bool Bold = false;
    FT_Face Face = nullptr;  // null: no face could be opened
    bool SynthBold = false;
};

std::mutex fontMutex;
FT_Library library = nullptr;
std::vector<FaceEntry> faces;

// The desktop names of the game's faces and the installed faces that stand in for them.
std::string FamilyFor(const std::string& name) {
    struct Alias {
        const char* From;
        const char* To;
    };
    static const Alias kAliases[] = {
        {"ＭＳ ゴシック", "IPAGothic"},   {"ＭＳ 明朝", "IPAMincho"},
        {"ＭＳ Ｐゴシック", "IPAPGothic"}, {"ＭＳ Ｐ明朝", "IPAPMincho"},
        {"MS Gothic", "IPAGothic"},       {"MS Mincho", "IPAMincho"},
    };
    for (const Alias& a : kAliases)
        if (name == a.From) return a.To;
    return name;
}

FaceEntry OpenFace(const std::string& name, bool bold) {
    FaceEntry entry{name, bold, nullptr, false};
    if (!library && FT_Init_FreeType(&library) != 0) {
        library = nullptr;
        return entry;
    }
    if (!FcInit()) return entry;
    const std::string family = FamilyFor(name);
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return entry;
    FcChar8* file = nullptr;
    int index = 0, weight = FC_WEIGHT_REGULAR;
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
    // The configuration may report a regular face as bold and ask for emboldening.
    FcBool embolden = FcFalse;
    FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden);
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
        FT_Face face = nullptr;
        if (FT_New_Face(library, reinterpret_cast<const char*>(file), index, &face) == 0) entry.Face = face;
    }
    FcPatternDestroy(match);
    entry.SynthBold = bold && (embolden || weight < FC_WEIGHT_DEMIBOLD);
    return entry;
}

FaceEntry& FindFace(const std::string& name, bool bold) {
    for (FaceEntry& f : faces)
        if (f.Name == name && f.Bold == bold) return f;
    faces.push_back(OpenFace(name, bold));
    return faces.back();
}

// The code points of UTF-8 text (malformed bytes are skipped).
std::vector<char32_t> CodePoints(const std::string& s) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) {
            ++i;
            continue;
        }
        char32_t cp = n == 1 ? c : c & (0x7Fu >> n);
        for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += n;
    }
    return out;
}

struct Rgb {
    std::uint8_t R, G, B;
};
inline Rgb FromColor(TColor c) {
    return Rgb{static_cast<std::uint8_t>(c & 0xFF), static_cast<std::uint8_t>((c >> 8) & 0xFF),
               static_cast<std::uint8_t>((c >> 16) & 0xFF)};
}

}  // namespace

void TCanvas::TextOut(int x, int y, const char* sjisText) {
    TBitmap& bmp = Owner;
    if (!sjisText || !*sjisText || bmp.PixelFormat() != TPixelFormat::pf24bit) return;
    const std::vector<char32_t> text = CodePoints(SjisToUtf8(sjisText));
    if (text.empty()) return;

    std::lock_guard<std::mutex> lock(fontMutex);
    FaceEntry& entry = FindFace(Font.Name, (Font.Style & fsBold) != 0);
    FT_Face face = entry.Face;

    // Height > 0 is the cell height (ascent + descent), < 0 the em size.
    const int wanted = std::max(1, Font.Height < 0 ? -Font.Height : Font.Height);
    int cellHeight = wanted, ascent = wanted * 7 / 8, emPixels = wanted;
    if (face) {
        const int upem = face->units_per_EM > 0 ? face->units_per_EM : 1000;
        const int span = face->ascender - face->descender;
        if (Font.Height > 0 && span > 0) emPixels = std::max(1, (wanted * upem + span / 2) / span);
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(emPixels));
        ascent = (face->ascender * emPixels + upem / 2) / upem;
        if (Font.Height < 0) cellHeight = std::max(1, (span * emPixels + upem / 2) / upem);
    }

    // The advance of each character (fixed: half an em for a glyph the face lacks).
    std::vector<int> advance(text.size(), (emPixels + 1) / 2);
    int total = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (face && FT_Load_Char(face, text[i], kLoadFlags) == 0)
            advance[i] = static_cast<int>((face->glyph->advance.x + 32) >> 6);
        total += advance[i];
    }

    const Rgb fg = FromColor(Font.Color), bg = FromColor(Brush.Color);
    const TRect cell{x, y, x + total, y + cellHeight};
    const int bw = bmp.Width(), bh = bmp.Height();
    TRect changed{std::max(cell.Left, 0), std::max(cell.Top, 0), std::min(cell.Right, bw), std::min(cell.Bottom, bh)};
    for (int py = changed.Top; Brush.Style == TBrushStyle::bsSolid && py < changed.Bottom; ++py) {
        std::uint8_t* p = bmp.ScanLine(py) + changed.Left * 3;
        for (int px = changed.Left; px < changed.Right; ++px, p += 3) {
            p[0] = bg.B;
            p[1] = bg.G;
            p[2] = bg.R;
        }
    }

    int pen = x;
    for (std::size_t i = 0; face && i < text.size(); ++i) {
        if (FT_Load_Char(face, text[i], kLoadFlags) != 0) {
            pen += advance[i];
            continue;
        }
        FT_GlyphSlot slot = face->glyph;
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) == 0 && slot->bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
            const FT_Bitmap& g = slot->bitmap;
            const int left = pen + slot->bitmap_left, top = y + ascent - slot->bitmap_top;
            for (unsigned row = 0; row < g.rows; ++row) {
                const int py = top + static_cast<int>(row);
                if (py < 0 || py >= bh) continue;
                const std::uint8_t* bits = g.buffer + static_cast<long>(row) * g.pitch;
                std::uint8_t* line = bmp.ScanLine(py);
                for (unsigned col = 0; col < g.width; ++col) {
                    if (!(bits[col >> 3] & (0x80 >> (col & 7)))) continue;
                    // Synthetic bold draws the glyph twice, one pixel apart.
                    for (int dx = 0; dx <= (entry.SynthBold ? 1 : 0); ++dx) {
                        const int px = left + static_cast<int>(col) + dx;
                        if (px < 0 || px >= bw) continue;
                        std::uint8_t* p = line + px * 3;
                        p[0] = fg.B;
                        p[1] = fg.G;
                        p[2] = fg.R;
                        changed.Left = std::min(changed.Left, px);
                        changed.Right = std::max(changed.Right, px + 1);
                        changed.Top = std::min(changed.Top, py);
                        changed.Bottom = std::max(changed.Bottom, py + 1);
                    }
                }
            }
        }
        pen += advance[i];
    }
    if (OnChange && changed.Left < changed.Right && changed.Top < changed.Bottom) OnChange(changed);
}
