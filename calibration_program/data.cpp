/*
 * Defines the program-wide state declared in data.h, and in ResetGlobals returns each piece to its
 * initial value so a later run in the same process starts as the first did.
 */
#include "data.h"
#include "calibr_meas.h"

InstrRecord InstrTable[kMaxInstrVXI];
int NumOfInstrVXI = 0;
std::string ExtInstrNames[kMaxInstrEXT];
int NumOfInstrEXT = 0;
std::string CableNames[kMaxCable];
int NumOfCable = 0;

int cfgOutLog = 0;
int cfgTypLog = 0;
int cfgEnableOsc = 0;
int cfgErrOsc = 0;
int cfgResetState = 0;

int StopFlag = 1;
std::int32_t DrvStatus = 0;
int ModulesFound = 0;
std::uint32_t ResourceManager = 0;

std::unique_ptr<CalibrationBlock> WorkBlock;
CalibrationBlock FallbackBlock{};
// Until a memory transfer locates the driver's image, DriverBlock points at the zero-filled
// FallbackBlock, so it is never null.
CalibrationBlock* DriverBlock = &FallbackBlock;
std::int32_t DriverBlockSize = 0;
std::unique_ptr<CalibStateRecord> CalibState;
std::vector<double> WaveBuf;

ProtFileState ProtFile;
int LogMenuItem = -1;
std::string LogMenuText;

int MP = 0, MSGP = 0, USEP = 0, INFOP = 0, CFGP = 0, SELP = 0, GNR = 0, CALIBR = 0;
int MNU = 0;

CheckNode CheckRoot;
std::vector<std::unique_ptr<CheckNode>> CheckNodes;
int treeItemCount = 0;

void ResetGlobals() {
  for (auto& r : InstrTable) r = InstrRecord{};
  NumOfInstrVXI = 0;
  for (auto& n : ExtInstrNames) n.clear();
  NumOfInstrEXT = 0;
  for (auto& n : CableNames) n.clear();
  NumOfCable = 0;
  cfgOutLog = cfgTypLog = cfgEnableOsc = cfgErrOsc = cfgResetState = 0;
  StopFlag = 1;
  DrvStatus = 0;
  ModulesFound = 0;
  ResourceManager = 0;
  WorkBlock.reset();
  FallbackBlock = CalibrationBlock{};
  DriverBlock = &FallbackBlock;
  DriverBlockSize = 0;
  CalibState.reset();
  ResetCalibrMeas();
  WaveBuf = {};
  // The protocol file still open is closed before its state is replaced, since the fresh
  // ProtFileState drops the handle.
  if (ProtFile.handle) std::fclose(ProtFile.handle);
  ProtFile = ProtFileState{};
  LogMenuItem = -1;
  LogMenuText.clear();
  MP = MSGP = USEP = INFOP = CFGP = SELP = GNR = CALIBR = 0;
  MNU = 0;
  // CheckRoot's children point at nodes owned by CheckNodes, so the root and the list are emptied
  // together.
  CheckRoot = CheckNode{};
  CheckNodes.clear();
  treeItemCount = 0;
}
