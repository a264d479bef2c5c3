// The tests' seam into the order in which the ADC split adds up each core's
// samples (calibr_meas.cpp): the program's partial sums, or one running sum
// in sample order. The program's headers leave it out; ResetCalibrMeas
// puts it back to the partial sums.
#pragma once

// Defined in calibr_meas.cpp.
extern bool CoreSumsInSampleOrder;

enum class CoreSumOrder { Partial, Plain };

inline void setCoreSumOrder(CoreSumOrder order) { CoreSumsInSampleOrder = order == CoreSumOrder::Plain; }
