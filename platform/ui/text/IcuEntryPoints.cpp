// ICU's functions for this room, opened on first use (see the header).
#include "platform/core/IcuEntryPoints.h"
