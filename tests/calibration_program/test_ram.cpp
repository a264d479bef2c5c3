// Memory test cases.
