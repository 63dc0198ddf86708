#include <sqlite3.h>
#include "platform/sys/files.h"
#include "core/shared_state.h"
