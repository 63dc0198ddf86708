#include "platform/runtime/error.h"
#include "platform/dao/dao.h"
