# SPDX-License-Identifier: GPL-3.0-or-later
# Writes OUT, a C++ source holding the PNG files ICON_DIR/NxN/kador.png of
# the sizes in SIZES (separated by "+") as the program's icon pictures.
string(REPLACE "+" ";" sizes "${SIZES}")
set(body "")
set(rows "")
foreach(size ${sizes})
  file(READ "${ICON_DIR}/${size}x${size}/kador.png" hex HEX)
  string(LENGTH "${hex}" length)
  math(EXPR bytes "${length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," data "${hex}")
  string(APPEND body "const unsigned char kIcon${size}[${bytes}] = {${data}};\n")
  string(APPEND rows "    {kIcon${size}, sizeof kIcon${size}},\n")
endforeach()
file(WRITE "${OUT}.new"
  "// Made at build time from the program's icon drawing (packaging/make-icon.sh).\n"
  "#include \"resources/Icon.h\"\n\nnamespace {\n${body}"
  "const IconPicture kPictures[] = {\n${rows}};\n}  // namespace\n\n"
  "const IconPicture* ProgramIconPictures(int& count) {\n"
  "    count = static_cast<int>(sizeof kPictures / sizeof kPictures[0]);\n    return kPictures;\n}\n")
file(RENAME "${OUT}.new" "${OUT}")
