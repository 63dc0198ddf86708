#include "platform/runtime/error.h"
#include <QString>
