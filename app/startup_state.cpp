// Start-up state that the rest of the program reads.
#include "app/startup_state.h"

HINSTANCE appInstance = NULL;
HANDLE cursorThreadHandle = NULL;
