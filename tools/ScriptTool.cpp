// SPDX-License-Identifier: GPL-3.0-or-later
// kador-tool pack / unpack: a script source to "maincon.scs" in one of its
// three storage forms, and back.
//
//   pack --form 0|1|2 [--utf8] IN OUT.scs
//       IN is Shift_JIS text (CR LF or LF line ends); --utf8: IN is UTF-8,
//       converted to Shift_JIS (code page 932) first.
//   unpack [--utf8] IN.scs OUT
//       OUT gets the lines in Shift_JIS with CR LF; --utf8: UTF-8 with LF.
//
// Lines the player could not read as written are refused: a NUL byte, a
// text line over 1021 bytes (the reader takes 1023 with the CR LF), a
// record over 256 bytes, and a plain script whose first byte is not "#"
// (the player would take it for a substituted one).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "interp/Reader.h"
#include "interp/ScriptForms.h"
#include "platform/Bytes.h"
#include "platform/Encoding.h"
#include "platform/Files.h"
#include "tools/Commands.h"

namespace {

// With the 1021 bytes named above, the capacity is 1024: CR LF takes two of the three bytes held
// back and one stays free.
constexpr std::size_t kMaxTextLine = kStatementCapacity - 3;  // and CR LF

// A line feed ends a line rather than separating two, so a final one adds no empty line:
// "a\r\nb\n\n" gives "a", "b" and "". A last line without a line feed is kept, and empty text
// gives no lines.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::size_t stop = end;
        // Only one CR directly before the line end is removed; any other CR stays in the line. The
        // test against start keeps an empty line from looking at the byte before it.
        if (stop > start && text[stop - 1] == '\r') --stop;
        lines.push_back(text.substr(start, stop - start));
        start = end + 1;
    }
    return lines;
}

// Whether text reads as UTF-8 with at least one character beyond ASCII (or
// opens with its byte-order mark): Japanese Shift_JIS text almost never does.
bool LooksLikeUtf8(const std::string& text) {
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) return true;
    bool wide = false;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t follow = 0;  // continuation bytes of the character
        // Lead bytes decide how many continuation bytes must follow. 0x80 to 0xC1 and 0xF5 to 0xFF
        // cannot start a character, so the Shift_JIS pair 82 A0 fails at its first byte, while E3
        // 81 82 passes as one character with two continuation bytes.
        if (c >= 0xC2 && c <= 0xDF) follow = 1;
        else if (c >= 0xE0 && c <= 0xEF) follow = 2;
        else if (c >= 0xF0 && c <= 0xF4) follow = 3;
        else if (c >= 0x80) return false;
        // A character cut off by the end of the text also rules out UTF-8.
        if (i + follow >= text.size() && follow > 0) return false;
        for (std::size_t k = 1; k <= follow; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        wide = wide || follow > 0;
        i += follow + 1;
    }
    // Pure ASCII ends up here with false: it is the same in both encodings and needs no warning.
    return wide;
}

bool WriteOut(const char* path, const std::string& bytes) {
    if (WriteFileAtomic(path, bytes.data(), bytes.size())) return true;
    std::fprintf(stderr, "kador-tool: cannot write %s\n", path);
    return false;
}

}  // namespace

int RunPack(int argc, char** argv) {
    int form = -1;
    bool utf8 = false;
    std::vector<const char*> files;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--form" && i + 1 < argc) {
            const std::string f = argv[++i];
            // Any other value leaves form as it was, so a lone "--form 5" ends in the usage
            // message below.
            if (f == "0" || f == "1" || f == "2") form = f[0] - '0';
        } else if (a == "--utf8") {
            utf8 = true;
        } else {
            files.push_back(argv[i]);
        }
    }
    if (form < 0 || files.size() != 2) {
        std::fprintf(stderr, "usage: kador-tool pack --form 0|1|2 [--utf8] IN OUT.scs\n");
        return 2;
    }
    std::vector<std::uint8_t> data;
    if (!ReadWholeFile(files[0], data)) {
        std::fprintf(stderr, "kador-tool: cannot read %s\n", files[0]);
        return 1;
    }
    std::string text(data.begin(), data.end());
    // The byte-order mark goes first so that it is not converted into the script's first line,
    // where a plain script needs its "#". Converting before the split also means that the length
    // limits count Shift_JIS bytes, not UTF-8 ones.
    if (utf8) {
        if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
        text = Utf8ToSjis(text);
    } else if (LooksLikeUtf8(text)) {
        std::fprintf(stderr,
                     "kador-tool: warning: %s looks like UTF-8 text; the player reads Shift_JIS, so give --utf8 "
                     "to convert it (packed as it is)\n",
                     files[0]);
    }
    const std::vector<std::string> lines = SplitLines(text);
    const std::size_t limit = form == ScriptForms::kRecords ? ScriptForms::kMaxRecordLength : kMaxTextLine;
    // All lines are checked before anything is written, so a refused script leaves an existing
    // output file alone.
    for (std::size_t n = 0; n < lines.size(); ++n) {
        if (lines[n].find('\0') != std::string::npos) {
            std::fprintf(stderr, "kador-tool: %s: line %zu holds a NUL byte\n", files[0], n + 1);
            return 1;
        }
        if (lines[n].size() > limit) {
            std::fprintf(stderr, "kador-tool: %s: line %zu is %zu bytes long, more than the %zu a statement may have\n",
                         files[0], n + 1, lines[n].size(), limit);
            return 1;
        }
    }

    std::string out;
    if (form == ScriptForms::kRecords) {
        out = "PE";
        for (const std::string& line : lines) {
            // The key stream depends on where the record's length field starts in the file,
            // counting the two bytes of "PE". The first record has position 2; if it is 5 bytes
            // long, its field fills bytes 2-3, its text bytes 4-8, and the next position is 9.
            // RunUnpack must arrive at the same numbers.
            const std::uint32_t position = static_cast<std::uint32_t>(out.size());
            std::string record = line;
            ScriptForms::ApplyKeyStream(reinterpret_cast<std::uint8_t*>(record.data()), record.size(), position);
            std::uint8_t length[2];
            PutLE16(length, static_cast<std::uint16_t>(record.size()));
            out.append(reinterpret_cast<const char*>(length), 2);
            out += record;
        }
    } else {
        for (const std::string& line : lines) {
            if (form == ScriptForms::kSubstituted) {
                // Only the text of the line is substituted; the CR LF is added as it is. RunUnpack
                // applies Decode to the whole file before it splits lines, so a round trip needs
                // the tables to leave line ends intact.
                for (char c : line) out += static_cast<char>(ScriptForms::Encode[static_cast<unsigned char>(c)]);
            } else {
                out += line;
            }
            out += "\r\n";
        }
        const bool looksPlain = !out.empty() && out[0] == '#';
        const bool looksRecords = out.compare(0, 2, "PE") == 0;
        if (form == ScriptForms::kPlain && !looksPlain) {
            std::fprintf(stderr, "kador-tool: %s: a plain script must begin with \"#\" as its first byte\n", files[0]);
            return 1;
        }
        // The form is told from the first bytes, so substituted text that happens to open with "#"
        // or "PE" would be taken for another form.
        if (form == ScriptForms::kSubstituted && (looksPlain || looksRecords)) {
            std::fprintf(stderr, "kador-tool: %s: the first bytes cannot be stored in form 1\n", files[0]);
            return 1;
        }
    }
    return WriteOut(files[1], out) ? 0 : 1;
}

int RunUnpack(int argc, char** argv) {
    bool utf8 = false;
    std::vector<const char*> files;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--utf8") == 0) utf8 = true;
        else files.push_back(argv[i]);
    }
    if (files.size() != 2) {
        std::fprintf(stderr, "usage: kador-tool unpack [--utf8] IN.scs OUT\n");
        return 2;
    }
    std::FILE* f = OpenFile(files[0], "rb");
    if (!f) {
        std::fprintf(stderr, "kador-tool: cannot read %s\n", files[0]);
        return 1;
    }
    const int form = ScriptForms::DetectForm(f);
    std::vector<std::string> lines;
    if (form == ScriptForms::kRecords) {
        // Reading starts right after the "PE" mark, wherever detection left the file position.
        std::fseek(f, 2, SEEK_SET);
        for (;;) {
            // Taken before the length field is read, to match the position that RunPack gave to
            // the key stream.
            const long position = std::ftell(f);
            std::uint8_t field[2];
            // Fewer than two bytes left is the ordinary end of the records.
            if (std::fread(field, 1, 2, f) != 2) break;
            const std::size_t n = GetLE16(field);
            // A length above the record maximum is no record but ends the list; a message appears
            // only if more bytes follow it.
            if (n > static_cast<std::size_t>(ScriptForms::kMaxRecordLength)) {
                if (std::fgetc(f) != EOF)
                    std::fprintf(stderr, "kador-tool: %s: end marker at byte %ld; what follows is not unpacked\n",
                                 files[0], position);
                break;
            }
            std::string record(n, '\0');
            // A record that is cut short is dropped, but the complete ones before it are still
            // written out.
            if (std::fread(record.data(), 1, n, f) != n) {
                std::fprintf(stderr, "kador-tool: %s: the record at byte %ld is cut short\n", files[0], position);
                break;
            }
            ScriptForms::ApplyKeyStream(reinterpret_cast<std::uint8_t*>(record.data()), n,
                                        static_cast<std::uint32_t>(position));
            lines.push_back(std::move(record));
        }
        std::fclose(f);
    } else {
        std::fclose(f);
        std::vector<std::uint8_t> data;
        if (!ReadWholeFile(files[0], data)) {
            std::fprintf(stderr, "kador-tool: cannot read %s\n", files[0]);
            return 1;
        }
        // Plain text skips this step and goes to the split unchanged.
        if (form == ScriptForms::kSubstituted)
            for (std::uint8_t& b : data) b = ScriptForms::Decode[b];
        lines = SplitLines(std::string(data.begin(), data.end()));
    }
    std::string out;
    for (const std::string& line : lines) out += line + (utf8 ? "\n" : "\r\n");
    // Converted once as a whole, after joining; the line ends were already chosen to suit the
    // target encoding.
    if (utf8) out = SjisToUtf8(out);
    return WriteOut(files[1], out) ? 0 : 1;
}
