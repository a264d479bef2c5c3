// The temporary sample store: every signal keeps its samples in files of the
// instance's temporary directory.  A
// signal has two file groups (0 time data, 1 spectrum data); each group is a
// data file of raw little-endian doubles (sample i at byte 8 i) and, for
// records of storeChunk() samples or more, an envelope file of one value per
// ENVELOPE_BLOCK samples (the block's minimum for even blocks, its maximum
// for odd ones, blocks counted from the record's start).
//
// The store keeps the files it works on open and rewrites them in place;
// the first STORE_CHUNK samples it last wrote to a file stay in memory
// beside it for the readers that follow (the file holds the same values).
//
// Counts of samples are unsigned 32-bit; byte offsets are 64-bit.  No
// operation shows a message: each reports failure by its result.  The store
// is not re-entrant (it runs on the panel's thread).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>

#include "ui/graph.h"

struct Globals;
struct SignalRec;

// Size of every read and write piece, and the record length from which a
// record has an envelope.
constexpr std::uint32_t STORE_CHUNK = 1048576;
// Samples one envelope value stands for.
constexpr std::uint32_t ENVELOPE_BLOCK = 1024;
// The longest time window that is interpolated.
constexpr std::uint32_t ITP_MAX = 512;

// The piece size in force: STORE_CHUNK, unless a test set a smaller one so
// that small files show the piece and envelope rules.
std::uint32_t storeChunk();
// Tests only: the piece size (0 restores STORE_CHUNK).
void setStoreChunkForTests(std::uint32_t samples);
// Tests only: with true, a long record's stream writes as where its file
// cannot be mapped (write calls, the copy into memory on a copier thread);
// false restores the mapping.
void setStoreUnmappedForTests(bool unmapped);

// Sample formats of dtWrFltoFl and dtConvert.
constexpr int FORMAT_REAL64 = 8;
constexpr int FORMAT_REAL32 = 4;
constexpr int FORMAT_INT16 = 1;

// Builds the four paths of the signal from the instance's tempDir and the
// signal's name ("<tempDir>/<name>.wfm", "_o.wfm", ".fft", "_o.fft");
// creates no file.  0 (and both groups' paths empty) when a path would not
// fit its field, or there is no tempDir or name: paths are never cut, so
// that two signals never share a file.  1 otherwise.
int dtOpen(Globals* g, SignalRec* s);
// Deletes the data and envelope files of both groups (a missing file is no
// error) and clears valid and envValid of both.
void dtClose(Globals* g, SignalRec* s);

// Writes n doubles from sample `start` on into the data file (without
// truncation) and, for n >= storeChunk(), rewrites the envelope file in
// place from its start.  1 when
// all n samples (and the envelope, when one is due) were written; 0 when any
// write failed or a stop was requested, and when an envelope was due but
// could not be written (the old envelope file is then deleted).  Between
// pieces it asks procSTATUS: a write of more than one piece outside a
// running operation (procSTART) stops after its first piece.  A null
// envPath asks for no envelope.
int dtWrite(Globals* g, const char* dataPath, const char* envPath, std::uint32_t start, std::uint32_t n,
            const double* values);

// A stream (closed with std::fclose) that writes the file at path in place
// from its first byte on, made when missing; when it is closed, the file
// ends where the writing ended (a longer old record leaves no tail).  The
// store keeps the first bytes written in memory for the readers that
// follow; expectedBytes, when known, is what the writer means to write.
// nullptr when the file cannot be opened for writing.
std::FILE* dtStream(Globals* g, const char* path, std::uint64_t expectedBytes = 0);
// The store lets go of the file at path (its copy in memory goes and it is
// closed); the file stays.  For a writer that changes the file by other
// means.
void dtForget(Globals* g, const char* path);
// The store lets go of every file it keeps in the instance's temporary
// directory (the instance ends).
void dtForgetAll(Globals* g);

// Reads a window of *count samples from sample `start` of the group's record
// into *buffer (reallocated; the caller frees it with std::free).  On return
// *count is the number of values delivered and *spacing how many samples one
// value stands for (1 direct, 1024 envelope, below 1 interpolated).  `whole`
// asks for every sample of a window longer than storeChunk() instead of its
// envelope.  1 on success, 0 on failure.
int dtRead(Globals* g, SignalRec* s, int group, int whole, std::uint32_t start, std::uint32_t* count,
           double* spacing, double** buffer);
// Where a read puts its values: room for n values (n at least 1), or
// nullptr when there is none.  A read asks once, before it reads; the
// values it delivers start at the room's beginning.
using ReadRoom = std::function<double*(std::size_t n)>;
// The least and greatest finite value among values (lo > hi when none of
// them is finite: no values, or only NaN and infinities).
struct ValueRange {
  double lo, hi;
};
// dtRead into room the caller provides: the same window, count, spacing and
// result; the values stand in what room last gave.  range, when given, gets
// the range of the values delivered, taken as they come in (a long direct
// window is not gone over a second time for it); on failure its lo > hi.
int dtReadInto(Globals* g, SignalRec* s, int group, int whole, std::uint32_t start, std::uint32_t* count,
               double* spacing, const ReadRoom& room, ValueRange* range = nullptr);
// The stored samples of a window, never interpolated nor enveloped: *count
// samples from `start` into room; on return *count is the number read.  1
// on success, 0 on failure.
int dtReadSamples(Globals* g, SignalRec* s, int group, std::uint32_t start, std::uint32_t* count,
                  const ReadRoom& room);

// The direct read of a whole record, from sample 0, that dtReadInto would
// deliver, as the store keeps it in memory: the values shared (never
// written again; ready to be shown by a graph without a copy), *count and
// *spacing set, range as dtReadInto; null (nothing set) when the store
// does not keep exactly that window in memory: then dtReadInto reads it.
ui::PlotValues dtReadShared(Globals* g, SignalRec* s, int group, int whole, std::uint32_t start,
                            std::uint32_t* count, double* spacing, ValueRange* range = nullptr);
// One sample of the group's data file; 0.0 when it cannot be read.
double dtReadOne(Globals* g, SignalRec* s, int group, std::uint32_t index);

// The envelope of n samples into out (room for ceil(n / 1024) values),
// blocks numbered from 0; returns the number of values.
std::uint32_t dtCreateObraz(Globals* g, const double* values, std::uint32_t n, double* out);

// The envelope read and the interpolated read behind dtRead, on an open file.
int dtReadObraz(Globals* g, std::FILE* file, std::uint32_t start, std::uint32_t* count, double* spacing,
                double** buffer);
int dtReadITP(Globals* g, std::FILE* file, std::uint32_t start, std::uint32_t* count, double* spacing,
              double** buffer);

// Copies n samples from an open source file (at its position) to an open
// destination file, converting srcFormat to dstFormat (always Real64), and
// appends their envelope to envFile when one is given (nullptr: none).  1
// when all n samples were copied.  The copy goes in pieces of storeChunk()
// samples, asking procSTATUS between them; a copy of several pieces reads
// the next ones on a second thread of its own meanwhile, so the source
// file is not to be touched by anything else until it returns.
int dtWrFltoFl(Globals* g, std::uint32_t n, int srcFormat, std::FILE* src, int dstFormat, std::FILE* dst,
               double scale, double offset, std::FILE* envFile);
// Converts n samples of format `format` at `piece` in place to Real64
// (piece has room for n doubles); Int16 codes become scale * code + offset.
// 1 on success, 0 for a format it does not know.
int dtConvert(Globals* g, void* piece, std::uint32_t n, int format, double scale, double offset);

// Positions a file at sample `index` (byte offset index * sampleWidth);
// nothing for a negative index.  1 when the file stands there.
int gpSetFilePtr(Globals* g, std::FILE* file, std::int64_t index);
// Resizes a buffer to `values` doubles; on failure frees the old buffer and
// returns nullptr.
double* gpRealloc(Globals* g, double* buffer, std::size_t values);
