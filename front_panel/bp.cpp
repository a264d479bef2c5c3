#include "bp.h"

#include <cstdlib>
#include <system_error>

#include "data/dialogs.h"
#include "ini/ini.h"

namespace {
constexpr const char* kSection = "DEFINES";
constexpr const char* kItem = "Language";
}  // namespace

std::filesystem::path LanguageFilePath() {
  std::filesystem::path base;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::filesystem::path(home) / ".config";
  } else {
    base = ".config";
  }
  return base / "kivo" / "language.ini";
}

int iniLoadfile(Globals* g, const std::filesystem::path& path) {
  if (!IsInstance(g)) return -1;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec) && !ec) return 0;
  ini::IniText file;
  int value = 0;
  const int read = file.readFromFile(path);
  const int got = read == ini::kOk ? file.getInt(kSection, kItem, value) : read;
  if (got < 0) {
    const std::string shown = path.string();
    MessageforOperatorOK(g, g->language ? "Configuration file error %s" : "Ошибка файла конфигурации %s",
                         shown.c_str());
    return -1;
  }
  if (got == 1) g->language = value;
  return 0;
}

int iniWritefile(Globals* g, const std::filesystem::path& path) {
  if (!IsInstance(g)) return -1;
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  ini::IniText file;
  file.putInt(kSection, kItem, g->nextLanguage);
  return file.writeToFile(path) == ini::kOk ? 0 : -1;
}
