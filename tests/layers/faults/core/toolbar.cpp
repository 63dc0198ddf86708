#include "editors/title_editor.h"
#include "kit/cool_menu.h"
// #include "exchange/comment_only.h"
#include "exchange/import_window.h"
