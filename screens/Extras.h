// SPDX-License-Identifier: GPL-3.0-or-later
// The extras' screens as data: the picture gallery's cells and buttons, the
// music room's two pages, and the game-content tables they show (the names
// of the gallery's pictures, the staff roll's backgrounds). A game folder
// may give a table in a text file, one name a line; the demo's names are
// built in.
#pragma once
#include <string>
#include <vector>

#include "screens/ButtonScreens.h"

// ---- The picture gallery ---------------------------------------------------------------
constexpr int kGalleryCells = 20;  // a page: four rows of five
constexpr int kGalleryPrevious = 20, kGalleryNext = 21, kGalleryTitle = 22, kGalleryExtras = 23;
constexpr int kGalleryButtons = 24;
constexpr int kGallerySetSize[2] = {129, 101};
// Cell c (0..19) or button 20..23.
ButtonRect GalleryRect(int i);
// Thumbnail k on its sheet: eight 80 x 60 thumbnails a row.
ButtonRect ThumbnailRect(int k);
inline const char* ThumbnailSheet(int set) { return set == 0 ? "sumb18.sga" : "sumb3.sga"; }
constexpr ButtonRect kGalleryPlaceholder{0, 420, 80, 480};  // on "gray.sga"

// ---- The music room ------------------------------------------------------------------------
struct MusicRoomPage {
    const char* Plain;
    const char* Highlighted;
    int Tracks;       // buttons 0..Tracks-1 play table rows FirstRow..
    int FirstRow;
    ButtonRect Rects[13];
    int Codes[3];     // the page, title and extras buttons' states
};
extern const MusicRoomPage kMusicRoomPages[2];

// ---- Game content --------------------------------------------------------------------------
// count names from the game folder's file (platform/NameTable.h: one a
// line, at most 13 bytes each), or the built-in ones when the file is
// missing or malformed (said on standard error).
std::vector<std::string> GameContentTable(const char* gameFolder, const char* fileName, int count,
                                          const std::vector<std::string>& builtIn);
// The gallery's two sets ("gallery1.txt", "gallery2.txt").
std::vector<std::string> GalleryTable(const char* gameFolder, int set);
// The staff roll's nine backgrounds ("staffroll.txt").
std::vector<std::string> StaffRollBackgrounds(const char* gameFolder);
