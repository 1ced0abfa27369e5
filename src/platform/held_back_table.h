#pragma once
// The rules a hook inside other programs reads to hold a matching window back as it is
// shown: a fixed little-endian layout in a block of shared memory, written by the program
// and read by every program the hook runs in. Reading never allocates, never throws and
// stays inside the block however the block was written: a reader in someone else's
// program must not be able to fault on what it finds there.
//
// Layout: a 40-byte header, then the entries back to back.
//   header  u32 magic, u32 sequence (odd while a write is under way), u32 layout version,
//           u32 owner process id, u32 entry count, u32 entry bytes, u64 receiving window,
//           u32 generation (the block's own number, 0 once its program gave it up),
//           u32 reserved
// The sequence makes a seqlock: the writer makes it odd, writes, makes it even; a reader
// that saw the same even value before and after its read read a whole table.
//   entry   u16 class length, u16 title length (0xFFFF: any title), u8 action (0 close,
//           1 hide), u8 has size, u16 reserved, i32 width, i32 height, then the class and
//           the title as UTF-16 code units, folded, padded to 4 bytes
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace vantrel {

enum class HeldBackAction : std::uint8_t { kClose = 0, kHide = 1 };

// One rule as the hook needs it: texts already folded as the system folds window names.
struct HeldBackRule {
  std::string foldedClass;                 // never empty: a rule without a class is not published
  std::optional<std::string> foldedTitle;  // none: any title; "" an untitled window
  HeldBackAction action = HeldBackAction::kClose;
  std::optional<std::pair<int, int>> size;  // outer width and height; none: any size
  bool operator==(const HeldBackRule&) const = default;
};

inline constexpr std::uint32_t kHeldBackMagic = 0x54424856;  // "VHBT"
// Both sides refuse a block of another layout: a hook left loaded from an older copy of
// the program must not read a newer block as its own, nor the other way round.
inline constexpr std::uint32_t kHeldBackLayout = 2;
inline constexpr std::size_t kHeldBackHeaderSize = 40;
inline constexpr std::size_t kHeldBackEntryHead = 16;
inline constexpr std::uint16_t kHeldBackAnyTitle = 0xFFFF;
// Longest class and title a published entry holds; longer ones are not published (a rule
// cell holds at most 255 characters).
inline constexpr std::size_t kHeldBackMaxText = 1024;

struct HeldBackHeader {
  std::uint32_t sequence = 0;
  std::uint32_t ownerProcessId = 0;
  std::uint32_t entryCount = 0;
  std::uint64_t receiver = 0;
  std::uint32_t entryBytes = 0;
  std::uint32_t generation = 0;
};

// The entries for these rules, in order, as many as fit in `capacity` bytes; `published`
// (when given) is set to how many did.
std::vector<std::uint8_t> EncodeHeldBackEntries(std::span<const HeldBackRule> rules, std::size_t capacity,
                                                std::size_t* published = nullptr);

// Writes header and entries into the block, the sequence made odd for the length of the
// write. False (and nothing written) when the entries do not fit. `block` is 4-byte aligned.
bool StoreHeldBackTable(std::uint8_t* block, std::size_t blockSize, std::uint32_t ownerProcessId,
                        std::uint64_t receiver, std::uint32_t generation, std::span<const std::uint8_t> entries,
                        std::uint32_t entryCount);

// The header of a block that holds a complete table of this layout (right magic and
// version, even sequence, entries inside the block); none otherwise.
std::optional<HeldBackHeader> ReadHeldBackHeader(const std::uint8_t* block, std::size_t blockSize) noexcept;

// A window as the hook sees it: class and title folded, outer size.
struct HeldBackWindow {
  const char16_t* className = nullptr;
  std::size_t classLength = 0;
  const char16_t* title = nullptr;
  std::size_t titleLength = 0;
  int width = 0, height = 0;
};

// Whether an entry of the table takes this window. Bounded by the header's count and the
// block's size; an entry that runs past the block ends the walk.
bool HeldBackTableMatches(const std::uint8_t* block, std::size_t blockSize, const HeldBackHeader& header,
                          const HeldBackWindow& window) noexcept;

// Whether any entry names this class: the first question, so that a window whose class
// is in no rule costs nothing more than its class name. Bounded as above.
bool HeldBackTableNamesClass(const std::uint8_t* block, std::size_t blockSize, const HeldBackHeader& header,
                             const char16_t* className, std::size_t classLength) noexcept;

// The whole read: header, walk, and the sequence read again; false when a write came in
// between, so a torn table never holds a window back.
bool HeldBackBlockMatches(const std::uint8_t* block, std::size_t blockSize, const HeldBackWindow& window,
                          HeldBackHeader* header = nullptr) noexcept;

// One run of pages as the system describes the one holding an address (VirtualQuery).
struct MemoryRegion {
  std::uintptr_t base = 0;
  std::size_t size = 0;
  bool committed = false;  // backed, not only reserved
  bool readable = false;   // readable, and not a guard page
};

// Whether every page of [start, start + size) can be read, region by region as `query`
// describes them (`query(address, &region)`, false when it cannot say). A block another
// program made with only its first page committed must not fault the program the hook runs
// in. A description that does not move past the address counts as unreadable. Never
// allocates, never throws: the hook asks it in other people's programs.
template <typename Query>
bool WhollyReadable(std::uintptr_t start, std::size_t size, Query query) noexcept {
  const std::uintptr_t end = start + size;
  if (end < start) return false;
  for (std::uintptr_t at = start; at < end;) {
    MemoryRegion region;
    if (!query(at, &region) || !region.committed || !region.readable) return false;
    const std::uintptr_t next = region.base + region.size;
    if (region.base > at || next <= at) return false;
    at = next;
  }
  return true;
}

// UTF-8 to UTF-16 code units; an ill-formed sequence becomes U+FFFD.
std::u16string Utf16OfUtf8(std::string_view text);

}  // namespace vantrel
