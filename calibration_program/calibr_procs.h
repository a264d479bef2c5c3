// The search procedures of the calibration pages. Each runs the step
// CalibState->step of its page (-1: all of them, in order) through the
// measurement engine and returns the status of its last driver call.
#pragma once

// "ГНПТ": the generator's DC levels, read on an outside voltmeter.
int CalibrGnptLevels();
// "Смещение нуля ": the zero-offset register of every input set-up.
int CalibrZeroOffset();
// "Смещение нуля и диапазона АЦП": OFFSET and RANGE of both ADC cores.
int CalibrAdcZeroRange();
// "ГИПФ": offset and gain of the pulse generator, then its KD.
int CalibrGipf();
// "Калибровка уровней ": the trigger comparators' levels.
int CalibrTrigLevels();
