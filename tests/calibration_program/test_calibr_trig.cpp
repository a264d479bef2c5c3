// Tests of the trigger-level calibration.
