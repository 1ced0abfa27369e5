#pragma once
// The system catalogue (MSysObjects, whose definition is always on page 2): which tables
// the database holds and where each table's definition starts.
#include <cstdint>
#include <string>
#include <vector>

#include "storage/jet/jet_file.h"

namespace vantrel::jet {

struct CatalogEntry {
  std::string name;
  std::uint32_t definition_page = 0;
  bool user_table = false;  // a table of the user's: not a system or hidden one
};

// The catalogue's tables (entries of the "table" kind only), in catalogue order.
std::vector<CatalogEntry> ReadCatalog(const JetFile& file);

}  // namespace vantrel::jet
