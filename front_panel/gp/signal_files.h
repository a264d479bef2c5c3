// The graphs' signal menus: signals shown on the spectrum and histogram
// graphs by their items, all at once, or taken off again; the time graph's
// signals saved into a signal file ("*.wfm") and added from one.
//
// A signal file is little-endian and packed: a 20-byte header (int32 block
// count, int32 point count N, double step in seconds, int32 sample width in
// bytes) and one block per signal (double range, double scale, double
// offset, int32 colour 0x00RRGGBB, then N samples of the header's width).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

// Sizes of the file's header and of a block's head.
constexpr int SIGNAL_FILE_HEADER = 20;
constexpr int SIGNAL_BLOCK_HEAD = 28;

// A block's head as the load takes it: the colour keeps its low 24 bits.
struct SignalFileBlock {
  double range = 0, scale = 0, offset = 0;
  std::int32_t colour = 0;
};

// A signal file as its header and block heads give it, checked.
struct SignalFileLayout {
  std::int32_t count = 0;        // blocks the header announces
  std::uint32_t n = 0;           // points of every block, a whole number of 1024-sample blocks
  double dt = 0;                 // the sampling-period table's entry of the header's step
  int format = 0;                // the sample store's format of the samples (FORMAT_*)
  std::uint64_t sampleBytes = 0; // bytes of one sample in the file
  std::uint64_t blockBytes = 0;  // bytes of one block, head and samples
  std::vector<SignalFileBlock> blocks;  // the heads of the blocks to be read
  // Where block i's samples start in the file.
  std::uint64_t samplesAt(std::size_t i) const {
    return SIGNAL_FILE_HEADER + std::uint64_t(i) * blockBytes + SIGNAL_BLOCK_HEAD;
  }
};

// Reads len bytes at byte `at` of the file into out; false when it cannot.
using SignalFileReader = std::function<bool(std::uint64_t at, unsigned char* out, std::size_t len)>;

// Checks a signal file of `size` bytes, whose bytes `read` gives: its
// header (at least one block, N a non-zero multiple of 1024, a step within
// a billionth of a sampling-period table entry, a width of 8, 4, 1 or 2)
// and the first min(count, places) blocks, each whole within the file with
// a finite non-zero range and a finite scale and offset.  Those blocks'
// heads go into out.blocks.  false when the file is refused.
bool sfReadLayout(std::uint64_t size, int places, const SignalFileReader& read, SignalFileLayout& out);
// The same over the file's bytes in memory.
bool sfReadLayout(std::string_view bytes, int places, SignalFileLayout& out);

// The channel menus of the graph toolbars ("Добавить сигнал").
void MADDCallback(int menuBar, int menuItem, void* callbackData, int panel);

// The time graph's save menu ("Сохранить сигнал"): every signal, or one.
void MSAVECallback(int menuBar, int menuItem, void* callbackData, int panel);

// The range index of a signal file's range: the first entry of {0.316, 1.0}
// not below its magnitude, else the last.
int sfRangeIndex(double range);
