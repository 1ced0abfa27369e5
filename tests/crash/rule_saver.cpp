// Saves rules into a database file in a loop, the way the editors do (the statement
// builders through RuleDatabase), and prints each completed save's sequence number the
// moment it completes. The crash driver kills it at random moments.
//   rule_saver <database file> <first sequence number>
// Creates the file first when it is missing.
#include <cstdio>
#include <filesystem>
#include <string>

#include "crash_rules.h"
#include "storage/rule_database.h"
#include "storage/rule_store.h"

int main(int argc, char** argv) {
  using namespace vantrel;
  if (argc != 3) {
    std::fprintf(stderr, "usage: rule_saver <database file> <first sequence number>\n");
    return 2;
  }
  const std::string path = argv[1];
  const long long first = std::stoll(argv[2]);
  if (!std::filesystem::exists(path) && !RuleDatabase::CreateDatabaseFile(path)) {
    std::fprintf(stderr, "cannot create %s\n", path.c_str());
    return 1;
  }
  RuleDatabase db;
  if (!db.ConnectDatabase(path)) {
    std::fprintf(stderr, "cannot connect to %s\n", path.c_str());
    return 1;
  }
  // Bounded, so a driver that fails to kill it does not leave it running for ever.
  for (long long sequence = first; sequence < first + 100000; ++sequence) {
    RuleStore store(db);
    const bool saved = crash::IsProcessRule(sequence) ? store.Add(ProcessRuleFromValues(crash::ProcessFor(sequence)))
                                                      : store.Add(PopupRuleFromValues(crash::PopupFor(sequence)));
    if (!saved) {
      std::fprintf(stderr, "save %lld failed\n", sequence);
      return 1;
    }
    std::printf("%lld\n", sequence);
    std::fflush(stdout);
  }
  return 0;
}
