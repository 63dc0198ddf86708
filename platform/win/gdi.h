#pragma once

// The whole drawing layer in one include.
#include "platform/win/gdi_blit.h"
#include "platform/win/gdi_dc.h"
#include "platform/win/gdi_edges.h"
#include "platform/win/gdi_objects.h"
#include "platform/win/gdi_text.h"
#include "platform/win/gdi_types.h"
#include "platform/win/sys_bitmaps.h"
#include "platform/win/sys_colors.h"
