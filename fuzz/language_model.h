// The language file (kivo.lwl) as the language-file fuzz target sees it, on
// its own and apart from the reader (platform/localize): which files are
// well formed, and read texts written back in the format. The model test of
// the normal suite holds this to the line kinds the reader takes.
#pragma once

#include <charconv>
#include <cstddef>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "localize/localize.h"
#include "util/text.h"

namespace fuzz::lwl {

inline bool unescapes(std::string_view text, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    if (++i == text.size()) return false;
    if (text[i] == 't') out += '\t';
    else if (text[i] == 'n') out += '\n';
    else if (text[i] == '\\') out += '\\';
    else return false;
  }
  return true;
}

// The words of the line's key: its first word and the ones after it.
// 0 for a first word that is no line kind.
inline std::size_t keyWords(const std::string& first) {
  if (first == "PANEL") return 2;
  if (first == "CTRL" || first == "TIP" || first == "NAME" || first == "MENU") return 3;
  if (first == "ITEM" || first == "COLUMN") return 4;
  return 0;
}

// The line rules: whether every line of the (UTF-8) text is blank, a
// comment or a text line of one of the kinds.
inline bool wellFormed(const std::string& utf8) {
  std::size_t start = 0;
  while (start < utf8.size()) {
    std::size_t end = utf8.find('\n', start);
    if (end == std::string::npos) end = utf8.size();
    std::string line = utf8.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) return false;
    std::vector<std::string> words;
    std::string word;
    for (char c : line.substr(0, tab) + " ") {
      if (c != ' ') {
        word += c;
      } else if (!word.empty()) {
        words.push_back(word);
        word.clear();
      }
    }
    std::string text;
    if (words.empty() || !unescapes(std::string_view(line).substr(tab + 1), text)) return false;
    const std::size_t want = keyWords(words[0]);
    if (want == 0 || words.size() != want) return false;
    if (words[0] == "ITEM" || words[0] == "COLUMN") {
      const std::string& index = words[3];
      int v = 0;
      const auto [e, ec] = std::from_chars(index.data(), index.data() + index.size(), v);
      if (ec != std::errc() || e != index.data() + index.size() || v < 0) return false;
    }
  }
  return true;
}

inline std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else out += c;
  }
  return out;
}

// The texts as a language file (cp1251): one line each, CR LF line ends (a
// read takes off one CR, so a text that ends in one keeps it).
inline std::string written(const localize::Texts& t) {
  std::string out;
  const auto line = [&](const std::string& key, const std::string& text) {
    out += key + "\t" + escaped(text) + "\r\n";
  };
  const auto pairs = [&](const char* kind, const auto& map) {
    for (const auto& [a, inner] : map)
      for (const auto& [b, text] : inner) line(kind + (" " + a) + " " + b, text);
  };
  const auto indexed = [&](const char* kind, const auto& map) {
    for (const auto& [a, inner] : map)
      for (const auto& [b, labels] : inner)
        for (const auto& [index, label] : labels) line(kind + (" " + a) + " " + b + " " + std::to_string(index), label);
  };
  for (const auto& [panel, title] : t.panels) line("PANEL " + panel, title);
  pairs("CTRL", t.controls);
  pairs("TIP", t.tips);
  pairs("NAME", t.names);
  pairs("MENU", t.menus);
  indexed("ITEM", t.items);
  indexed("COLUMN", t.columns);
  return util::utf8ToCp1251(out);
}

inline bool sameTexts(const localize::Texts& a, const localize::Texts& b) {
  return a.panels == b.panels && a.controls == b.controls && a.tips == b.tips && a.names == b.names &&
         a.menus == b.menus && a.items == b.items && a.columns == b.columns;
}

}  // namespace fuzz::lwl
