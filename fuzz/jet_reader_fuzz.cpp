// libFuzzer target: any bytes as a Jet file. The reader must give tables or an error,
// never crash, read outside the input or change it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "storage/jet/jet_database.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const std::vector<std::uint8_t> before(bytes.begin(), bytes.end());
  std::string error;
  const auto database = vantrel::jet::OpenJet(bytes, &error);
  if (!database) {
    if (error.empty()) std::abort();  // a failure always says why
  } else {
    if (!vantrel::jet::IsJetFile(bytes)) std::abort();  // opened what detection refuses
    std::vector<std::string> names = database->TableNames();
    names.push_back("MSysObjects");
    for (const auto& name : names) {
      error.clear();
      const auto table = database->ReadTable(name, &error);
      if (!table && error.empty()) std::abort();
      if (table) {
        for (const auto& row : table->rows) {
          if (row.size() != table->columns.size()) std::abort();
        }
      }
    }
  }
  if (!std::equal(before.begin(), before.end(), bytes.begin())) std::abort();
  return 0;
}
