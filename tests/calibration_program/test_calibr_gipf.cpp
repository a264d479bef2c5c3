// Tests of the ГИПФ calibration.
