#include "ManualClockTest.h"
