/*
 * Holds the pictures that the Markdown documents show against the PNGs the tests draw, and can
 * refresh or clear them. `shownPictures` gathers the shown names, sorted and each once.
 * `eachDrawing` pairs each name with its one drawing and records a fault for names drawn nowhere
 * or in several folders. `comparePictures`, `refreshPictures` and `clearDrawings` act on those
 * names, and `unshown` finds the leftover files in docs/pictures. Every function takes its folders
 * from `Folders`, and `docsPictures` derives the documents' folder from its root.
 */
#include "pictures.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <vector>

namespace pictures {
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened yields empty text, so no images are found in it.
std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

fs::path docsPictures(const fs::path& root) { return root / "docs" / "pictures"; }

// Where the picture of that name was drawn: every folder that holds it.
std::vector<fs::path> drawings(const Folders& f, const std::string& name) {
  std::vector<fs::path> found;
  for (const fs::path& folder : f.drawn) {
    // The error code keeps a missing or unreadable folder from throwing; such a folder simply does
    // not hold the picture.
    std::error_code ec;
    if (fs::is_regular_file(folder / name, ec)) found.push_back(folder / name);
  }
  return found;
}

// Calls each(name, drawing, its place in docs/pictures) for every shown
// picture drawn in exactly one folder; why the others have none goes into
// faults.
template <class Each>
void eachDrawing(const Folders& f, const std::vector<std::string>& shown, std::vector<std::string>& faults, Each each) {
  for (const std::string& name : shown) {
    const std::vector<fs::path> found = drawings(f, name);
    if (found.size() == 1) {
      each(name, found[0], docsPictures(f.root) / name);
    } else if (found.empty()) {
      faults.push_back(name + ": no test drew it");
    } else {
      std::string why = name + ": drawn in more than one place:";
      for (const fs::path& p : found) why += " " + p.string();
      faults.push_back(why);
    }
  }
}

// Looks only at the files directly in docs/pictures. `binary_search` needs `shown` sorted, which
// `shownPictures` guarantees through its std::set. If the folder is missing, the error code ends
// the loop at once and the list is empty.
std::vector<std::string> unshown(const Folders& f, const std::vector<std::string>& shown) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(docsPictures(f.root), ec)) {
    const std::string name = e.path().filename().string();
    if (e.path().extension() == ".png" && !std::binary_search(shown.begin(), shown.end(), name))
      names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

std::vector<std::string> shownPictures(const fs::path& root) {
  // Captures the link target of a Markdown image, for example "docs/pictures/main.png" from
  // "![main](docs/pictures/main.png)". Targets with spaces or other characters outside the class
  // are not matched.
  static const std::regex image(R"(!\[[^\]]*\]\(([A-Za-z0-9_./-]+\.png)\))");
  std::error_code ec;
  // Both this folder and each target are made weakly canonical, so that "pictures/x.png" in
  // docs/guide.md and "../docs/pictures/x.png" compare equal.
  const fs::path pictures = fs::weakly_canonical(docsPictures(root), ec);
  std::set<std::string> names;
  fs::recursive_directory_iterator it(root, ec), end;
  for (; it != end; it.increment(ec)) {
    // On an iteration error the walk stops and returns the names found so far.
    if (ec) break;
    const fs::path& p = it->path();
    if (it->is_directory()) {
      // `disable_recursion_pending` keeps the iterator out of hidden folders and build trees, so
      // their stale copies of documents are not read.
      if (p.filename().string().starts_with(".") || fs::exists(p / "CMakeCache.txt")) it.disable_recursion_pending();
      continue;
    }
    if (p.extension() != ".md") continue;
    const std::string text = readText(p);
    for (std::sregex_iterator m(text.begin(), text.end(), image), mend; m != mend; ++m) {
      const fs::path target = fs::weakly_canonical(p.parent_path() / (*m)[1].str(), ec);
      // Only images directly in docs/pictures count; an image in one of its subfolders has another
      // parent.
      if (target.parent_path() == pictures) names.insert(target.filename().string());
    }
  }
  return {names.begin(), names.end()};
}

Difference difference(const fs::path& a, const fs::path& b) {
  QImage x(QString::fromStdString(a.string()));
  QImage y(QString::fromStdString(b.string()));
  Difference d;
  // Returns the default result: not comparable, with `share` at 1.0.
  if (x.isNull() || y.isNull() || x.size() != y.size()) return d;
  x = x.convertToFormat(QImage::Format_RGB32);
  y = y.convertToFormat(QImage::Format_RGB32);
  const int w = x.width(), h = x.height();
  // This is a ceiling division, so the partial blocks at the edges count. For a 100x50 image there
  // are 7 blocks across and 4 down, 28 in all.
  const int across = (w + kBlock - 1) / kBlock;
  std::vector<int> blocks(std::size_t(across) * std::size_t((h + kBlock - 1) / kBlock), 0);
  long differing = 0;
  for (int r = 0; r < h; ++r) {
    const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(r));
    const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(r));
    for (int c = 0; c < w; ++c) {
      // A pixel counts as the same only when all three components lie within the slack; alpha is
      // ignored after the conversion to RGB32.
      if (std::abs(qRed(p[c]) - qRed(q[c])) <= kComponentSlack &&
          std::abs(qGreen(p[c]) - qGreen(q[c])) <= kComponentSlack &&
          std::abs(qBlue(p[c]) - qBlue(q[c])) <= kComponentSlack)
        continue;
      ++differing;
      // Blocks are stored row by row, `across` per row.
      ++blocks[std::size_t(r / kBlock) * std::size_t(across) + std::size_t(c / kBlock)];
    }
  }
  d.comparable = true;
  const double total = double(w) * h;
  d.share = total > 0 ? differing / total : 0.0;
  // `max_element` returns the first of equal counts, so ties report the earliest block in row
  // order. For example, at = 9 with across = 7 gives the corner (32, 16).
  const auto most = std::max_element(blocks.begin(), blocks.end());
  if (most != blocks.end() && *most > 0) {
    const auto at = int(most - blocks.begin());
    d.blockPixels = *most;
    d.blockX = at % across * kBlock;
    d.blockY = at / across * kBlock;
  }
  return d;
}

std::string whyNotTheSame(const fs::path& a, const fs::path& b) {
  const Difference d = difference(a, b);
  if (d.same()) return {};
  if (!d.comparable) return "unreadable or of another size";
  // `snprintf` truncates anything past 159 characters.
  char line[160];
  std::snprintf(line, sizeof line, "%.2f %% of its pixels differ, %d of the %d in the %dx%d px at (%d, %d)",
                d.share * 100, d.blockPixels, kBlock * kBlock, kBlock, kBlock, d.blockX, d.blockY);
  return line;
}

std::vector<std::string> comparePictures(const Folders& f) {
  std::vector<std::string> faults;
  const std::vector<std::string> shown = shownPictures(f.root);
  eachDrawing(f, shown, faults, [&](const std::string& name, const fs::path& drawing, const fs::path& doc) {
    std::error_code ec;
    if (!fs::is_regular_file(doc, ec)) {
      faults.push_back(name + ": a document shows it, but docs/pictures has none");
      return;
    }
    const QImage d(QString::fromStdString(doc.string()));
    const QImage t(QString::fromStdString(drawing.string()));
    // Comparing sizes here gives a message with both sizes; `whyNotTheSame` would only say
    // "another size".
    if (d.size() != t.size()) {
      faults.push_back(name + ": docs/pictures has it " + std::to_string(d.width()) + "x" + std::to_string(d.height()) +
                       ", its test draws it " + std::to_string(t.width()) + "x" + std::to_string(t.height()) + " (" +
                       drawing.string() + ")");
      return;
    }
    if (const std::string why = whyNotTheSame(doc, drawing); !why.empty())
      faults.push_back(name + ": " + why + " from what its test draws (" + drawing.string() + ")");
  });
  for (const std::string& name : unshown(f, shown)) faults.push_back(name + ": in docs/pictures, but no document shows it");
  return faults;
}

std::vector<std::string> refreshPictures(const Folders& f, std::vector<std::string>& done) {
  std::vector<std::string> faults;
  const std::vector<std::string> shown = shownPictures(f.root);
  std::error_code ec;
  fs::create_directories(docsPictures(f.root), ec);
  eachDrawing(f, shown, faults, [&](const std::string& name, const fs::path& drawing, const fs::path& doc) {
    if (fs::exists(doc, ec)) {
      const Difference d = difference(doc, drawing);
      // Skips the copy only when no pixel differs at all, which is stricter than `same()`. An
      // untouched picture is then neither rewritten nor reported in `done`.
      if (d.comparable && d.share == 0.0) return;
    }
    if (!fs::copy_file(drawing, doc, fs::copy_options::overwrite_existing, ec)) {
      faults.push_back(name + ": cannot copy " + drawing.string() + ": " + ec.message());
      return;
    }
    done.push_back("copied " + drawing.string() + " to docs/pictures/" + name);
  });
  for (const std::string& name : unshown(f, shown)) {
    // `remove` returns false both when nothing was removed and on failure. Only real removals are
    // reported, and failures are not faults.
    if (fs::remove(docsPictures(f.root) / name, ec)) done.push_back("removed docs/pictures/" + name + ", no document shows it");
  }
  return faults;
}

std::vector<std::string> clearDrawings(const Folders& f, std::vector<std::string>& done) {
  std::vector<std::string> faults;
  // Every copy of each shown name is removed, in every folder, including duplicates. Files with
  // names no document shows stay.
  for (const std::string& name : shownPictures(f.root))
    for (const fs::path& drawing : drawings(f, name)) {
      std::error_code ec;
      if (fs::remove(drawing, ec)) done.push_back("removed " + drawing.string());
      else faults.push_back(name + ": cannot remove " + drawing.string() + ": " + ec.message());
    }
  return faults;
}

}  // namespace pictures
