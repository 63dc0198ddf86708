#pragma once

// The application's name, icon and lifetime rules, set once before the first
// window. No display name is given: the toolkit would append it to every
// window's title, and each window shows exactly its own caption.
void ConfigureApplication();
