// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/Extras.h"

#include <cstdio>
#include <string>

#include "platform/NameTable.h"

// Cells are numbered along the rows, five to a row: cell 7 is column 2, row 1, giving {280, 198,
// 360, 258}. Indices from kGalleryCells on are the buttons above the grid.
ButtonRect GalleryRect(int i) {
    if (i < kGalleryCells) {
        const int col = i % 5, row = i / 5;
        return {100 + 90 * col, 133 + 65 * row, 180 + 90 * col, 193 + 65 * row};
    }
    static const ButtonRect buttons[4] = {{80, 73, 147, 127}, {147, 73, 215, 127}, {230, 73, 430, 127}, {460, 73, 550, 127}};
    // The mask keeps the index inside the four entries; a larger i wraps round to them.
    return buttons[(i - kGalleryCells) & 3];
}

// Eight thumbnails to a row, edge to edge: k = 10 gives {160, 60, 240, 120}.
ButtonRect ThumbnailRect(int k) { return {(k % 8) * 80, (k / 8) * 60, (k % 8) * 80 + 80, (k / 8) * 60 + 60}; }

// The three rectangles at y 90 to 143 follow the others, so they have indices 10 to 12 on the
// first page but 9 to 11 on the second. The count before the rectangles has to match where they
// start.
const MusicRoomPage kMusicRoomPages[2] = {
    {"Music1.sga", "music2.sga", 10, 0,
     {{80, 146, 310, 190}, {80, 194, 310, 238}, {80, 242, 340, 286}, {80, 290, 310, 334}, {80, 338, 290, 382},
      {340, 146, 550, 190}, {370, 194, 550, 238}, {350, 242, 550, 286}, {320, 290, 550, 334}, {310, 338, 550, 382},
      {90, 90, 175, 143}, {220, 90, 430, 143}, {460, 90, 550, 143}},
     {kMusicRoomPage2, kTitleScreen, kExtrasMenu}},
    {"Music3.sga", "music4.sga", 9, 10,
     {{80, 146, 250, 190}, {80, 194, 250, 238}, {80, 242, 330, 286}, {80, 290, 310, 334}, {80, 338, 300, 382},
      {370, 146, 550, 190}, {400, 194, 550, 238}, {370, 242, 550, 286}, {350, 290, 550, 334}, {90, 90, 175, 143},
      {220, 90, 430, 143}, {460, 90, 550, 143}},
     {kMusicRoomPage1, kTitleScreen, kExtrasMenu}},
};

std::vector<std::string> GameContentTable(const char* gameFolder, const char* fileName, int count,
                                          const std::vector<std::string>& builtIn) {
    // The two strings are joined as they are, so a non-empty gameFolder must end with its
    // separator.
    const std::string path = std::string(gameFolder) + fileName;
    std::vector<std::string> names;
    std::string error;
    if (ReadNameTable(path.c_str(), count, 13, names, error)) return names;
    // A failed read without an error text falls back silently; either way, whatever was read into
    // names is dropped.
    if (!error.empty()) std::fprintf(stderr, "kador: %s: %s; the built-in names are used\n", path.c_str(), error.c_str());
    return builtIn;
}

namespace {

// The demo's pictures first, then names of pictures it does not have (their
// cells stay placeholders: they are never seen).
std::vector<std::string> DemoGallery(int set) {
    // set indexes kGallerySetSize below, so it must already be 0 or 1.
    std::vector<std::string> names = set == 0 ? std::vector<std::string>{"bg1.gsa", "bg2.gsa", "bg3.gsa", "tower.gsa"}
                                              : std::vector<std::string>{"bg3.gsa", "bg2.gsa"};
    char name[16];
    while (static_cast<int>(names.size()) < kGallerySetSize[set]) {
        // The number is the entry's own index, so the filler continues after the real pictures:
        // set 0 starts at "cg1_004.gsa", set 1 at "cg2_002.gsa".
        std::snprintf(name, sizeof name, "cg%d_%03d.gsa", set + 1, static_cast<int>(names.size()));
        names.emplace_back(name);
    }
    return names;
}

}  // namespace

std::vector<std::string> GalleryTable(const char* gameFolder, int set) {
    // Any non-zero set becomes 1, which keeps the array index in range.
    set = set != 0;
    return GameContentTable(gameFolder, set == 0 ? "gallery1.txt" : "gallery2.txt", kGallerySetSize[set], DemoGallery(set));
}

std::vector<std::string> StaffRollBackgrounds(const char* gameFolder) {
    // The fallback list is returned without a length check, so it must hold as many names as the
    // count, 9.
    return GameContentTable(gameFolder, "staffroll.txt", 9,
                            {"rouka.gsa", "bg1.gsa", "bg2.gsa", "bg3.gsa", "tower.gsa", "bg1.gsa", "bg2.gsa", "bg3.gsa",
                             "bg1.gsa"});
}
