// Protocol writers, operator dialogs, progress helpers, and instrument
// discovery and driver binding.
#pragma once

#include <cstdint>
#include <string>

#include "callbacks.h"

struct CheckNode;

// Longest protocol line and operator question, in characters.
constexpr std::size_t kProtLineChars = 1022;
constexpr std::size_t kQuestionChars = 4095;

// Formats one protocol line and writes it to the protocol box LOG and, while
// one is open, to the protocol file.  Texts from drivers and files are passed
// as arguments ("%s"), never as the format.
void prot_write(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same, then processes pending events so the operator's buttons work.
void prot_write_ev(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Opens ProtFile.fileName for appending (or truncated), with the protocol's
// failure line; sets ProtFile.isOpen.
void OpenProtFile(bool truncate);
void CloseProtFile();
// Why a file could not be written, in the operator's words, from the error
// number of the failed call.
std::string WriteFailureReason(int err);
// Replaces the "Файл протокола: %s" item at the end of the protocol menu.
void UpdateLogMenuItem();

// A question with "Да" and "Нет": 1 when the answer is "Нет", else 0 (also
// when the popup cannot be shown).
int AskOperator(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same question where a popup that cannot be shown counts as "Нет":
// for questions whose "Да" erases something.
int AskOperatorSafe(const char* format, ...) __attribute__((format(printf, 1, 2)));

void ShowWaitMessage(const std::string& line1, const std::string& line2);
void HideWaitMessage();
void TickProgress_(int value, int maximum);
// The node's progress and the bar back to 0.
void ResetProgress(CheckNode* node);

// Today's date, day first: DD-MM-YYYY.
std::string DateDMY();

// A message popup for the operator (title of the main window).
void OperatorMessage(const std::string& text);

// The module driver's text for a status; the status in hexadecimal
// ("0xBFFF0015") when the driver has no text for it.
std::string DriverText(std::uint32_t session, std::int32_t status);

using CheckProc = std::int32_t (*)(CheckNode* node);
// Makes a node from a template under parent (a group when proc is none),
// numbers it "Тест %i" or "%s.%i", and returns it.
CheckNode* AddCheckNode(CheckNode* parent, const CheckNode& templ, CheckProc proc);

struct InstrRecord;
// The maker of the module and its carrier, as VXI resources report it.
constexpr unsigned kModuleMaker = 0xE76;
// Module sessions of this value or below count as no module for the memory
// test and the resets; below it, the checks ignore a failing status.
constexpr std::uint32_t kNoModuleSession = 400;

// A function of the record's driver, "<prefix>_<operation>", looked up afresh
// each time; none when the library lacks it or was not loaded.
void* GetDrvFunc(const InstrRecord& r, const char* operation);
void* GetCarrierDrvFunc(const InstrRecord& r, const char* operation);

// Instrument discovery and the instruments' life cycle.
// Offers a found resource to every record of the instrument table.
void MatchResource(std::int32_t modelCode, const std::string& resource);
// Opens the record's instrument on a candidate of its ring.
void OpenInstrument(int index, const std::string& candidate);
void FindInstruments();
void UpdateVersionList();
void ResetInstruments();
void CloseInstruments();
// Resets the instruments a check node lists.
void ResetCheckInstruments(CheckNode* node);
