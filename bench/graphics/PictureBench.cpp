// SPDX-License-Identifier: GPL-3.0-or-later
// Picture decoding: our decoder against libpng on the same images.
//
// A 640 x 480 photographic image (ImageMagick's seeded plasma fractal) is
// coded as a type-3 picture and as a PNG at maximum compression (zlib level
// 9, the smallest of every filter choice); a type-4 overlay (the same image
// under a soft-edged figure mask) likewise as RGBA; a flat picture (the
// demo's day field: a gradient sky, a sun, hills and clouds in plain colours)
// as type 3 and RGB. Each is decoded from
// memory into a 640 x 480 picture. The comparison runs both decoders in
// turns in one benchmark; at the end the run prints the ratio of their
// median times (libpng / ours) and the size ratio (our file / PNG).
#include <benchmark/benchmark.h>
#include <png.h>
#include <unistd.h>

#include <csetjmp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "graphics/BGraphic.h"
#include "graphics/PictureFormat.h"
#include "platform/Files.h"

namespace {

// The read position libpng's callback keeps between calls. Data is borrowed: the vector has to
// outlive the decode.
struct PngReadState {
    const std::vector<std::uint8_t>* Data;
    std::size_t Pos;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t n) {
    auto* s = static_cast<PngReadState*>(png_get_io_ptr(png));
    // png_error does not return: it jumps back to the setjmp in DecodePng, so a cut-off file ends
    // as a failed decode and the memcpy below never runs past the vector.
    if (s->Pos + n > s->Data->size()) png_error(png, "read past the end");
    std::memcpy(out, s->Data->data() + s->Pos, n);
    s->Pos += n;
}

// Decodes an 8-bit RGB or RGBA PNG from memory into rows of pixels (the
// work being measured); channels: 3 or 4.
bool DecodePng(const std::vector<std::uint8_t>& data, std::vector<std::uint8_t>& pixels, int& w, int& h,
               int channels) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    PngReadState state{&data, 0};
    std::vector<png_bytep> rows;
    bool ok = false;
    // setjmp gives 0 on the first pass. A libpng error jumps back here with another value, the
    // block is skipped and the structs are still freed below. state and rows are declared before
    // this point so that no jump passes over their construction or destruction. After a failure w,
    // h and pixels may already have changed.
    if (!setjmp(png_jmpbuf(png))) {
        png_set_read_fn(png, &state, ReadFromMemory);
        png_read_info(png, info);
        w = static_cast<int>(png_get_image_width(png, info));
        h = static_cast<int>(png_get_image_height(png, info));
        // The conversions have to be asked for after png_read_info, which supplies the colour
        // type, and before png_read_update_info, which puts them into effect. Together they bring
        // colour input to 8 bits and to the wanted number of channels, which rowBytes relies on:
        // 640 pixels of 4 channels make 2560 bytes.
        png_set_strip_16(png);
        png_set_expand(png);
        if (channels == 3) png_set_strip_alpha(png);
        else if (!(png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA))
            png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
        png_read_update_info(png, info);
        const std::size_t rowBytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(channels);
        const auto height = static_cast<std::size_t>(h);
        // On a vector that already has this size the resize allocates nothing, so a caller that
        // keeps pixels between decodes pays for it once. The row pointers are taken only
        // afterwards, because growing may move the storage.
        pixels.resize(rowBytes * height);
        rows.resize(height);
        for (std::size_t y = 0; y < height; ++y) rows[y] = pixels.data() + y * rowBytes;
        png_read_image(png, rows.data());
        png_read_end(png, nullptr);
        // Set after the last libpng read call, so a jump out of any of them leaves it false.
        ok = true;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return ok;
}

// libpng hands over the file in pieces, in order; appending them builds the whole PNG.
void WriteToMemory(png_structp png, png_bytep in, png_size_t n) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), in, in + n);
}

// Packs the four-byte pixels down to channels bytes each, so 3 drops the alpha byte: 640 x 480
// pixels become 921600 bytes. Returns an empty vector when libpng fails.
std::vector<std::uint8_t> EncodePng(const RgbaImage& image, int channels, int filters) {
    const auto width = static_cast<std::size_t>(image.Width), height = static_cast<std::size_t>(image.Height);
    const auto pixelBytes = static_cast<std::size_t>(channels);
    std::vector<std::uint8_t> out, packed(width * height * pixelBytes);
    for (std::size_t i = 0; i < width * height; ++i)
        std::memcpy(packed.data() + i * pixelBytes, image.Pixels.data() + i * 4, pixelBytes);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rows(height);
    if (!setjmp(png_jmpbuf(png))) {
        png_set_write_fn(png, &out, WriteToMemory, nullptr);
        png_set_compression_level(png, 9);
        // filters is a bit mask. With several bits set libpng chooses a filter for each row by its
        // own heuristic, which is not sure to beat a single fixed filter; hence SmallestPng tries
        // both ways.
        png_set_filter(png, PNG_FILTER_TYPE_BASE, filters);
        png_set_IHDR(png, info, static_cast<png_uint_32>(image.Width), static_cast<png_uint_32>(image.Height), 8,
                     channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (std::size_t y = 0; y < height; ++y) rows[y] = packed.data() + y * width * pixelBytes;
        png_write_image(png, rows.data());
        png_write_end(png, nullptr);
    } else {
        // Bytes written before the error are dropped, so that a partial file cannot pass for the
        // smallest one.
        out.clear();
    }
    png_destroy_write_struct(&png, &info);
    return out;
}

// The smallest PNG libpng makes at level 9 over every filter choice.
std::vector<std::uint8_t> SmallestPng(const RgbaImage& image, int channels) {
    std::vector<std::uint8_t> best;
    for (int filters : {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_AVG, PNG_FILTER_PAETH,
                        PNG_ALL_FILTERS}) {
        std::vector<std::uint8_t> png = EncodePng(image, channels, filters);
        // An empty result is a failed encoding and is passed over. On equal sizes the earlier
        // filter choice stays.
        if (!png.empty() && (best.empty() || png.size() < best.size())) best.swap(png);
    }
    return best;
}

// The vectors are filled only when Ready is true; a benchmark has to check it before it decodes.
struct Fixtures {
    std::vector<std::uint8_t> PhotoGsa, PhotoPng, OverlayGsa, OverlayPng, FlatGsa, FlatPng;
    bool Ready = false;
};

// The static is built once, on the first call, and shared by the benchmarks. Its slow work
// (ImageMagick, then six PNG encodings per image) stays out of the timings because callers reach
// it before their timed loop. A failure is kept as well: Ready stays false for the rest of the
// run.
Fixtures& Images() {
    static Fixtures f = [] {
        Fixtures fx;
        char dirTemplate[] = "/tmp/kador-bench-XXXXXX";
        // mkdtemp writes the final name over the X's, which is why the template is a writable
        // array.
        if (!::mkdtemp(dirTemplate)) return fx;
        const std::string dir = dirTemplate;
        const std::string photo = dir + "/photo.png", overlay = dir + "/overlay.png", flat = dir + "/flat.png";
        // The fixed seed gives the same plasma for the same ImageMagick. The blur turns the
        // ellipse's edge into partial alpha values, so the overlay is not just on or off. The &&
        // chain makes the exit status non-zero as soon as one step fails.
        const std::string make =
            "convert -seed 7 -size 640x480 plasma:fractal -depth 8 PNG24:" + photo + " && convert " + photo +
            " \\( -size 640x480 xc:black -fill white -draw \"ellipse 320,300 170,260 0,360\" -blur 0x12 \\)"
            " -alpha off -compose CopyOpacity -composite -depth 8 PNG32:" + overlay +
            " && convert -size 640x480 gradient:'#6fb7e8'-'#e8f4fb' -fill '#fff6c0' -draw 'circle 520,90 556,90'"
            " -fill '#5d9147' -draw 'ellipse 150,520 330,170 0,360' -fill '#4a7c3a'"
            " -draw 'ellipse 520,540 330,190 0,360' -fill '#ffffff' -draw 'ellipse 140,110 60,22 0,360'"
            " -draw 'ellipse 190,100 50,26 0,360' -depth 8 PNG24:" + flat;
        const bool made = std::system(make.c_str()) == 0;
        std::vector<std::uint8_t> photoFile, overlayFile, flatFile;
        RgbaImage photoImage, overlayImage, flatImage;
        if (made && ReadWholeFile(photo.c_str(), photoFile) && ReadWholeFile(overlay.c_str(), overlayFile) &&
            ReadWholeFile(flat.c_str(), flatFile)) {
            std::vector<std::uint8_t> px;
            int w = 0, h = 0;
            // Opaque images are decoded to four channels too, since EncodePng reads its source
            // with a step of 4 bytes; the missing alpha is filled with 0xFF.
            if (DecodePng(photoFile, px, w, h, 4)) photoImage = RgbaImage{w, h, false, px};
            if (DecodePng(overlayFile, px, w, h, 4)) overlayImage = RgbaImage{w, h, true, px};
            if (DecodePng(flatFile, px, w, h, 4)) flatImage = RgbaImage{w, h, false, px};
        }
        // The files are in memory by now, so the folder goes before the check below and is removed
        // on failure too.
        std::filesystem::remove_all(dir);
        // One check covers the command, the reads and the decodes: if any fails, the image
        // concerned keeps its default-constructed state.
        if (photoImage.Width != 640 || overlayImage.Width != 640 || flatImage.Width != 640) {
            std::fprintf(stderr, "graphics_bench: could not make the test images with ImageMagick's convert\n");
            return fx;
        }
        fx.PhotoGsa = EncodePicture(photoImage, OpaqueType, 0, 0);
        // The opaque images are stored with 3 channels, so the PNG size does not include an alpha
        // channel that carries nothing.
        fx.PhotoPng = SmallestPng(photoImage, 3);
        fx.OverlayGsa = EncodePicture(overlayImage, AlphaType, 0, 0);
        fx.OverlayPng = SmallestPng(overlayImage, 4);
        fx.FlatGsa = EncodePicture(flatImage, OpaqueType, 0, 0);
        fx.FlatPng = SmallestPng(flatImage, 3);
        fx.Ready = true;
        return fx;
    }();
    return f;
}

void OwnDecode(benchmark::State& state, const std::vector<std::uint8_t>& file) {
    if (!Images().Ready) {
        state.SkipWithError("no test images");
        return;
    }
    // Made, sized and filled once before the loop, so none of this is timed and each iteration
    // decodes into the same picture.
    TMyGraphic picture;
    picture.SetSize(640, 480);
    picture.Fill(0x404040);
    for (auto _ : state) {
        picture.LoadFromBytes(file);
        // The pixels are never read here; these two calls keep the compiler from treating the
        // decode's writes as dead.
        benchmark::DoNotOptimize(picture.Bits());
        benchmark::ClobberMemory();
    }
    state.counters["file_bytes"] = static_cast<double>(file.size());
}

void PngDecode(benchmark::State& state, const std::vector<std::uint8_t>& file, int channels) {
    if (!Images().Ready) {
        state.SkipWithError("no test images");
        return;
    }
    // Kept outside the loop so that only the first decode allocates the pixel buffer.
    std::vector<std::uint8_t> pixels;
    int w = 0, h = 0;
    for (auto _ : state) {
        DecodePng(file, pixels, w, h, channels);
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    state.counters["file_bytes"] = static_cast<double>(file.size());
}

// The argument already calls Images(), so whichever benchmark runs first builds the fixtures
// before its loop starts.
void BM_OwnType3Photo(benchmark::State& s) { OwnDecode(s, Images().PhotoGsa); }
void BM_LibpngPhoto(benchmark::State& s) { PngDecode(s, Images().PhotoPng, 3); }
void BM_OwnType4Overlay(benchmark::State& s) { OwnDecode(s, Images().OverlayGsa); }
void BM_LibpngOverlay(benchmark::State& s) { PngDecode(s, Images().OverlayPng, 4); }

BENCHMARK(BM_OwnType3Photo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LibpngPhoto)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OwnType4Overlay)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LibpngOverlay)->Unit(benchmark::kMicrosecond);

// Both decoders on the same image in one run, taking turns each iteration
// (so that the machine's state drifts over both alike); the medians of the
// single decode times and their ratio go into the counters and Results.
struct Alternation {
    double OursUs = 0, LibpngUs = 0;
    double OursLow = 0, OursHigh = 0, LibpngLow = 0, LibpngHigh = 0;  // 10th and 90th percentiles
    std::size_t OurBytes = 0, PngBytes = 0;
};
// Filled by Alternate and read by main after the benchmarks. The library may call a benchmark
// function several times while it settles the iteration count; each call overwrites the entry, so
// the last one is printed.
std::map<std::string, Alternation> Results;

// Takes a copy, so sorting leaves the caller's samples in order. An even count averages the middle
// two: 1, 2, 3, 10 gives 2.5. No samples give 0.
double MedianOf(std::vector<double> t) {
    if (t.empty()) return 0;
    std::sort(t.begin(), t.end());
    return t.size() % 2 ? t[t.size() / 2] : (t[t.size() / 2 - 1] + t[t.size() / 2]) / 2;
}

// The p-th percentile (0..100) of t, nearest rank.
double PercentileOf(std::vector<double> t, int p) {
    if (t.empty()) return 0;
    std::sort(t.begin(), t.end());
    // With 50 samples p = 10 picks index 5 and p = 90 index 45. The min matters at p = 100, where
    // 50 would lie one past the end.
    return t[std::min(t.size() - 1, t.size() * static_cast<std::size_t>(p) / 100)];
}

void Alternate(benchmark::State& state, const char* what, const std::vector<std::uint8_t>& own,
               const std::vector<std::uint8_t>& png, int channels) {
    if (!Images().Ready) {
        state.SkipWithError("no test images");
        return;
    }
    using Clock = std::chrono::steady_clock;
    TMyGraphic picture;
    picture.SetSize(640, 480);
    picture.Fill(0x404040);
    std::vector<std::uint8_t> pixels;
    int w = 0, h = 0;
    std::vector<double> ours, theirs;
    bool ownFirst = true;
    for (auto _ : state) {
        // The order flips each iteration too: neither side always runs on a warm cache.
        for (int side = 0; side < 2; ++side) {
            // While ownFirst is true, side 0 is ours and side 1 libpng; once it has flipped, side
            // 0 compares true with false and goes to libpng, and side 1 is ours. Each iteration
            // thus gives one sample to each list.
            const bool ownTurn = (side == 0) == ownFirst;
            const auto start = Clock::now();
            if (ownTurn) {
                picture.LoadFromBytes(own);
                benchmark::DoNotOptimize(picture.Bits());
            } else {
                DecodePng(png, pixels, w, h, channels);
                benchmark::DoNotOptimize(pixels.data());
            }
            // Stands before the second clock reading so that the decode's writes count as done
            // within the measured span.
            benchmark::ClobberMemory();
            const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
            (ownTurn ? ours : theirs).push_back(us);
        }
        ownFirst = !ownFirst;
    }
    Alternation& r = Results[what];
    r.OursUs = MedianOf(ours);
    r.LibpngUs = MedianOf(theirs);
    r.OursLow = PercentileOf(ours, 10);
    r.OursHigh = PercentileOf(ours, 90);
    r.LibpngLow = PercentileOf(theirs, 10);
    r.LibpngHigh = PercentileOf(theirs, 90);
    r.OurBytes = own.size();
    r.PngBytes = png.size();
    state.counters["ours_us"] = r.OursUs;
    state.counters["libpng_us"] = r.LibpngUs;
    // Above 1 means our decoder is faster: 300 us against 200 us gives 1.5. The 0 covers a run
    // without samples.
    state.counters["speed_ratio"] = r.OursUs > 0 ? r.LibpngUs / r.OursUs : 0;
}

void BM_AlternatePhoto(benchmark::State& s) { Alternate(s, "photo", Images().PhotoGsa, Images().PhotoPng, 3); }
void BM_AlternateOverlay(benchmark::State& s) {
    Alternate(s, "overlay", Images().OverlayGsa, Images().OverlayPng, 4);
}
void BM_AlternateFlat(benchmark::State& s) { Alternate(s, "flat", Images().FlatGsa, Images().FlatPng, 3); }

// The time the library itself reports for these three covers both decodes of an iteration; the
// figures for each decoder are in the counters.
BENCHMARK(BM_AlternatePhoto)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AlternateOverlay)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AlternateFlat)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // Takes the library's own flags out of argv, so whatever is left is unknown and ends the run
    // with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    // The map is sorted by name, so flat comes first, then overlay and photo. Benchmarks that were
    // filtered out or skipped for want of images have no entry and print nothing.
    for (const auto& [what, r] : Results) {
        // Keeps a zero median out of the division below.
        if (r.OursUs <= 0 || r.LibpngUs <= 0) continue;
        std::printf("%-8s median speed, alternating in one run: libpng %.0f us / ours %.0f us = %.2fx"
                    " (10th-90th percentile: libpng %.0f-%.0f us, ours %.0f-%.0f us);"
                    "  size: ours %zu / PNG %zu = %.3f\n",
                    what.c_str(), r.LibpngUs, r.OursUs, r.LibpngUs / r.OursUs, r.LibpngLow, r.LibpngHigh,
                    r.OursLow, r.OursHigh, r.OurBytes, r.PngBytes,
                    static_cast<double>(r.OurBytes) / static_cast<double>(r.PngBytes));
    }
    benchmark::Shutdown();
    return 0;
}
