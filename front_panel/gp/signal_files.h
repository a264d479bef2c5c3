// The graphs' signal menus: signals shown on the spectrum and histogram
// graphs by their items, all at once, or taken off again; the time graph's
// signals saved into a signal file ("*.wfm") and added from one.
//
// A signal file is little-endian and packed: a 20-byte header (int32 block
// count, int32 point count N, double step in seconds, int32 sample width in
// bytes) and one block per signal (double range, double scale, double
// offset, int32 colour 0x00RRGGBB, then N samples of the header's width).
#pragma once

#include <cstdint>

// Sizes of the file's header and of a block's head.
constexpr int SIGNAL_FILE_HEADER = 20;
constexpr int SIGNAL_BLOCK_HEAD = 28;

// The channel menus of the graph toolbars ("Добавить сигнал").
void MADDCallback(int menuBar, int menuItem, void* callbackData, int panel);

// The time graph's save menu ("Сохранить сигнал"): every signal, or one.
void MSAVECallback(int menuBar, int menuItem, void* callbackData, int panel);

// The range index of a signal file's range: the first entry of {0.316, 1.0}
// not below its magnitude, else the last.
int sfRangeIndex(double range);
