// The control-panel applet protocol; declared with the rest of the API.
#pragma once
#include "windows.h"
