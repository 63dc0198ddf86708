#pragma once
#include "core/views.h"
#include <sqlite3.h>
