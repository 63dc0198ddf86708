#include "core/main_window.h"
#include "app/main.h"
#include <curl/curl.h>
