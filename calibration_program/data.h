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

// The working copy of the calibration block: allocated zero-filled at
// start-up and anew each time the calibration panel opens.
extern std::unique_ptr<CalibrationBlock> WorkBlock;
// The driver's own image of the block, located anew by every memory transfer
// (FallbackBlock while the driver hands out none), and the byte size the
// driver reported for it (0 until it reported one).
extern CalibrationBlock* DriverBlock;
extern std::int32_t DriverBlockSize;
extern CalibrationBlock FallbackBlock;

// The state of the calibration panel, allocated zero-filled each time the
// panel opens.
struct CalibStateRecord {
  int page = 0;          // active page 0 to 6, or 8 for page 4 with its third step box ticked
  int step = 0;          // index of the ticked step box of the page; -1 when none is ticked
  int sarCode = 0;       // register code under search
  int nSamples = 0;      // samples per record
  int corePartLen = 0;   // length of one ADC core's share of a record
  int coreCount[4] = {};     // samples counted per ADC core
  double coreMean[4] = {};   // mean per ADC core, volts; [0] also the single value of a measurement
  int colors[4] = {};        // the legend colours (0xRRGGBB)
  double dt = 0;         // sample period, s
  double recTime = 0;    // record time, s
  int sarTopBit = 0;     // top bit of a successive-approximation search (11 or 15)
  int genMode = 0;       // manual generator mode: 1 ГНПТ, 2 ГИПФ, 3 ГЛН
  double genPeriod = 0;  // manual generator period of mode ГИПФ, s
  double genRamp = 0;    // manual generator period of mode ГЛН (and ГНПТ), s
  int genOutput = 0;     // manual generator output 0 to 3
  double typedVoltage = 0;  // voltage the operator typed on page 0, V
  int voltageEntered = 0;   // 1 once the operator entered it
  int pagePanel = 0;        // panel of the active tab page
  // 1 while a calibration step runs (set by the step runner).  Reopening the
  // panel, changing the page and the memory transfers are refused meanwhile,
  // so that nothing the step works on is freed or replaced under it.
  int stepActive = 0;
  // 1 once a read has filled WorkBlock from the driver's image; until then
  // the working copy holds no block at all and is never written.
  int blockRead = 0;
};
extern std::unique_ptr<CalibStateRecord> CalibState;
// The acquisition buffer of the calibration measurements (nSamples + 1024).
extern std::vector<double> WaveBuf;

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
