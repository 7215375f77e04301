#pragma once
// How Qt texts appear in test failure messages (shared by every test: support/Printers.h).

#include "support/Printers.h"
