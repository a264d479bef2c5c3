// The language choice of the front panel: a user setting, kept in an ini
// file with section "DEFINES" and the integer item "Language" (0 Russian,
// 1 English), read when an instance is first displayed.
#pragma once

#include <filesystem>

#include "data/globals.h"

// $XDG_CONFIG_HOME/kivo/language.ini, or ~/.config/kivo/language.ini when
// the variable is not set.
std::filesystem::path LanguageFilePath();
// Reads the stored choice into language. A missing file or item leaves it
// as it is, silently; a file that cannot be read or an item that is not an
// integer is reported with the file's path. Returns 0, or -1 when reported.
int iniLoadfile(Globals* g, const std::filesystem::path& path);
// Stores nextLanguage; 0, or -1 when the file cannot be written.
int iniWritefile(Globals* g, const std::filesystem::path& path);
