#pragma once

// vbNormal names both the plain file attribute and the normal window state;
// both are 0, defined once here.
inline constexpr int vbNormal = 0;
