#include <curl/curl.h>
#include "platform/controls/list_view.h"
