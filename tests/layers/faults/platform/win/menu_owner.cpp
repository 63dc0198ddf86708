#include "platform/forms/form.h"
#include "kit/cool_menu.h"
