#include "platform/inet/inet.h"
#include "kit/menu_state.h"
#include "core/main_window.h"
  #  include "exchange/export_window.h"
