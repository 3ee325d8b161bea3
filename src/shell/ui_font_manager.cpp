/*
 * Defines the global font manager pointer, null until one is installed.
 */
#include "shell/ui_font_manager.h"

CUIFontManager* gUIFontManager = nullptr;
