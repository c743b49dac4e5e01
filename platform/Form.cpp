// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Form.h"

#include <QApplication>
#include <QBackingStore>
#include <QBuffer>
#include <QCloseEvent>
#include <QImage>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/Application.h"
#include "platform/Files.h"
#include "platform/Internal.h"
#include "platform/Menu.h"
#include "platform/VectorClones.h"

#if KADOR_WIDE_KERNELS
#include <immintrin.h>
#endif

namespace {

// The window's edit box that has the keyboard focus, or null.
QWidget* FocusedBox(QWidget* window) {
    QWidget* f = window->focusWidget();
    return f && f != window && qobject_cast<QLineEdit*>(f) ? f : nullptr;
}

// Windows virtual-key codes of the keys the game and its screens use.
struct KeyRow {
    int Qt;
    WORD Vk;
};
constexpr KeyRow kKeys[] = {
    {Qt::Key_Backspace, 8}, {Qt::Key_Tab, 9},      {Qt::Key_Return, 13},  {Qt::Key_Enter, 13},
    {Qt::Key_Shift, 16},    {Qt::Key_Control, 17}, {Qt::Key_Alt, 18},     {Qt::Key_Escape, 27},
    {Qt::Key_Space, 32},    {Qt::Key_PageUp, 33},  {Qt::Key_PageDown, 34}, {Qt::Key_End, 35},
    {Qt::Key_Home, 36},     {Qt::Key_Left, 37},    {Qt::Key_Up, 38},      {Qt::Key_Right, 39},
    {Qt::Key_Down, 40},     {Qt::Key_Insert, 45},  {Qt::Key_Delete, 46}, {Qt::Key_Menu, 93},
};

WORD VirtualKey(int key, Qt::KeyboardModifiers mods) {
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return static_cast<WORD>((mods & Qt::KeypadModifier) ? 96 + (key - Qt::Key_0) : 48 + (key - Qt::Key_0));
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<WORD>(65 + (key - Qt::Key_A));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return static_cast<WORD>(112 + (key - Qt::Key_F1));
    for (const KeyRow& r : kKeys)
        if (r.Qt == key) return r.Vk;
    return 0;
}

void QtKey(WORD vk, int& key, Qt::KeyboardModifiers& mods, QString& text) {
    mods = Qt::NoModifier;
    key = 0;
    if (vk >= 48 && vk <= 57) key = Qt::Key_0 + (vk - 48);
    else if (vk >= 96 && vk <= 105) key = Qt::Key_0 + (vk - 96), mods = Qt::KeypadModifier;
    else if (vk >= 65 && vk <= 90) key = Qt::Key_A + (vk - 65);
    else if (vk >= 112 && vk <= 123) key = Qt::Key_F1 + (vk - 112);
    else
        for (const KeyRow& r : kKeys)
            if (r.Vk == vk) {
                key = r.Qt;
                break;
            }
    if ((vk >= 48 && vk <= 57) || (vk >= 65 && vk <= 90) || vk == 32) text = QChar(vk);
    else if (vk >= 96 && vk <= 105) text = QChar('0' + vk - 96);
    else if (vk == 13) text = "\r";
}

TShiftState Shift(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons) {
    TShiftState s = 0;
    if (mods & Qt::ShiftModifier) s |= ssShift;
    if (mods & Qt::AltModifier) s |= ssAlt;
    if (mods & Qt::ControlModifier) s |= ssCtrl;
    if (buttons & Qt::LeftButton) s |= ssLeft;
    if (buttons & Qt::RightButton) s |= ssRight;
    if (buttons & Qt::MiddleButton) s |= ssMiddle;
    return s;
}

// Canvas pixels (blue, green, red) to the window image's 0xFFRRGGBB words.
// Spreading 3-byte pixels over 4 bytes takes byte shuffles, which the base
// x86-64 instruction set lacks: also compiled for processors that have them.
KADOR_CLONES_SHUFFLE
void CanvasToView(const std::uint8_t* in, std::uint32_t* out, int n) {
    for (int x = 0; x < n; ++x, in += 3)
        out[x] = 0xFF000000u | std::uint32_t{in[2]} << 16 | std::uint32_t{in[1]} << 8 | in[0];
}

// (a * (256 - f) + b * f) >> 8, one colour byte of a blend, f in 0..256:
// the sum stays below 65536, so vector code does it on 16-bit lanes.
inline std::uint8_t Mix(std::uint8_t a, std::uint8_t b, unsigned f) {
    return static_cast<std::uint8_t>(static_cast<std::uint16_t>(a * (256 - f) + b * f) >> 8);
}

// One line of two lines' blend, weight f (0..256) on the second.
KADOR_CLONES_WIDE
void LerpLines(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* __restrict out, unsigned f, int n) {
    const auto* x = reinterpret_cast<const std::uint8_t*>(a);
    const auto* y = reinterpret_cast<const std::uint8_t*>(b);
    auto* o = reinterpret_cast<std::uint8_t*>(out);
    for (int i = 0; i < 4 * n; ++i) o[i] = Mix(x[i], y[i], f);
}

// A canvas line taken across, unfiltered: out[x] = in[first[x]].
KADOR_CLONES_WIDE
void PickAcross(const std::uint32_t* in, const int* first, std::uint32_t* __restrict out, int n) {
    for (int x = 0; x < n; ++x) out[x] = in[first[x]];
}

// A canvas line taken across, filtered: out[x] the blend of in[first[x]] and
// in[first[x] + 1] by the weights of out[x]'s bytes. Each pair is one 8-byte
// load, split into two lines (next holds the second pixels) so that the
// blend is a plain loop over bytes.
KADOR_CLONES_WIDE
void BlendAcross(const std::uint32_t* in, const int* first, const std::uint8_t* weights,
                 std::uint32_t* __restrict out, std::uint32_t* __restrict next, int n) {
    for (int x = 0; x < n; ++x) {
        std::uint64_t pair;
        std::memcpy(&pair, in + first[x], sizeof pair);
        out[x] = static_cast<std::uint32_t>(pair);
        next[x] = static_cast<std::uint32_t>(pair >> 32);
    }
    auto* o = reinterpret_cast<std::uint8_t*>(out);
    const auto* y = reinterpret_cast<const std::uint8_t*>(next);
    for (int i = 0; i < 4 * n; ++i) o[i] = Mix(o[i], y[i], weights[i]);
}

#if KADOR_WIDE_KERNELS
// Mix on 16-bit lanes: bytes of a and b widened, weights f.
__attribute__((target("avx2"))) inline __m256i MixLanes(__m256i a, __m256i b, __m256i f) {
    const __m256i g = _mm256_sub_epi16(_mm256_set1_epi16(256), f);
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(a, g), _mm256_mullo_epi16(b, f)), 8);
}

// BlendAcross 8 pixels at a time while their source pixels lie within 8
// words, as they do in an enlarged picture: one load and two permutes of it
// instead of 8 loads and the splitting. Returns the pixels done.
__attribute__((target("avx2"))) int BlendAcrossAvx2(const std::uint32_t* in, const int* first,
                                                    const std::uint8_t* weights, std::uint32_t* out, int n) {
    const __m256i zero = _mm256_setzero_si256(), one = _mm256_set1_epi32(1);
    int x = 0;
    for (; x + 8 <= n && first[x + 7] - first[x] < 7; x += 8) {
        const __m256i words = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + first[x]));
        const __m256i at = _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(first + x)),
                                            _mm256_set1_epi32(first[x]));
        const __m256i a = _mm256_permutevar8x32_epi32(words, at);
        const __m256i b = _mm256_permutevar8x32_epi32(words, _mm256_add_epi32(at, one));
        const __m256i f = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + 4 * x));
        const __m256i lo = MixLanes(_mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(b, zero),
                                    _mm256_unpacklo_epi8(f, zero));
        const __m256i hi = MixLanes(_mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(b, zero),
                                    _mm256_unpackhi_epi8(f, zero));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_packus_epi16(lo, hi));
    }
    return x;
}
#endif

// A canvas line (in, as words) scaled across into out: the pixels of columns
// first[0 .. n - 1], filtered with 4 weights a pixel. in is readable for 8
// words past its last pixel; they are read at weight 0.
void ScaleAcross(const std::uint32_t* in, const int* first, const std::uint8_t* weights,
                 std::uint32_t* __restrict out, std::uint32_t* __restrict next, int n, bool filtered) {
    if (!filtered) return PickAcross(in, first, out, n);
    int x = 0;
#if KADOR_WIDE_KERNELS
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) x = BlendAcrossAvx2(in, first, weights, out, n);
#endif
    BlendAcross(in, first + x, weights + 4 * x, out + x, next, n - x);
}

// Copies n words to memory this process does not read again: the whole
// 64-byte lines of out are written around the caches (no read of each line
// before its write, no eviction of what the caches hold); the partial lines
// at the ends are written plainly. StreamFence after the last.
void StreamWords(const std::uint32_t* in, std::uint32_t* out, int n) {
#if defined(__SSE2__)
    int x = 0;
    for (; x < n && reinterpret_cast<std::uintptr_t>(out + x) % 64 != 0; ++x) out[x] = in[x];
    for (; x + 16 <= n; x += 16)
        for (int k = 0; k < 16; k += 4)
            _mm_stream_si128(reinterpret_cast<__m128i*>(out + x + k),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x + k)));
    std::copy(in + x, in + n, out + x);
#else
    std::copy(in, in + n, out);
#endif
}

// Orders the streamed writes before whatever follows (the display's read).
void StreamFence() {
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

// CanvasToView into memory this process does not read again, as StreamWords
// writes it: each piece converted into a line that stays in the cache, then
// streamed out. StreamFence after the last.
void CanvasToViewStreamed(const std::uint8_t* in, std::uint32_t* out, int n) {
    constexpr int kPiece = 256;
    alignas(64) std::uint32_t line[kPiece];
    for (int x = 0; x < n; x += kPiece) {
        const int m = std::min(kPiece, n - x);
        CanvasToView(in + 3 * x, line, m);
        StreamWords(line, out + x, m);
    }
}

// LerpLines into memory this process does not read again, as StreamWords
// writes it: the blend of each 64-byte line of out goes straight around the
// caches instead of through a line of its own. StreamFence after the last.
#if KADOR_WIDE_KERNELS
__attribute__((target("avx2"))) int LerpStreamedAvx2(const std::uint32_t* a, const std::uint32_t* b,
                                                     std::uint32_t* out, unsigned f, int n) {
    const __m256i zero = _mm256_setzero_si256(), fv = _mm256_set1_epi16(static_cast<short>(f));
    int x = 0;
    for (; x + 16 <= n; x += 16)
        for (int k = 0; k < 16; k += 8) {
            const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + x + k));
            const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + x + k));
            const __m256i lo = MixLanes(_mm256_unpacklo_epi8(va, zero), _mm256_unpacklo_epi8(vb, zero), fv);
            const __m256i hi = MixLanes(_mm256_unpackhi_epi8(va, zero), _mm256_unpackhi_epi8(vb, zero), fv);
            _mm256_stream_si256(reinterpret_cast<__m256i*>(out + x + k), _mm256_packus_epi16(lo, hi));
        }
    return x;
}
#endif

void LerpStreamed(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out, unsigned f, int n) {
#if defined(__SSE2__)
    auto plain = [&](int from, int to) {
        if (to > from) LerpLines(a + from, b + from, out + from, f, to - from);
    };
    // The words before out's first whole 64-byte line are written plainly.
    const auto misalign = reinterpret_cast<std::uintptr_t>(out) % 64;
    int x = misalign == 0 ? 0 : std::min(n, static_cast<int>((64 - misalign) / 4));
    plain(0, x);
#if KADOR_WIDE_KERNELS
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) x += LerpStreamedAvx2(a + x, b + x, out + x, f, n - x);
#endif
    const __m128i zero = _mm_setzero_si128(), fv = _mm_set1_epi16(static_cast<short>(f)),
                  gv = _mm_set1_epi16(static_cast<short>(256 - f));
    auto mix = [&](__m128i p, __m128i q) {
        return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(p, gv), _mm_mullo_epi16(q, fv)), 8);
    };
    for (; x + 16 <= n; x += 16)
        for (int k = 0; k < 16; k += 4) {
            const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x + k));
            const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x + k));
            const __m128i lo = mix(_mm_unpacklo_epi8(va, zero), _mm_unpacklo_epi8(vb, zero));
            const __m128i hi = mix(_mm_unpackhi_epi8(va, zero), _mm_unpackhi_epi8(vb, zero));
            _mm_stream_si128(reinterpret_cast<__m128i*>(out + x + k), _mm_packus_epi16(lo, hi));
        }
    plain(x, n);
#else
    LerpLines(a, b, out, f, n);
#endif
}

// An area of the window larger than a core's cache is streamed: its lines
// would leave the cache unread, after a read of each before its write.
constexpr long long kStreamedPixels = 256 * 1024;

// Where each pixel of a scaled line takes its colour: from source pixel
// First, or (filtered) from First and Second weighted 256 - Weight : Weight,
// sampled at the pixel's centre. Second is First + 1 but at the last pixel,
// where the weight is 0.
struct ScaleStep {
    int First, Second;
    unsigned Weight;  // 0..255
};

ScaleStep StepOf(int i, int from, int to, bool filtered) {
    const long long centre = (2LL * i + 1) * from;  // source position x 2 * to
    if (!filtered) {
        const int nearest = static_cast<int>(centre / (2LL * to));
        return ScaleStep{nearest, nearest, 0};
    }
    // The centre in 1/256 source pixels, from the first pixel's centre.
    const long long u = std::clamp(centre * 128 / to - 128, 0LL, (from - 1) * 256LL);
    const int first = static_cast<int>(u >> 8);
    return ScaleStep{first, std::min(first + 1, from - 1), static_cast<unsigned>(u & 255)};
}

// The steps of a scaled line, one array per field (for vector loads); the
// weight repeated for each of a pixel's four bytes.
struct ScaleSteps {
    std::vector<int> First;
    std::vector<std::uint8_t> Weights;
    void Set(int from, int to, bool filtered) {
        const auto n = static_cast<std::size_t>(std::max(to, 0));
        First.resize(n);
        Weights.resize(4 * n);
        for (std::size_t i = 0; i < n; ++i) {
            const ScaleStep s = StepOf(static_cast<int>(i), from, to, filtered);
            First[i] = s.First;
            std::fill_n(Weights.begin() + static_cast<std::ptrdiff_t>(4 * i), 4, static_cast<std::uint8_t>(s.Weight));
        }
    }
};

// Columns [From, To) of a scaled line.
struct Span {
    int From, To;
};

// Spans closer than this are scaled as one: the pixels between cost less
// than another pass.
constexpr int kSpanGap = 16;

// The spans of two lists in increasing order, near ones joined, into out.
void UniteSpans(const Span* a, const Span* aEnd, const Span* b, const Span* bEnd, std::vector<Span>& out) {
    out.clear();
    while (a != aEnd || b != bEnd) {
        const Span next = b == bEnd || (a != aEnd && a->From <= b->From) ? *a++ : *b++;
        if (!out.empty() && next.From <= out.back().To + kSpanGap) out.back().To = std::max(out.back().To, next.To);
        else out.push_back(next);
    }
}

// The image a painter's pixels land in when they can be written there
// directly: a 32-bit RGB image of one device pixel a pixel, reached through a
// shift by whole pixels (at), with no clip of the painter's own. Null when
// the painter draws on anything else (a pixmap, a scaled device).
QImage* DirectImage(QPainter& painter, QPoint& at) {
    QPaintEngine* engine = painter.paintEngine();
    QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image || painter.hasClipping()) return nullptr;
    auto* image = static_cast<QImage*>(device);
    const QImage::Format f = image->format();
    if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32_Premultiplied) return nullptr;
    // Shared pixels would be copied on the first write, away from the painter.
    if (image->devicePixelRatio() != 1 || !image->isDetached()) return nullptr;
    const QTransform m = painter.deviceTransform();
    if (m.type() > QTransform::TxTranslate || m.dx() != std::trunc(m.dx()) || m.dy() != std::trunc(m.dy()))
        return nullptr;
    at = QPoint(static_cast<int>(m.dx()), static_cast<int>(m.dy()));
    return image;
}

// A 32-bit image as a 24-bit bitmap.
void ToBitmap(const QImage& image, TBitmap& out) {
    const QImage shown = image.convertToFormat(QImage::Format_RGB888);
    out.SetPixelFormat(TPixelFormat::pf24bit);
    if (!out.SetSize(shown.width(), shown.height())) return;
    const auto bytes = static_cast<std::size_t>(shown.width()) * 3;
    for (int y = 0; y < shown.height(); ++y) {
        const uchar* in = shown.constScanLine(y);
        std::uint8_t* row = out.ScanLine(y);
        for (std::size_t i = 0; i < bytes; i += 3) {
            row[i] = in[i + 2];
            row[i + 1] = in[i + 1];
            row[i + 2] = in[i];
        }
    }
}

}  // namespace

class FormWidget;

struct TForm::Impl {
    TForm* Owner = nullptr;
    FormWidget* Widget = nullptr;
    TBitmap Window;             // the window canvas, client-area sized
    // What a window of the canvas's size shows, top line first in the format
    // the toolkit draws without converting; the canvas areas in Stale are
    // copied over at the next paint of that size.
    QImage View;
    QRegion Stale;
    // A window of another size shows the canvas scaled to the target, each
    // painted area scaled anew from the canvas; the steps are for a canvas
    // of size ScaledFrom and a target of size ScaledTo.
    QSize ScaledFrom, ScaledTo;
    ScaleSteps Columns;
    std::vector<ScaleStep> Lines;
    std::vector<int> FirstColumn;  // per canvas column c, the first target column with Columns.First >= c
    std::vector<std::uint32_t> Source;        // a canvas line as words and 8 spare words
    std::vector<std::uint32_t> LineA, LineB;  // canvas lines scaled across
    std::vector<std::uint32_t> Next;          // a line in the making
    QImage Scratch;  // scaled areas for a painter that takes no direct writes
    // A scaled paint of pieces: the pieces by canvas line of the change
    // (those of line LastChange.Top + i at PieceStart[i] ..), each line's
    // target spans they change (at SpanStart[i] ..), the lines drawn, and
    // spans in the making.
    std::vector<int> PieceStart, SpanStart, Cursor;
    std::vector<TForm::LinePiece> ByLine;
    std::vector<Span> Spans, Needed, Joined, Changed;
    std::vector<std::uint8_t> LineDrawn;
    QRegion Requested;          // window areas asked to repaint since the last paint
    // The last change of the canvas, the changes since the last paint, and
    // the pieces of the last change that really changed (NarrowLastChange).
    TRect LastChange;
    int ChangesSincePaint = 0;
    bool PiecesKnown = false;
    std::vector<TForm::LinePiece> Pieces;
    // The pieces DrawPieces has yet to draw, and how.
    TForm::PieceDrawer Drawer = nullptr;
    void* DrawerContext = nullptr;
    std::vector<TForm::LinePiece> ToDraw;
    // The window's image as the last direct paint left it holding the
    // canvas (scaled or not): its identity, where the canvas's picture lay
    // on it and its size; Image 0 when the last paint was of another kind.
    qint64 PaintedImage = 0;
    QPoint PaintedAt;
    QSize PaintedSize;
    bool PaintPending = false;  // Invalidate asked for FormPaint
    bool InPaint = false;
    bool Notifying = false;  // DrawPieces tells the canvas's watchers of a change already marked
    bool Smooth = false;
    bool Integer = false;  // whole-number scaling, centred
    // The state last asked for. The desktop reports state changes later; a
    // late report of an earlier request is overruled by the last one.
    bool WantFullScreen = false;
    int Reasserts = 0;
    QRect LastNormal;  // the normal window's last place and size
    int Scale = 1;
    TForm::RepaintLog* Log = nullptr;
    bool ControlDown = false;  // Control pressed and not yet released
    int WheelRest = 0;         // wheel angle short of a whole notch
    QLabel* NoticeLabel = nullptr;
    QTimer* NoticeTimer = nullptr;

    // Largest rectangle of the canvas's aspect centred in the widget.
    QRect Target() const;
    void MarkDirty(const TRect& r);
    // Only the pixels that show the pieces of the last change need to reach
    // device (the window's image) in a paint of region: region in window
    // pixels, at the device's pixels from them.
    bool PaintPiecesOnly(const QImage& device, const QPoint& at, const QRegion& region) const;
    // A direct paint of region onto device (at: see DirectImage), the
    // target of size lying at shift on it: whether it brings over the last
    // change's pieces alone, which takes the image holding the last direct
    // paint of this kind (painted, changes: what the paint found of it) and
    // PaintPiecesOnly. draw becomes the drawer of pieces still to draw that
    // all lie in the change, to draw as they are taken over; any other
    // pieces are drawn now. Records what the image holds after the paint.
    bool TakePieces(const QImage& device, const QPoint& at, const QPoint& shift, const QSize& size,
                    const QRegion& region, qint64 painted, int changes, TForm::PieceDrawer& draw);
    // Draws the pieces DrawPieces left to draw, if any.
    void FinishDrawing();
    // Brings View up to date with the canvas.
    void RefreshView();
    // Makes the scaling steps for a target of size t.
    void PrepareScaling(const QSize& t);
    // Area r of the scaled picture (target pixels) from the canvas into out,
    // the pixel for r's top left corner, lines stride pixels apart; window:
    // out is the window's own image, which only the display reads.
    void ScaleArea(const QRect& r, std::uint32_t* out, std::size_t stride, bool window);
    // The same for a paint of the last change's pieces alone onto the
    // window's image that holds the picture before them: only the target
    // pixels whose canvas pixels the pieces meet are scaled anew. With draw,
    // the pieces are drawn too, each canvas line's just before it is read.
    void ScalePieces(const QRect& r, std::uint32_t* out, std::size_t stride, TForm::PieceDrawer draw);
    // The window area that shows canvas rectangle r.
    QRect WidgetRect(const TRect& r) const;
    // Puts the window back into the state last asked for.
    void Reassert();
};

class FormWidget : public QWidget {
public:
    explicit FormWidget(TForm::Impl* p) : P(p) {
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAutoFillBackground(false);
    }

    QPoint ToClient(const QPointF& pos) const {
        QRect t = P->Target();
        if (t.width() <= 0 || t.height() <= 0) return QPoint(0, 0);
        double x = (pos.x() - t.left()) * P->Window.Width() / t.width();
        double y = (pos.y() - t.top()) * P->Window.Height() / t.height();
        return QPoint(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)));
    }
    QPointF ToWidget(int x, int y) const {
        QRect t = P->Target();
        int w = std::max(1, P->Window.Width()), h = std::max(1, P->Window.Height());
        return QPointF(t.left() + (x + 0.5) * t.width() / w, t.top() + (y + 0.5) * t.height() / h);
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        // What this paint may rely on of the last one is decided here; a
        // paint of any other kind than a same-size direct one relies on nothing.
        const qint64 painted = P->PaintedImage;
        const int changes = P->ChangesSincePaint;
        P->PaintedImage = 0;
        P->ChangesSincePaint = 0;
        if (P->PaintPending) P->FinishDrawing();
        if (P->PaintPending) {
            P->PaintPending = false;
            P->PiecesKnown = false;
            P->Window.Canvas.Brush.Color = P->Owner->Color;
            P->InPaint = true;
            P->Window.Canvas.FillRect(TRect{0, 0, P->Window.Width(), P->Window.Height()});
            P->Owner->FormPaint();
            P->InPaint = false;
            P->Stale = QRect(0, 0, P->Window.Width(), P->Window.Height());
        }
        P->Requested = QRegion();
        const QRegion region = e->region();
        if (P->Log)
            for (const QRect& r : region)
                P->Log->Painted.push_back(TRect{r.left(), r.top(), r.right() + 1, r.bottom() + 1});
        QPainter painter(this);
        const QRect t = Target();
        for (const QRect& r : region.subtracted(t)) painter.fillRect(r, Qt::black);
        if (P->Window.Width() <= 0 || P->Window.Height() <= 0) return P->FinishDrawing();
        const QRegion inside = region.intersected(t);
        if (t.size() == QSize(P->Window.Width(), P->Window.Height())) {
            // Same size: each area is the canvas's pixels as words. Straight
            // into the window's pixels when the painter allows it: one pass
            // over the area instead of a conversion into View and a copy
            // from there. View keeps its stale areas for other painters.
            QPoint at;
            if (QImage* device = DirectImage(painter, at)) {
                const QPoint shift = at + t.topLeft();
                TForm::PieceDrawer draw = nullptr;
                const bool piecesOnly = P->TakePieces(*device, at, shift, t.size(), region, painted, changes, draw);
                auto* const bits = reinterpret_cast<std::uint32_t*>(device->bits());
                const auto stride = static_cast<std::size_t>(device->bytesPerLine()) / sizeof(std::uint32_t);
                if (piecesOnly) {
                    // The rest of the area holds the canvas already; each
                    // piece to draw is taken over as it is drawn.
                    for (const TForm::LinePiece& piece : P->Pieces) {
                        if (draw) draw(P->DrawerContext, piece);
                        CanvasToViewStreamed(P->Window.ScanLine(piece.Y) + 3 * piece.Left,
                                             bits + static_cast<std::size_t>(piece.Y + shift.y()) * stride +
                                                 static_cast<std::size_t>(piece.Left + shift.x()),
                                             piece.Right - piece.Left);
                    }
                    StreamFence();
                    return;
                }
                for (const QRect& r : inside) {
                    const QRect d = r.translated(at).intersected(device->rect());
                    const QRect c = d.translated(-at - t.topLeft());
                    for (int y = 0; y < d.height(); ++y)
                        CanvasToView(P->Window.ScanLine(c.top() + y) + 3 * c.left(),
                                     bits + static_cast<std::size_t>(d.top() + y) * stride +
                                         static_cast<std::size_t>(d.left()),
                                     d.width());
                }
                return;
            }
            P->FinishDrawing();
            P->RefreshView();
            for (const QRect& r : inside) painter.drawImage(r.topLeft(), P->View, r.translated(-t.topLeft()));
            return;
        }
        // Scaled: each area scaled from the canvas straight into the window's
        // pixels when the painter allows it (at full screen a copy of the
        // scaled picture costs as much as its scaling), else into Scratch and
        // drawn from there.
        P->PrepareScaling(t.size());
        QPoint at;
        if (QImage* device = DirectImage(painter, at)) {
            const QPoint shift = at + t.topLeft();
            TForm::PieceDrawer draw = nullptr;
            const bool piecesOnly = P->TakePieces(*device, at, shift, t.size(), region, painted, changes, draw);
            auto* const bits = reinterpret_cast<std::uint32_t*>(device->bits());
            const auto stride = static_cast<std::size_t>(device->bytesPerLine()) / sizeof(std::uint32_t);
            if (piecesOnly) {
                // The region is one rectangle inside the target and the
                // device; pieces to draw are drawn as the scaling reads their lines.
                const QRect d = region.boundingRect().translated(at);
                P->ScalePieces(d.translated(-shift),
                               bits + static_cast<std::size_t>(d.top()) * stride + static_cast<std::size_t>(d.left()),
                               stride, draw);
                return;
            }
            for (const QRect& r : inside) {
                const QRect d = r.translated(at).intersected(device->rect());
                if (d.isEmpty()) continue;
                P->ScaleArea(d.translated(-at - t.topLeft()),
                             bits + static_cast<std::size_t>(d.top()) * stride + static_cast<std::size_t>(d.left()),
                             stride, true);
            }
            return;
        }
        P->FinishDrawing();
        QImage& scratch = P->Scratch;
        for (const QRect& r : inside) {
            if (scratch.width() < r.width() || scratch.height() < r.height())
                scratch = QImage(r.size().expandedTo(scratch.size()), QImage::Format_RGB32);
            P->ScaleArea(r.translated(-t.topLeft()), reinterpret_cast<std::uint32_t*>(scratch.bits()),
                         static_cast<std::size_t>(scratch.bytesPerLine()) / sizeof(std::uint32_t), false);
            painter.drawImage(r.topLeft(), scratch, QRect(QPoint(0, 0), r.size()));
        }
    }

    void mousePressEvent(QMouseEvent* e) override {
        QPoint c = ToClient(e->position());
        P->Owner->FormMouseDown(Button(e->button()), Shift(e->modifiers(), e->buttons()), c.x(), c.y());
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        QPoint c = ToClient(e->position());
        P->Owner->FormMouseUp(Button(e->button()), Shift(e->modifiers(), e->buttons()), c.x(), c.y());
        // The pop-up opens on the right-button release, after the handler.
        TPopupMenu* menu = P->Owner->PopupMenu;
        if (e->button() == Qt::RightButton && menu && menu->AutoPopup && P->Owner->PopupOnRelease()) {
            QPoint g = mapToGlobal(e->position().toPoint());
            menu->Popup(g.x(), g.y());
        }
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        QPoint c = ToClient(e->position());
        P->Owner->FormMouseMove(Shift(e->modifiers(), e->buttons()), c.x(), c.y());
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Control) P->ControlDown = true;
        WORD vk = VirtualKey(e->key(), e->modifiers());
        if (vk == 0) return QWidget::keyPressEvent(e);
        P->Owner->FormKeyDown(vk, Shift(e->modifiers(), Qt::NoButton));
    }
    void keyReleaseEvent(QKeyEvent* e) override {
        if (e->isAutoRepeat()) return QWidget::keyReleaseEvent(e);
        if (e->key() == Qt::Key_Control) P->ControlDown = false;
        const WORD vk = VirtualKey(e->key(), e->modifiers());
        if (vk == 0) return QWidget::keyReleaseEvent(e);
        P->Owner->FormKeyUp(vk, Shift(e->modifiers(), Qt::NoButton));
    }
    void focusOutEvent(QFocusEvent* e) override {
        // The release of a key held while another window takes the focus never comes here.
        if (P->ControlDown) {
            P->ControlDown = false;
            P->Owner->FormKeyUp(17, 0);
        }
        QWidget::focusOutEvent(e);
    }
    void wheelEvent(QWheelEvent* e) override {
        // A notch is 120; finer wheels and touch pads add up to whole notches.
        P->WheelRest += e->angleDelta().y();
        const int steps = P->WheelRest / 120;
        P->WheelRest -= steps * 120;
        e->accept();
        if (steps == 0) return;
        const QPoint c = ToClient(e->position());
        P->Owner->FormMouseWheel(steps, Shift(e->modifiers(), e->buttons()), c.x(), c.y());
    }
    void changeEvent(QEvent* e) override {
        if (e->type() == QEvent::ActivationChange) P->Owner->FormActivate(isActiveWindow());
        if (e->type() == QEvent::WindowStateChange && isFullScreen() != P->WantFullScreen && P->Reasserts < 2) {
            ++P->Reasserts;
            QTimer::singleShot(0, this, [this] { P->Reassert(); });
        }
        QWidget::changeEvent(e);
    }
    void moveEvent(QMoveEvent* e) override {
        KeepNormalGeometry();
        QWidget::moveEvent(e);
    }
    void resizeEvent(QResizeEvent* e) override {
        KeepNormalGeometry();
        QWidget::resizeEvent(e);
    }
    void closeEvent(QCloseEvent* e) override {
        bool can = true;
        P->Owner->FormCloseQuery(can);
        if (!can) {
            e->ignore();
            return;
        }
        P->Owner->FormClose();
        e->accept();
        if (Application) Application->Terminate();
    }

private:
    static TMouseButton Button(Qt::MouseButton b) {
        if (b == Qt::RightButton) return TMouseButton::mbRight;
        if (b == Qt::MiddleButton) return TMouseButton::mbMiddle;
        return TMouseButton::mbLeft;
    }
    QRect Target() const { return P->Target(); }
    void KeepNormalGeometry() {
        if (!P->WantFullScreen && !isFullScreen()) P->LastNormal = geometry();
    }
    TForm::Impl* P;
};

QRect TForm::Impl::Target() const {
    int cw = Window.Width(), ch = Window.Height();
    int ww = Widget->width(), wh = Widget->height();
    if (cw <= 0 || ch <= 0 || ww <= 0 || wh <= 0) return QRect(0, 0, ww, wh);
    if (Integer) {
        const int n = std::min(ww / cw, wh / ch);
        if (n >= 1) return QRect((ww - cw * n) / 2, (wh - ch * n) / 2, cw * n, ch * n);
    }
    int tw = ww, th = static_cast<int>(static_cast<long long>(ww) * ch / cw);
    if (th > wh) {
        th = wh;
        tw = static_cast<int>(static_cast<long long>(wh) * cw / ch);
    }
    return QRect((ww - tw) / 2, (wh - th) / 2, tw, th);
}

QRect TForm::Impl::WidgetRect(const TRect& canvasRect) const {
    const QRect t = Target();
    const int cw = std::max(1, Window.Width()), ch = std::max(1, Window.Height());
    TRect r = canvasRect;
    // A window of the canvas's size shows each pixel alone, whatever the
    // filter: the area is exact, so that the areas of glyphs typed side by
    // side do not overlap (the display server is waited for before an area
    // it may still be reading is painted again).
    const bool sameSize = t.width() == cw && t.height() == ch;
    if (!sameSize && (t.width() % cw != 0 || t.height() % ch != 0 || Smooth)) {
        // A pixel of a scaled picture shows its neighbours too (filtering,
        // rounding of the pixel edges): one more canvas pixel around.
        r = TRect{std::max(0, r.Left - 1), std::max(0, r.Top - 1), std::min(cw, r.Right + 1),
                  std::min(ch, r.Bottom + 1)};
    }
    const int left = t.left() + static_cast<int>(static_cast<long long>(r.Left) * t.width() / cw);
    const int top = t.top() + static_cast<int>(static_cast<long long>(r.Top) * t.height() / ch);
    const int right = t.left() + static_cast<int>((static_cast<long long>(r.Right) * t.width() + cw - 1) / cw);
    const int bottom = t.top() + static_cast<int>((static_cast<long long>(r.Bottom) * t.height() + ch - 1) / ch);
    return QRect(left, top, right - left, bottom - top);
}

void TForm::Impl::MarkDirty(const TRect& changed) {
    if (InPaint || Notifying) return;
    PiecesKnown = false;
    const TRect r{std::max(0, changed.Left), std::max(0, changed.Top), std::min(Window.Width(), changed.Right),
                  std::min(Window.Height(), changed.Bottom)};
    if (r.Left >= r.Right || r.Top >= r.Bottom) return;
    LastChange = r;
    ++ChangesSincePaint;
    // A region of many pieces costs more to keep than the pixels it spares.
    constexpr int kMaxPieces = 32;
    Stale += QRect(r.Left, r.Top, r.Width(), r.Height());
    if (Stale.rectCount() > kMaxPieces) Stale = Stale.boundingRect();
    // Only the changed part of the window is repainted (a typed character or
    // a wait-mark frame is a few hundred pixels, not the whole picture).
    const QRect area = WidgetRect(r);
    if (area.isEmpty()) return;
    Requested += area;
    if (Requested.rectCount() > kMaxPieces) Requested = Requested.boundingRect();
    if (Log) Log->Requested.push_back(TRect{area.left(), area.top(), area.right() + 1, area.bottom() + 1});
    Widget->update(area);
}

bool TForm::Impl::PaintPiecesOnly(const QImage& device, const QPoint& at, const QRegion& region) const {
    // A paint of the last change alone, onto an image that holds the canvas
    // around the change.
    const QRect area = region.boundingRect().translated(at);
    if (region != QRegion(WidgetRect(LastChange)) || !device.rect().contains(area)) return false;
    // A child drawn over the area is drawn again after this paint: over the
    // pixels left as they were it would go twice (a notice's translucent
    // panel would darken).
    for (const QObject* o : Widget->children()) {
        const auto* child = qobject_cast<const QWidget*>(o);
        if (child && child->isVisible() && region.intersects(child->geometry())) return false;
    }
    if (device.format() == QImage::Format_RGB32) return true;
    // An image with alpha may have been cleared where it is painted (a
    // translucent window's is); every pixel the canvas leaves there is opaque.
    const auto corner = reinterpret_cast<const std::uint32_t*>(device.constScanLine(area.top()))[area.left()];
    return device.format() == QImage::Format_ARGB32_Premultiplied && corner >> 24 == 0xFF;
}

bool TForm::Impl::TakePieces(const QImage& device, const QPoint& at, const QPoint& shift, const QSize& size,
                             const QRegion& region, qint64 painted, int changes, TForm::PieceDrawer& draw) {
    const qint64 image = device.cacheKey() >> 32;
    const bool only = PiecesKnown && changes == 1 && painted == image && PaintedAt == shift && PaintedSize == size &&
                      PaintPiecesOnly(device, at, region);
    PiecesKnown = false;
    PaintedImage = image;
    PaintedAt = shift;
    PaintedSize = size;
    draw = only && Drawer && ToDraw.size() == Pieces.size() ? Drawer : nullptr;
    if (!draw) FinishDrawing();
    Drawer = nullptr;
    return only;
}

void TForm::NarrowLastChange(const LinePiece* pieces, std::size_t count) {
    P->Pieces.clear();
    P->PiecesKnown = P->ChangesSincePaint == 1;
    if (!P->PiecesKnown) return;
    const TRect& c = P->LastChange;
    for (std::size_t i = 0; i < count; ++i) {
        const LinePiece& p = pieces[i];
        const int left = std::max(p.Left, c.Left), right = std::min(p.Right, c.Right);
        if (p.Y >= c.Top && p.Y < c.Bottom && left < right) P->Pieces.push_back(LinePiece{p.Y, left, right});
    }
}

void TForm::DrawPieces(const TRect& area, const LinePiece* pieces, std::size_t count, PieceDrawer draw,
                       void* context) {
    P->FinishDrawing();
    P->MarkDirty(area);
    NarrowLastChange(pieces, count);
    // Whoever else watches the canvas hears of the change once it is drawn;
    // the window itself knows of it already.
    struct Notify {
        TForm::Impl* P;
        TRect Area;
        ~Notify() {
            P->Notifying = true;
            if (P->Window.Canvas.OnChange) P->Window.Canvas.OnChange(Area);
            P->Notifying = false;
        }
    } notify{P, area};
    if (P->PiecesKnown && P->Pieces.size() == count) {
        // The pieces clipped to the change are the pieces themselves.
        P->Drawer = draw;
        P->DrawerContext = context;
        P->ToDraw = P->Pieces;
        FlushPaint();
    } else {
        for (std::size_t i = 0; i < count; ++i) draw(context, pieces[i]);
    }
    P->FinishDrawing();
}

void TForm::Impl::FinishDrawing() {
    const TForm::PieceDrawer draw = Drawer;
    if (!draw) return;
    Drawer = nullptr;
    for (const TForm::LinePiece& piece : ToDraw) draw(DrawerContext, piece);
}

void TForm::Impl::RefreshView() {
    const int w = Window.Width(), h = Window.Height();
    if (View.width() != w || View.height() != h) {
        View = w > 0 && h > 0 ? QImage(w, h, QImage::Format_RGB32) : QImage();
        Stale = QRect(0, 0, w, h);
    }
    if (View.isNull()) {
        Stale = QRegion();
        return;
    }
    const auto stride = static_cast<std::size_t>(View.bytesPerLine()) / sizeof(std::uint32_t);
    auto* const top = reinterpret_cast<std::uint32_t*>(View.bits());
    for (const QRect& r : Stale)
        for (int y = r.top(); y <= r.bottom(); ++y)
            CanvasToView(Window.ScanLine(y) + 3 * r.left(),
                         top + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(r.left()), r.width());
    Stale = QRegion();
}

void TForm::Impl::PrepareScaling(const QSize& t) {
    const QSize from(Window.Width(), Window.Height());
    if (!Lines.empty() && ScaledFrom == from && ScaledTo == t) return;
    // New size of canvas or target, or new filter (SetScaleFilter clears Lines).
    ScaledFrom = from;
    ScaledTo = t;
    Columns.Set(from.width(), t.width(), Smooth);
    Lines.resize(static_cast<std::size_t>(t.height()));
    for (int y = 0; y < t.height(); ++y) Lines[static_cast<std::size_t>(y)] = StepOf(y, from.height(), t.height(), Smooth);
    // The spare words are read with the last pixels, at weight 0.
    Source.assign(static_cast<std::size_t>(from.width()) + 8, 0);
    for (auto* line : {&LineA, &LineB, &Next}) line->assign(static_cast<std::size_t>(t.width()), 0);
    FirstColumn.assign(static_cast<std::size_t>(from.width()) + 1, t.width());
    for (int x = t.width() - 1; x >= 0; --x)
        FirstColumn[static_cast<std::size_t>(Columns.First[static_cast<std::size_t>(x)])] = x;
    for (int c = from.width() - 1; c >= 0; --c)
        FirstColumn[static_cast<std::size_t>(c)] =
            std::min(FirstColumn[static_cast<std::size_t>(c)], FirstColumn[static_cast<std::size_t>(c) + 1]);
}

void TForm::Impl::ScaleArea(const QRect& r, std::uint32_t* out, std::size_t stride, bool window) {
    const int x0 = r.left(), n = r.width();
    const auto at = static_cast<std::size_t>(x0);
    // The canvas columns the area's pixels take their colours from.
    const int lo = Columns.First[at];
    const int hi = std::min(Columns.First[at + static_cast<std::size_t>(n) - 1] + 1, Window.Width() - 1);
    std::uint32_t* const source = Source.data();
    // Source line y scaled across into line (columns x0 .. x0 + n - 1).
    auto across = [&](int y, std::uint32_t* line) {
        CanvasToView(Window.ScanLine(y) + 3 * lo, source + lo, hi - lo + 1);
        ScaleAcross(source, Columns.First.data() + at, Columns.Weights.data() + 4 * at, line, Next.data(), n, Smooth);
    };
    // The two source lines scaled last, kept while the next target line uses them.
    int haveA = -1, haveB = -1;
    const bool stream = window && static_cast<long long>(n) * r.height() >= kStreamedPixels;
    std::uint32_t* a = LineA.data();
    std::uint32_t* b = LineB.data();
    // Source line y scaled across, in one of the two kept lines, keeping the
    // one that holds line keep.
    auto line = [&](int y, int keep) -> const std::uint32_t* {
        if (y == haveA) return a;
        if (y == haveB) return b;
        if (haveA == keep) {
            across(y, b);
            haveB = y;
            return b;
        }
        across(y, a);
        haveA = y;
        return a;
    };
    // From the bottom line up: the canvas lies bottom line first in memory,
    // and is read in the order it lies.
    for (int y = r.bottom(); y >= r.top(); --y) {
        std::uint32_t* const to = out + static_cast<std::size_t>(y - r.top()) * stride;
        const ScaleStep& s = Lines[static_cast<std::size_t>(y)];
        if (s.Weight == 0) {
            const std::uint32_t* first = line(s.First, -1);
            if (stream) StreamWords(first, to, n);
            else std::copy(first, first + n, to);
            continue;
        }
        const std::uint32_t* second = line(s.Second, s.First);
        const std::uint32_t* first = line(s.First, s.Second);
        if (!stream) {
            LerpLines(first, second, to, s.Weight, n);
            continue;
        }
        LerpStreamed(first, second, to, s.Weight, n);
    }
    if (stream) StreamFence();
}

void TForm::Impl::ScalePieces(const QRect& r, std::uint32_t* out, std::size_t stride, TForm::PieceDrawer draw) {
    const int x0 = r.left(), x1 = r.left() + r.width();
    const int top = LastChange.Top, lines = LastChange.Height();
    const auto line = [top](int y) { return static_cast<std::size_t>(y - top); };
    // The pieces by line, in their order within a line (NarrowLastChange
    // keeps only pieces inside the change).
    PieceStart.assign(static_cast<std::size_t>(lines) + 1, 0);
    for (const TForm::LinePiece& p : Pieces) ++PieceStart[line(p.Y) + 1];
    for (std::size_t i = 0; i < static_cast<std::size_t>(lines); ++i) PieceStart[i + 1] += PieceStart[i];
    Cursor.assign(PieceStart.begin(), PieceStart.end() - 1);
    ByLine.resize(Pieces.size());
    for (const TForm::LinePiece& p : Pieces) ByLine[static_cast<std::size_t>(Cursor[line(p.Y)]++)] = p;
    // Each line's target spans: the columns whose source pixels (First, and
    // First + 1 filtered) meet a piece of the line.
    const int reach = Smooth ? 1 : 0;
    SpanStart.assign(static_cast<std::size_t>(lines) + 1, 0);
    Spans.clear();
    for (std::size_t l = 0; l < static_cast<std::size_t>(lines); ++l) {
        Joined.clear();
        for (int i = PieceStart[l]; i < PieceStart[l + 1]; ++i) {
            const TForm::LinePiece& p = ByLine[static_cast<std::size_t>(i)];
            const int from = std::max(x0, FirstColumn[static_cast<std::size_t>(std::max(0, p.Left - reach))]);
            const int to = std::min(x1, FirstColumn[static_cast<std::size_t>(p.Right)]);
            if (from < to) Joined.push_back(Span{from, to});
        }
        std::sort(Joined.begin(), Joined.end(), [](const Span& a, const Span& b) { return a.From < b.From; });
        UniteSpans(Joined.data(), Joined.data() + Joined.size(), nullptr, nullptr, Needed);
        Spans.insert(Spans.end(), Needed.begin(), Needed.end());
        SpanStart[l + 1] = static_cast<int>(Spans.size());
    }
    const auto first = [&](int y) {
        return y < top || y >= top + lines ? Spans.data() : Spans.data() + SpanStart[line(y)];
    };
    const auto end = [&](int y) {
        return y < top || y >= top + lines ? Spans.data() : Spans.data() + SpanStart[line(y) + 1];
    };
    LineDrawn.assign(static_cast<std::size_t>(lines), 0);
    const auto drawLine = [&](int y) {
        std::uint8_t& drawn = LineDrawn[line(y)];
        if (drawn) return;
        drawn = 1;
        for (int i = PieceStart[line(y)]; i < PieceStart[line(y) + 1]; ++i)
            draw(DrawerContext, ByLine[static_cast<std::size_t>(i)]);
    };
    std::uint32_t* const source = Source.data();
    // Source line y scaled across (into a line of the area's width) over
    // the spans any target line that reads it changes: its own and
    // (filtered) its neighbours', as a target line reads y with y - 1 or
    // y + 1. Its pieces are drawn first, so that their pixels are still in
    // the cache when they are read.
    const auto across = [&](int y, std::uint32_t* into) {
        if (draw && y >= top && y < top + lines) drawLine(y);
        if (Smooth) {
            UniteSpans(first(y - 1), end(y - 1), first(y), end(y), Joined);
            UniteSpans(Joined.data(), Joined.data() + Joined.size(), first(y + 1), end(y + 1), Needed);
        } else {
            Needed.assign(first(y), end(y));
        }
        for (const Span& s : Needed) {
            const int lo = Columns.First[static_cast<std::size_t>(s.From)];
            const int hi = std::min(Columns.First[static_cast<std::size_t>(s.To) - 1] + 1, Window.Width() - 1);
            CanvasToView(Window.ScanLine(y) + 3 * lo, source + lo, hi - lo + 1);
            const auto at = static_cast<std::size_t>(s.From);
            ScaleAcross(source, Columns.First.data() + at, Columns.Weights.data() + 4 * at, into + (s.From - x0),
                        Next.data(), s.To - s.From, Smooth);
        }
    };
    int haveA = -1, haveB = -1;
    const bool stream = static_cast<long long>(r.width()) * r.height() >= kStreamedPixels;
    std::uint32_t* a = LineA.data();
    std::uint32_t* b = LineB.data();
    // Bottom line first: the lines in the order they lie in memory (the
    // canvas is stored bottom-up, as are the pictures a drawer reads). A
    // prefetcher follows lines read one after another upward in memory, not
    // lines each read forward but one below the other.
    for (int y = r.bottom(); y >= r.top(); --y) {
        std::uint32_t* const to = out + static_cast<std::size_t>(y - r.top()) * stride;
        const ScaleStep& s = Lines[static_cast<std::size_t>(y)];
        const int second = s.Weight == 0 ? s.First : s.Second;
        // A target line whose source lines hold no piece shows what it showed.
        if (second == s.First) Changed.assign(first(s.First), end(s.First));
        else UniteSpans(first(s.First), end(s.First), first(second), end(second), Changed);
        if (Changed.empty()) continue;
        if (s.First != haveA) {
            // Kept lines stay: a takes the first line, b the second.
            if (s.First == haveB || haveA == second) {
                std::swap(a, b);
                std::swap(haveA, haveB);
            }
            if (s.First != haveA) {
                across(s.First, a);
                haveA = s.First;
            }
        }
        if (s.Weight != 0 && s.Second != haveB) {
            across(s.Second, b);
            haveB = s.Second;
        }
        for (const Span& c : Changed) {
            const int at = c.From - x0, n = c.To - c.From;
            if (s.Weight == 0) {
                if (stream) StreamWords(a + at, to + at, n);
                else std::copy(a + at, a + at + n, to + at);
            } else if (stream) {
                LerpStreamed(a + at, b + at, to + at, s.Weight, n);
            } else {
                LerpLines(a + at, b + at, to + at, s.Weight, n);
            }
        }
    }
    if (stream) StreamFence();
    // The pieces of lines no target line reads.
    if (draw)
        for (int y = top; y < top + lines; ++y) drawLine(y);
}

TForm::TForm() : P(new Impl) {
    P->Owner = this;
    P->Widget = new FormWidget(P);
    P->Window.SetPixelFormat(TPixelFormat::pf24bit);
    P->Window.Canvas.OnChange = [this](const TRect& r) { P->MarkDirty(r); };
    SetClientSize(640, 480);
    platform_internal::SetFlushHook([this] { FlushPaint(); });
}

TForm::~TForm() {
    platform_internal::SetFlushHook(nullptr);
    delete P->Widget;
    delete P;
}

void TForm::SetCaption(const std::string& utf8) { P->Widget->setWindowTitle(QString::fromStdString(utf8)); }

void TForm::SetClientSize(int w, int h) {
    P->Window.SetSize(w, h);
    P->Window.Canvas.Brush.Color = Color;
    P->Window.Canvas.FillRect(TRect{0, 0, w, h});
    // A full-screen window keeps the monitor's size; the canvas is scaled into it.
    if (!P->WantFullScreen) P->Widget->resize(w * P->Scale, h * P->Scale);
    P->Widget->update();
}

int TForm::ClientWidth() const { return P->Window.Width(); }
int TForm::ClientHeight() const { return P->Window.Height(); }

void TForm::SetScale(int n) {
    P->Scale = std::max(1, n);
    if (!P->WantFullScreen) P->Widget->resize(ClientWidth() * P->Scale, ClientHeight() * P->Scale);
}

int TForm::WindowWidth() const { return P->Widget->width(); }
int TForm::WindowHeight() const { return P->Widget->height(); }

void TForm::SetWindowSize(int w, int h) {
    if (w > 0 && h > 0 && !P->WantFullScreen) P->Widget->resize(w, h);
}

bool TForm::FullScreen() const { return P->Widget->isFullScreen(); }

void TForm::CenterOnScreen() {
    QScreen* s = P->Widget->screen() ? P->Widget->screen() : QGuiApplication::primaryScreen();
    if (!s) return;
    QRect g = s->availableGeometry();
    P->Widget->move(g.center() - QPoint(P->Widget->width() / 2, P->Widget->height() / 2));
}

int TForm::Left() const { return P->Widget->x(); }
int TForm::Top() const { return P->Widget->y(); }
void TForm::SetPosition(int left, int top) { P->Widget->move(left, top); }

void TForm::SetBorderStyle(TBorderStyle s) {
    bool visible = P->Widget->isVisible();
    P->Widget->setWindowFlag(Qt::FramelessWindowHint, s == TBorderStyle::bsNone);
    if (visible) P->Widget->show();
}

void TForm::SetFormStyle(TFormStyle s) {
    bool visible = P->Widget->isVisible();
    P->Widget->setWindowFlag(Qt::WindowStaysOnTopHint, s == TFormStyle::fsStayOnTop);
    if (visible) P->Widget->show();
}

TFormStyle TForm::FormStyle() const {
    return P->Widget->windowFlags().testFlag(Qt::WindowStaysOnTopHint) ? TFormStyle::fsStayOnTop : TFormStyle::fsNormal;
}

void TForm::SetWindowState(TWindowState s) {
    P->WantFullScreen = s == TWindowState::wsMaximized;
    P->Reasserts = 0;
    P->Reassert();
}

void TForm::Impl::Reassert() {
    QWidget* w = Widget;
    if (WantFullScreen) {
        if (!w->isFullScreen()) w->showFullScreen();
        // Without a window manager to honour the request, the window itself
        // takes its monitor's size.
        if (QScreen* screen = w->screen()) {
            const QRect g = screen->geometry();
            if (w->geometry() != g) w->setGeometry(g);
        }
    } else {
        // Also when the window believes it is normal already: a report of an
        // earlier full-screen request may still be on its way.
        const bool late = w->isFullScreen() && Reasserts > 0;
        w->setWindowState(w->windowState() & ~Qt::WindowFullScreen);
        if (w->isHidden()) w->show();
        if (late && !LastNormal.isNull()) w->setGeometry(LastNormal);
    }
    w->update();
}

int TForm::ScreenBitsPerPixel() const {
    QScreen* s = P->Widget->screen() ? P->Widget->screen() : QGuiApplication::primaryScreen();
    return s ? s->depth() : 24;
}

int TForm::ScreenWidth() const {
    QScreen* s = P->Widget->screen() ? P->Widget->screen() : QGuiApplication::primaryScreen();
    return s ? s->geometry().width() : 640;
}

void TForm::AvailableScreenSize(int& width, int& height) const {
    QScreen* s = P->Widget->screen() ? P->Widget->screen() : QGuiApplication::primaryScreen();
    const QRect g = s ? s->availableGeometry() : QRect(0, 0, 640, 480);
    width = std::max(g.width(), 1);
    height = std::max(g.height(), 1);
}

void TForm::Show() { P->Widget->show(); }
void TForm::Close() { P->Widget->close(); }
bool TForm::Visible() const { return P->Widget->isVisible(); }

TCanvas& TForm::Canvas() { return P->Window.Canvas; }
TBitmap& TForm::WindowBitmap() { return P->Window; }

void TForm::Invalidate() {
    P->PaintPending = true;
    P->Widget->update();
}

void TForm::FlushPaint() {
    if (Application && Application->Headless()) return;
    if (!P->Widget->isVisible()) return;
    if (P->PaintPending) P->Widget->repaint();
    else if (!P->Requested.isEmpty()) P->Widget->repaint(P->Requested);
}

void TForm::SetSmoothScaling(bool on) { SetScaleFilter(on ? TScaleFilter::sfSmooth : TScaleFilter::sfNearest); }

void TForm::SetScaleFilter(TScaleFilter f) {
    const bool smooth = f == TScaleFilter::sfSmooth, whole = f == TScaleFilter::sfInteger;
    if (P->Smooth == smooth && P->Integer == whole) return;
    P->Smooth = smooth;
    P->Integer = whole;
    P->Lines.clear();
    P->PaintedImage = 0;  // the window's image holds the picture scaled the other way
    P->Widget->update();
}

TScaleFilter TForm::ScaleFilter() const {
    return P->Integer ? TScaleFilter::sfInteger : P->Smooth ? TScaleFilter::sfSmooth : TScaleFilter::sfNearest;
}

void TForm::SetRepaintLog(RepaintLog* log) { P->Log = log; }

void TForm::GrabWindow(TBitmap& out) { ToBitmap(P->Widget->grab().toImage(), out); }

namespace {

bool WritePng(const char* path, const QImage& image) {
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) return false;
    return WriteFileAtomic(path, png.constData(), static_cast<std::size_t>(png.size()));
}

}  // namespace

bool TForm::SaveWindowGrab(const char* path) {
    return WritePng(path, P->Widget->grab().toImage().convertToFormat(QImage::Format_RGB888));
}

bool TForm::SaveScreenshot(const char* path) const {
    return SaveScreenshot(path, TRect{0, 0, P->Window.Width(), P->Window.Height()});
}

bool TForm::SaveScreenshot(const char* path, const TRect& area) const {
    const TBitmap& b = P->Window;
    const QRect r = QRect(area.Left, area.Top, area.Width(), area.Height()).intersected(QRect(0, 0, b.Width(), b.Height()));
    if (r.isEmpty()) return false;
    // The bitmap's lines run bottom-up in memory.
    const QImage img(b.Bits(), b.Width(), b.Height(), b.Stride(), QImage::Format_BGR888);
    return WritePng(path, img.mirrored(false, true).copy(r).convertToFormat(QImage::Format_RGB888));
}

void TForm::SendMouse(MouseAction action, TMouseButton button, int x, int y) {
    QPointF local = P->Widget->ToWidget(x, y);
    QPointF global = P->Widget->mapToGlobal(local);
    Qt::MouseButton b = button == TMouseButton::mbRight    ? Qt::RightButton
                        : button == TMouseButton::mbMiddle ? Qt::MiddleButton
                                                           : Qt::LeftButton;
    QEvent::Type type = action == MouseAction::Move    ? QEvent::MouseMove
                        : action == MouseAction::Press ? QEvent::MouseButtonPress
                                                       : QEvent::MouseButtonRelease;
    Qt::MouseButton which = action == MouseAction::Move ? Qt::NoButton : b;
    Qt::MouseButtons held = action == MouseAction::Press ? Qt::MouseButtons(b) : Qt::MouseButtons(Qt::NoButton);
    QMouseEvent e(type, local, global, which, held, Qt::NoModifier);
    QApplication::sendEvent(P->Widget, &e);
}

void TForm::SendKey(WORD key) {
    int qkey;
    Qt::KeyboardModifiers mods;
    QString text;
    QtKey(key, qkey, mods, text);
    if (qkey == 0) {
        FormKeyDown(key, 0);
        return;
    }
    QKeyEvent press(QEvent::KeyPress, qkey, mods, text);
    QWidget* target = FocusedBox(P->Widget);
    if (!target) target = P->Widget;
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, qkey, mods, text);
    QApplication::sendEvent(target, &release);
}

void TForm::SendKey(WORD key, TShiftState shift) {
    if (shift == 0) return SendKey(key);
    int qkey;
    Qt::KeyboardModifiers mods;
    QString text;
    QtKey(key, qkey, mods, text);
    if (shift & ssShift) mods |= Qt::ShiftModifier;
    if (shift & ssCtrl) mods |= Qt::ControlModifier;
    if (shift & ssAlt) mods |= Qt::AltModifier;
    if (qkey == 0) {
        FormKeyDown(key, shift);
        return;
    }
    QKeyEvent press(QEvent::KeyPress, qkey, mods, QString());
    QApplication::sendEvent(P->Widget, &press);
    QKeyEvent release(QEvent::KeyRelease, qkey, mods, QString());
    QApplication::sendEvent(P->Widget, &release);
}

void TForm::SendKeyState(WORD key, bool down) {
    int qkey;
    Qt::KeyboardModifiers mods;
    QString text;
    QtKey(key, qkey, mods, text);
    if (qkey == 0) return;
    if (qkey == Qt::Key_Control && down) mods |= Qt::ControlModifier;
    QKeyEvent e(down ? QEvent::KeyPress : QEvent::KeyRelease, qkey, mods, QString());
    QApplication::sendEvent(P->Widget, &e);
}

void TForm::SendWheel(int steps, int x, int y) {
    const QPointF local = P->Widget->ToWidget(x, y);
    const QPointF global = P->Widget->mapToGlobal(local);
    QWheelEvent e(local, global, QPoint(), QPoint(0, 120 * steps), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                  false);
    QApplication::sendEvent(P->Widget, &e);
}

bool TForm::ControlHeld() const { return P->ControlDown; }

void TForm::ShowNotice(const std::string& utf8, int ms) {
    if (!P->NoticeLabel) {
        P->NoticeLabel = new QLabel(P->Widget);
        P->NoticeLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
        P->NoticeLabel->setStyleSheet(
            "QLabel { background: rgba(0, 0, 0, 170); color: white; padding: 4px 10px; border-radius: 4px; }");
        P->NoticeTimer = new QTimer(P->Widget);
        P->NoticeTimer->setSingleShot(true);
        QObject::connect(P->NoticeTimer, &QTimer::timeout, P->NoticeLabel, [this] {
            P->NoticeLabel->hide();
            P->NoticeLabel->clear();
        });
    }
    P->NoticeLabel->setText(QString::fromStdString(utf8));
    P->NoticeLabel->adjustSize();
    P->NoticeLabel->move(8, 8);
    P->NoticeLabel->show();
    P->NoticeLabel->raise();
    P->NoticeTimer->start(std::max(1, ms));
}

std::string TForm::Notice() const {
    return P->NoticeLabel && !P->NoticeLabel->isHidden() ? P->NoticeLabel->text().toStdString() : std::string();
}

bool TForm::AddIconPicture(const unsigned char* png, std::size_t size) {
    QImage image;
    if (!png || size > 1u << 24 || !image.loadFromData(png, static_cast<int>(size), "PNG")) return false;
    QIcon icon = P->Widget->windowIcon();
    icon.addPixmap(QPixmap::fromImage(image));
    P->Widget->setWindowIcon(icon);
    QApplication::setWindowIcon(icon);
    return true;
}

std::vector<int> TForm::IconSizes() const {
    std::vector<int> sizes;
    for (const QSize& s : P->Widget->windowIcon().availableSizes()) sizes.push_back(s.width());
    return sizes;
}

void TForm::BringToFront() {
    QWidget* w = P->Widget;
    if (w->isMinimized()) w->setWindowState((w->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    w->show();
    w->raise();
    w->activateWindow();
}

void TForm::ClientToScreen(int x, int y, int& screenX, int& screenY) const {
    const QPoint g = P->Widget->mapToGlobal(P->Widget->ToWidget(x, y).toPoint());
    screenX = g.x();
    screenY = g.y();
}

bool TForm::SendText(const std::string& utf8) {
    QWidget* box = FocusedBox(P->Widget);
    if (!box) return false;
    // As an input method commits it.
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromStdString(utf8));
    QApplication::sendEvent(box, &commit);
    return true;
}

void* platform_internal::FormWidgetOf(TForm& form) { return form.P->Widget; }

bool platform_internal::StoredWindow(TForm& form, TBitmap& out) {
    QBackingStore* store = static_cast<QWidget*>(FormWidgetOf(form))->backingStore();
    QPaintDevice* device = store ? store->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image) return false;
    ToBitmap(*static_cast<QImage*>(device), out);
    return true;
}

void platform_internal::ClientToWidget(TForm& form, const TRect& r, int& x, int& y, int& w, int& h) {
    const QPointF a = form.P->Widget->ToWidget(r.Left, r.Top), b = form.P->Widget->ToWidget(r.Right, r.Bottom);
    // ToWidget gives pixel centres: go back half a pixel to the corners.
    const QRect t = form.P->Target();
    const double sx = static_cast<double>(t.width()) / std::max(1, form.P->Window.Width());
    const double sy = static_cast<double>(t.height()) / std::max(1, form.P->Window.Height());
    x = static_cast<int>(a.x() - sx / 2);
    y = static_cast<int>(a.y() - sy / 2);
    w = std::max(1, static_cast<int>(b.x() - a.x()));
    h = std::max(1, static_cast<int>(b.y() - a.y()));
}

void TForm::DoCreate() { FormCreate(); }

void TForm::DoDestroy() {
    if (Destroyed) return;
    Destroyed = true;
    FormDestroy();
}
