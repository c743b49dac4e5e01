// libFuzzer target for TMyGraphic::LoadFromFile: the input is the picture
// file. Each input is loaded the ways the game loads pictures: through
// LoadFromFile as layer 0 of a 640 x 480 page, as an overlay layer partly
// outside a small picture with its opacity scaled, and decoded for viewing
// as kador-tool does. Nothing may read or write outside a buffer.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "graphics/BGraphic.h"
#include "graphics/PictureFormat.h"

namespace {

// A folder of its own for the picture file, removed at exit.
struct Folder {
    std::string Path;
    Folder() {
        char dir[] = "/tmp/kador-fuzz-XXXXXX";
        if (::mkdtemp(dir)) Path = dir;
        BGraphic::SetImageFolder((Path + "/").c_str());
        BGraphic::SetDataFolder((Path + "/").c_str());
    }
    ~Folder() {
        std::remove((Path + "/pic.gsa").c_str());
        ::rmdir(Path.c_str());
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Folder folder;
    const std::span<const std::uint8_t> file(data, size);
    // An own-format picture costs time by the area its header claims, not by
    // the input's length; large areas run the same code as small ones, so
    // they are left out to keep the runs fast. (Sizes the loader refuses
    // are cheap and stay in.)
    const PictureHeader h = ReadPictureHeader(file);
    if ((h.Kind == PictureKind::Opaque || h.Kind == PictureKind::Alpha) && PictureSizeAccepted(h.Width, h.Height) &&
        std::int64_t{h.Width} * h.Height > 256 * 256)
        return 0;

    // The pictures live across runs, as the game's pages do, and get their
    // size back before each one. The page keeps its old pixels: no address
    // the loader touches depends on a pixel value.
    static TMyGraphic page, overlay;
    if (std::FILE* f = std::fopen((folder.Path + "/pic.gsa").c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
        if (page.Width() != 640 || page.Height() != 480) page.SetSize(640, 480);
        page.LoadFromFile("pic.gsa");
    }

    if (overlay.Width() != 33 || overlay.Height() != 17) overlay.SetSize(33, 17);
    overlay.Fill(0x336699);
    overlay.SetLayer(2, "pic.gsa", -7, 9);
    overlay.CurrentLayer = 2;
    overlay.SetLayerOpacity(2, 128);
    overlay.LoadFromBytes(file);

    RgbaImage view;
    DecodePicture(file, view);
    return 0;
}
