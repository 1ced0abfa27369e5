// What a burst of hits costs the window's thread: a thousand interceptions in one turn,
// each written as its own statement with its row sorted again (as hits once were), against
// the same thousand gathered in memory and written in one transaction.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "app/list_columns.h"
#include "app/rule_hit_recorder.h"
#include "app/rule_list_views.h"
#include "fakes/fake_desktop.h"
#include "platform/version_info.h"
#include "storage/rule_database.h"
#include "storage/rule_store.h"
#include "storage/rule_values.h"

namespace {

// With a hundred rules, Record sends the thousand hits ten to each rule.
constexpr int kRules = 100;
constexpr int kHits = 1000;

// Gives ShowPopupRules an empty file description for every path, so the drawn list depends on no
// file on disk.
class NoVersionInfo final : public vantrel::VersionInfo {
 public:
  std::string FileDescription(const std::string&) const override { return {}; }
};

// A database of a hundred pop-up rules, their list drawn and sorted by hits.
struct HitBed {
  // The folder is removed first so that rules left from an earlier run do not add to the hundred.
  // The rules are loaded back from the store rather than kept as built, so each carries the record
  // the database gave it.
  explicit HitBed(const char* name)
      : folder(std::filesystem::temp_directory_path() / (std::string("vantrel-bench-") + name)) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "rules.mdb").string();
    vantrel::RuleDatabase::CreateDatabaseFile(path);
    db.ConnectDatabase(path);
    for (int i = 0; i < kRules; ++i)
      store.Add(vantrel::PopupRuleFromValues({"广告窗口 " + std::to_string(i), "AdClass", "400 x 300", "关闭", ""}));
    rules.Replace(store.LoadPopupRules().value_or(std::vector<vantrel::PopupRule>{}));
    vantrel::ShowPopupRules(rules, versions, popupTable);
    popupTable.SortBy(vantrel::kPopupHitCountColumn);
  }
  // Uses the error_code overload so that a failed removal does not throw out of the destructor.
  ~HitBed() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  // Maps a hit number to a rule by remainder, for example hit 257 to row 57.
  vantrel::RecordId Record(int hit) const { return rules[static_cast<std::size_t>(hit % kRules)].record; }

  std::filesystem::path folder;
  vantrel::RuleDatabase db;
  // Members start in declaration order, so the store is built over a database object that already
  // exists.
  vantrel::RuleStore store{db};
  NoVersionInfo versions;
  vantrel::PopupRules rules;
  vantrel::ProcessRules processRules;
  vantrel::TableModel popupTable = vantrel::MakePopupRuleTable();
  // The process rules and table are only here to fill the recorder's references.
  vantrel::TableModel processTable = vantrel::MakeProcessRuleTable();
};

void BM_ThousandHitsEachWrittenAlone(benchmark::State& state) {
  HitBed bed("hits-alone");
  // Each hit pays one database write, an update of the in-memory rule, a redraw of its row and a
  // full re-sort.
  for (auto _ : state) {
    for (int i = 0; i < kHits; ++i) {
      const std::string when = "2026-12-13 09:00:00";
      if (!bed.store.RecordPopupHit(bed.Record(i), when)) state.SkipWithError("a hit was not written");
      // A null result, meaning no rule holds that record, skips the redraw.
      if (const vantrel::PopupRule* rule = bed.rules.NoteHits(bed.Record(i), 1, when)) {
        vantrel::ShowPopupRuleHits(*rule, bed.popupTable);
        bed.popupTable.ApplySort();
      }
    }
  }
  // Counting items per hit makes the two benchmarks' rates comparable.
  state.SetItemsProcessed(state.iterations() * kHits);
}
// The run is fixed at three iterations because each one is a thousand separate writes.
BENCHMARK(BM_ThousandHitsEachWrittenAlone)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ThousandHitsWrittenTogether(benchmark::State& state) {
  HitBed bed("hits-together");
  vantrel::fakes::FakeDesktop desktop;
  vantrel::RuleHitRecorder recorder{desktop.clock, desktop.view,
                                    {.store = bed.store,
                                     .popupRules = bed.rules,
                                     .processRules = bed.processRules,
                                     .popupTable = bed.popupTable,
                                     .processTable = bed.processTable}};
  for (auto _ : state) {
    // Nothing reaches the database until WriteNow, and a false return marks the run failed.
    for (int i = 0; i < kHits; ++i) recorder.PopupRuleHit(bed.Record(i));
    if (!recorder.WriteNow()) state.SkipWithError("the hits were not written");
  }
  state.SetItemsProcessed(state.iterations() * kHits);
}
BENCHMARK(BM_ThousandHitsWrittenTogether)->Unit(benchmark::kMillisecond);

}  // namespace
