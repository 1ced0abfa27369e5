#pragma once
// Icon pictures without a shell: records each path asked and answers with a picture that
// names its request, so a test can tell which path's icon a box shows.
#include <set>
#include <string>
#include <vector>

#include "platform/bmp_image.h"
#include "platform/icon_pictures.h"

namespace vantrel::fakes {

class FakeIconPictures final : public IconPictures {
 public:
  std::vector<std::uint8_t> FileIconPicture(const std::string& path) const override {
    paths.push_back(path);
    if (path.empty() || !withIcon.contains(path)) return WhiteSquareBmp32();
    return PictureFor(path);
  }

  // The picture an icon-bearing path gets: white, with the path's bytes written into the
  // pixel rows from the first one on (truncated at 4096 bytes).
  static std::vector<std::uint8_t> PictureFor(const std::string& path) {
    std::vector<std::uint8_t> bmp = WhiteSquareBmp32();
    for (std::size_t i = 0; i < path.size() && 54 + i < bmp.size(); ++i)
      bmp[54 + i] = static_cast<std::uint8_t>(path[i]);
    return bmp;
  }

  std::set<std::string> withIcon;            // paths whose file has an icon
  mutable std::vector<std::string> paths;    // every path asked, in order
};

}  // namespace vantrel::fakes
