// OpenSSL's functions for this room, opened on first use (see the header).
#include "platform/core/OpenSSLEntryPoints.h"
