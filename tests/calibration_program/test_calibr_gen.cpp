// Tests of the manual generator.
