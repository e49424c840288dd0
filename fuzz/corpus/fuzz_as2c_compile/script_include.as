#include "missing.as"
trace(1);
