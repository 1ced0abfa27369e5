#pragma once
// Pictures of executables' shell icons, for the icon boxes of the rule editors.
#include <cstdint>
#include <string>
#include <vector>

namespace vantrel {

class IconPictures {
 public:
  virtual ~IconPictures() = default;
  // The shell's large icon of the file at path (UTF-8), drawn 32 x 32 over white, as BMP
  // file bytes (4150 of them); a plain white square when the file is missing or has no icon.
  virtual std::vector<std::uint8_t> FileIconPicture(const std::string& path) const = 0;
};

}  // namespace vantrel
