#pragma once

#include "platform/win/gdi_types.h"

// Three-dimensional edges in the classic system colours. Each border is one
// pixel: the outer one along the rectangle's edge, the inner one inside it.
// Raised outer: 3-D light top-left, 3-D dark shadow bottom-right; raised
// inner: highlight / shadow; sunken outer: shadow / highlight; sunken inner:
// dark shadow / 3-D light. The bottom-right lines run the full length, so the
// top-right and bottom-left corners take the bottom-right colour.
constexpr UINT BDR_RAISEDOUTER = 0x0001;
constexpr UINT BDR_SUNKENOUTER = 0x0002;
constexpr UINT BDR_RAISEDINNER = 0x0004;
constexpr UINT BDR_SUNKENINNER = 0x0008;
constexpr UINT BDR_OUTER = 0x0003;
constexpr UINT BDR_INNER = 0x000C;
constexpr UINT EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
constexpr UINT EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
constexpr UINT EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER;
constexpr UINT EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER;

constexpr UINT BF_LEFT = 0x0001;
constexpr UINT BF_TOP = 0x0002;
constexpr UINT BF_RIGHT = 0x0004;
constexpr UINT BF_BOTTOM = 0x0008;
constexpr UINT BF_TOPLEFT = BF_TOP | BF_LEFT;
constexpr UINT BF_BOTTOMRIGHT = BF_BOTTOM | BF_RIGHT;
constexpr UINT BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM;
constexpr UINT BF_MIDDLE = 0x0800;    // fills the inside with the button face
constexpr UINT BF_ADJUST = 0x2000;    // leaves the rectangle at the inside
constexpr UINT BF_FLAT = 0x4000;      // outer borders shadow, inner button face
constexpr UINT BF_MONO = 0x8000;      // outer borders window frame, inner window

BOOL DrawEdge(HDC hdc, RECT& rect, UINT edge, UINT flags);

// Images drawn whole: an icon (HICON) or a bitmap (HBITMAP) at (x, y), at its
// natural size when cx and cy are 0. DSS_DISABLED embosses it: every opaque
// pixel that is not white shows in the highlight colour one pixel right and
// down, then in the shadow colour in place. DSS_MONO draws those pixels in the
// brush's colour instead.
constexpr UINT DST_ICON = 0x0003;
constexpr UINT DST_BITMAP = 0x0004;
constexpr UINT DSS_NORMAL = 0x0000;
constexpr UINT DSS_DISABLED = 0x0020;
constexpr UINT DSS_MONO = 0x0080;
BOOL DrawState(HDC hdc, HBRUSH brush, LPARAM data, WPARAM dataLength, int x, int y, int cx, int cy, UINT flags);

// An icon at its natural size, blended over the target through its alpha.
BOOL DrawIcon(HDC hdc, int x, int y, HICON icon);
