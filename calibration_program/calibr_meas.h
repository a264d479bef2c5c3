// The measurement engine of the calibration panel: the module's set-up for
// one measurement, the acquisition of one record, its split by ADC core,
// the stop poll, and the code adjustment with its protocol line.
#pragma once

#include <cstdint>
#include <vector>

// The selectors of the next calibration measurement, zero at program start.
// They also index the arrays adcReg and zeroOfs of the calibration block.
namespace MeasSelector {
extern int path;     // 0 digitizer, 1 ИРаиФ
extern int channel;  // 0 first, 1 second (2: the generator output of page "ГНПТ")
extern int level;    // 0 "10 дБм", 1 "0 дБм"
extern int filter;   // 0 off, 1 on
}  // namespace MeasSelector

// Two sets of ten ADC register words, one per channel; words 0 to 7 in the
// word order of adcReg, 8 and 9 unused. The driver gets set 0.
extern std::uint16_t AdcRegBlock[2][10];
// The DES values of page "DES   АЦП", one per ADC core.
extern double DesValues[4];
// The measured value the driver returns with a record.
extern double WaveValue;
// The pretrigger the set-up hands to the driver (the driver's business).
extern double MeasAux;
// The line buffer of the calibration code, and the driver's error text.
constexpr int kCalibLineChars = 200;
constexpr int kErrTextChars = 256;
extern char CalibLine[kCalibLineChars];
extern char ErrText[kErrTextChars];

// Longest wait for a record after the trigger, s.
constexpr double kRecordWait = 10.0;

// Puts the engine's state back to its program-start values.
void ResetCalibrMeas();

// Sets the module up for one measurement from the selectors and the page.
int ConfigCalibrMeas();
// One record into WaveBuf and WaveValue; reconfigure first stops the module
// and loads the set-up. A record that does not come within kRecordWait
// gives VI_ERROR_TMO.
int AcquireCalibrWave(int reconfigure);
// Splits a record of the active page by ADC core (two on page 2, else
// four) and averages each core into CalibState, adding up each core's
// samples in four partial sums joined pairwise (which keeps the split from
// waiting on one running sum).
void SplitAdcCores(double* record);
// The same; a record with room for 1024 values past its samples (WaveBuf)
// trades its storage with the split's scratch array instead of taking a copy.
void SplitAdcCores(std::vector<double>& record);
// 1 once the operator has switched kStart off.
int IsCalibrStopped();
// Moves *code by the rule `kind` from the measured value and writes the
// value and the new code to the protocol.
void StepCalibrCode(int kind, int bitIndex, double value, double ref, double centre, std::uint16_t* code);
