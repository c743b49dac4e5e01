// TMessageWindow: the text box at the bottom of the picture, with its
// history, choice items, buttons and page-wait mark.
#pragma once
#include <cstdint>

#include "platform/Types.h"

class TBitmap;

class TMessageWindow {
public:
    TMessageWindow(const TRect& rect, const char* folder);

    TRect WindowRect;
    TRect ClientBounds;
    TRect ButtonColumn;
    // 0 and 1 hidden, 2 and 3 shown; bit 0: history scrolling back is off.
    std::int32_t DisplayState = 0;
    TRect WaitMarkRect{};
    std::uint8_t WaitMarkSet = 0;
    std::int32_t SelectedChoice = -1;
    std::uint8_t BacklogTouched = 0;
    std::int32_t BacklogScroll = 0;
    std::uint8_t ChoiceState[8];
    std::uint8_t ChoicePrevState[8];
    TBitmap* Target = nullptr;

    void Show();
    void Hide();
    void SetState(std::int32_t state);
    void SetTarget(TBitmap* target) { Target = target; }
    void Refresh(int present);
    void RestoreBackground(int present);
    void Clear(int mode);
    void AnimateWaitMark();
    void SetDisplayOffset(int x, int y);

    // Input side. x, y are window coordinates. area 0: the button strip;
    // 4 and 5: the whole window.
    bool HitTest(int area, int x, int y) const;
    void ButtonsDown(TShiftState shift, int x, int y);
    void ButtonsUp(TShiftState shift, int x, int y);
    void TrackMouse(TShiftState shift, int x, int y);
    void MoveChoice(int direction);
    bool ChoicesChanged();

private:
    int OffsetX = 0, OffsetY = 0;
};
