#include "storage/rule_file.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/utf8_path.h"

namespace vantrel {

namespace fs = std::filesystem;

std::variant<std::string, RulePackError> ReadRuleFile(const std::string& path) {
  const RulePackError unreadable{RulePackFault::Unreadable, 0, {}, 0};
  if (path.empty()) return unreadable;
  const fs::path file = Utf8Path(path);
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return unreadable;
  const std::uintmax_t size = fs::file_size(file, ec);
  if (ec) return unreadable;
  if (size > kRulePackMaxBytes) return RulePackError{RulePackFault::TooLarge, 0, {}, 0};

  std::ifstream in(file, std::ios::binary);
  if (!in) return unreadable;
  // Read up to one byte past the limit: a file that grew since its size was taken is
  // still refused as too large.
  std::string bytes(static_cast<std::size_t>(size) + 1, '\0');
  std::size_t filled = 0;
  while (in && filled < bytes.size()) {
    in.read(bytes.data() + filled, static_cast<std::streamsize>(bytes.size() - filled));
    filled += static_cast<std::size_t>(in.gcount());
  }
  if (in.bad()) return unreadable;
  bytes.resize(filled);
  if (bytes.size() > kRulePackMaxBytes) return RulePackError{RulePackFault::TooLarge, 0, {}, 0};
  return bytes;
}

bool WriteRuleFile(const std::string& path, const std::string& bytes) {
  if (path.empty()) return false;
  const fs::path file = Utf8Path(path);
  fs::path temporary = file;
  temporary += ".part";
  std::error_code ec;
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      fs::remove(temporary, ec);
      return false;
    }
  }
  fs::rename(temporary, file, ec);
  std::error_code ignored;
  if (ec && fs::is_regular_file(file, ignored)) {
    // Some runtimes cannot rename over an existing file; the user agreed to replace it.
    fs::remove(file, ignored);
    ec.clear();
    fs::rename(temporary, file, ec);
  }
  if (!ec) return true;
  fs::remove(temporary, ignored);
  return false;
}

}  // namespace vantrel
