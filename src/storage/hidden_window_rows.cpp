#include "storage/hidden_window_rows.h"

#include <charconv>

#include "storage/rule_tables.h"

namespace vantrel {

namespace {

// A whole number with nothing else in the text, or nullopt.
template <typename Number>
std::optional<Number> NumberOf(const std::string& text) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<HiddenWindowRow> HiddenWindowRowFrom(const Record& record) {
  const auto window = NumberOf<std::uint64_t>(record.Get(kHiddenWindowColumn));
  const auto processId = NumberOf<std::uint32_t>(record.Get(kHiddenProcessColumn));
  // Stored as a signed 64-bit integer, as the engine holds every integer.
  const auto creationTime = NumberOf<std::int64_t>(record.Get(kHiddenCreationColumn));
  const auto rule = NumberOf<RecordId>(record.Get(kHiddenRuleColumn));
  const auto restored = NumberOf<int>(record.Get(kHiddenRestoredColumn));
  if (!window || !processId || !creationTime || !rule || !restored) return std::nullopt;
  if (*window == 0 || *processId == 0 || *rule <= 0 || *creationTime < 0 || (*restored != 0 && *restored != 1))
    return std::nullopt;
  return HiddenWindowRow{.window = *window,
                         .rule = *rule,
                         .processId = *processId,
                         .creationTime = static_cast<std::uint64_t>(*creationTime),
                         .className = record.Get(kHiddenClassColumn),
                         .title = record.Get(kHiddenTitleColumn),
                         .program = record.Get(kHiddenProgramColumn),
                         .restored = *restored == 1};
}

}  // namespace vantrel
