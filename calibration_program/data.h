// The program-wide state of P_kivo: the instrument table, the options, the
// protocol file, the panel handles and the run flags.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "calibration_block.h"
#include "dynlib/dynlib.h"

// One configured VXI instrument of vux.ini.
struct InstrRecord {
  std::uint32_t session = 0;  // driver session; 0 while not open
  std::int32_t modelCode = 0; // low 12 bits of ModelCode
  std::string name;           // first word of Name, at most 23 characters
  std::string resource;       // first word of Name, then the resource discovery matched
  std::string prefix;         // driver function prefix, at most 11 characters
  dynlib::Handle driverLib = nullptr;
  std::uint16_t mezonin = 0;  // non-zero: a mezzanine module on a carrier
  std::uint32_t carrierSession = 0;
  std::string prefixB;        // carrier driver prefix, at most 11 characters
  dynlib::Handle driverbLib = nullptr;
  int selmPanel = 0;          // the instrument's line in SELP
};

constexpr int kMaxInstrVXI = 30;
constexpr int kMaxInstrEXT = 30;
constexpr int kMaxCable = 50;
// Stored lengths in characters.
constexpr int kNameChars = 23;
constexpr int kPrefixChars = 11;
constexpr int kLongNameChars = 157;

extern InstrRecord InstrTable[kMaxInstrVXI];
extern int NumOfInstrVXI;
extern std::string ExtInstrNames[kMaxInstrEXT];
extern int NumOfInstrEXT;
extern std::string CableNames[kMaxCable];
extern int NumOfCable;

// Options from the options panel CFGP.
extern int cfgOutLog;
extern int cfgTypLog;
extern int cfgEnableOsc;
extern int cfgErrOsc;
extern int cfgResetState;

// 1 while idle or when a stop was asked for, 0 while a check run goes on.
extern int StopFlag;
// Status of the last driver call.
extern std::int32_t DrvStatus;
// Number of КИВО modules discovery found.
extern int ModulesFound;
// The VISA default resource manager, open from discovery to exit; 0 when none.
extern std::uint32_t ResourceManager;

extern std::unique_ptr<CalibrationBlock> WorkBlock;

// The protocol file.
struct ProtFileState {
  int isOpen = 0;
  std::FILE* handle = nullptr;
  std::string fileName = "test.log";
};
extern ProtFileState ProtFile;
extern int LogMenuItem;       // id of the "Файл протокола: %s" item, -1 while none
extern std::string LogMenuText;

// Panel and menu bar handles, loaded once at start-up.
extern int MP, MSGP, USEP, INFOP, CFGP, SELP, GNR, CALIBR;
extern int MNU;

// A group or check of the check tree.
struct CheckNode;
// A check procedure: 0 to go on with the run, 1 to stop it.
using CheckProc = std::int32_t (*)(CheckNode* node);

struct CheckNode {
  std::string name;                       // label and protocol name, at most 255 characters
  std::int16_t steps = 0;                 // progress steps the template declares
  std::vector<InstrRecord*> instr;        // instruments used; an entry may be empty
  std::vector<const char*> devices;       // devices used (compared by identity)
  std::vector<const char*> accessories;   // accessories used (compared by identity)
  CheckProc proc = nullptr;               // none for a group
  std::int16_t failed = 0;                // 1 when it (or a check below it) failed in this run
  std::int16_t allOpen = 0;               // 1 when every instrument it uses is open
  std::vector<CheckNode*> children;
  CheckNode* parent = nullptr;
  std::int16_t index = 0;                 // position among the parent's children
  std::int16_t treeItem = 0;              // index of its item in TEST
  std::int16_t depth = 0;                 // 0 for CheckRoot
  std::string number;                     // "Тест 1.2"
  std::int16_t progress = 0;
};

extern CheckNode CheckRoot;
// Every node made by AddCheckNode; they live until the program ends.
extern std::vector<std::unique_ptr<CheckNode>> CheckNodes;
extern int treeItemCount;

// Puts every global back to its initial value (between runs in one process).
void ResetGlobals();
