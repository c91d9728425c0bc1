// A library another test library depends on.
extern "C" __attribute__((visibility("default"))) int DepValue(void) { return 5; }
