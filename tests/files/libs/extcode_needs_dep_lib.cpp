// A library that needs extcode_dep_lib and is built without a search path
// to it, so it loads only where that library can be found.
extern "C" int DepValue(void);
extern "C" __attribute__((visibility("default"))) int NeedsDep(void) { return DepValue(); }
